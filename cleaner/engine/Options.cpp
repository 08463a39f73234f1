// Options.cpp - resetting and deriving the option settings.
#include "cleaner/engine/Options.h"

#include "cleaner/engine/TagDictionary.h"

namespace scrivane::cleaner {

void ResetOptions(NvCleanObjectSettings& record, Options& s) {
    record.NewEmptyTags.clear();
    record.NewInlineTags.clear();
    record.NewBlocklevelTags.clear();
    record.NewPreTags.clear();
    record.ErrorFile.clear();
    record.KeepTime = true;
    record.GnuEmacs = false;

    // Everything but the kept options returns to its default.
    Options d;
    // The kept values must be copied into the fresh defaults before the assignment below
    // overwrites s. The record's own KeepTime, ErrorFile and GnuEmacs are reset above all the
    // same.
    d.wrapSections = s.wrapSections;
    d.raw = s.raw;
    d.writeBack = s.writeBack;
    d.keepTime = s.keepTime;
    d.errorFile = s.errorFile;
    d.gnuEmacs = s.gnuEmacs;
    s = std::move(d);
}

void AdjustSettings(Options& s, TagDictionary* tags) {
    if (s.encloseBlockText) s.encloseText = true;
    if (s.indentSmart) s.indent = true;
    // The largest int stands for "no wrapping"; a repeated call finds it non-zero and leaves it
    // alone.
    if (s.wrap == 0) s.wrap = 2147483647;
    if (s.word2000 && tags) tags->AddCustomInlineTag("o:p");
    // Must precede the XML test below: output-xhtml switches on outputXml, which then also forces
    // quoteAmpersand on and hideEndtags off.
    if (s.outputXhtml) {
        s.outputXml = true;
        s.uppercaseTags = false;
        s.uppercaseAttributes = false;
    }
    if (s.inputXml) {
        s.outputXml = true;
        s.assumeXmlProcins = true;
        s.quoteAmpersand = true;
        s.hideEndtags = false;
    } else if (s.outputXml) {
        s.quoteAmpersand = true;
        s.hideEndtags = false;
    }
}

}  // namespace scrivane::cleaner
