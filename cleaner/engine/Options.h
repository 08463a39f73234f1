// Options.h - the cleaner's option settings and the per-object part of them.
//
// `Options` holds one value per option of the configuration table (names in comments are the
// configuration names). It is a plain value: a run works on its own copy, so runs in different
// threads never share it; the process-wide set that the cleaner objects share lives in
// SharedSettings.h behind a mutex. Member initialisers are the values at library load; options
// marked "kept" keep their value through ResetOptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace scrivane::cleaner {

class TagDictionary;

enum class CharEncoding : int { Raw = 0, Ascii = 1, Latin1 = 2, Utf8 = 3, Iso2022 = 4, MacRoman = 5 };
enum class DoctypeMode : int { Omit = 0, Auto = 1, Strict = 2, Loose = 3, User = 4 };
enum class IndentScheme : int { NoIndent = 0, IndentBlocks = 1, AutoIndent = 2 };

struct Options {
    int indentSpaces = 2;              // indent-spaces
    int wrap = 68;                     // wrap; 0 means no wrapping (see AdjustSettings)
    bool wrapAttributes = false;       // wrap-attributes
    bool wrapScriptLiterals = false;   // wrap-script-literals
    bool wrapSections = true;          // wrap-sections (kept)
    bool wrapAsp = true;               // wrap-asp
    bool wrapJste = true;              // wrap-jste
    bool wrapPhp = true;               // wrap-php
    bool literalAttributes = false;    // literal-attributes
    int tabSize = 4;                   // tab-size
    bool markup = false;               // markup, stored inverted: true suppresses the document output
    bool quiet = false;                // quiet
    bool nvcleanMark = true;           // nvclean-mark
    bool indent = false;               // indent (yes, or auto together with indentSmart)
    bool indentSmart = false;          // set only through indent: auto
    bool indentAttributes = false;     // indent-attributes
    bool hideEndtags = false;          // hide-endtags
    bool inputXml = false;             // input-xml
    bool outputXml = false;            // output-xml
    bool outputXhtml = false;          // output-xhtml
    bool addXmlDecl = false;           // add-xml-decl and add-xml-pi (one setting)
    bool assumeXmlProcins = false;     // assume-xml-procins
    bool raw = false;                  // raw (kept; no effect)
    bool uppercaseTags = false;        // uppercase-tags
    bool uppercaseAttributes = false;  // uppercase-attributes
    bool clean = false;                // clean
    bool logicalEmphasis = false;      // logical-emphasis
    bool word2000 = false;             // word-2000
    bool dropEmptyParas = true;        // drop-empty-paras
    bool dropFontTags = false;         // drop-font-tags
    bool encloseText = false;          // enclose-text
    bool encloseBlockText = false;     // enclose-block-text
    std::optional<std::string> altText;  // alt-text
    bool addXmlSpace = false;          // add-xml-space
    bool fixBadComments = true;        // fix-bad-comments
    bool split = false;                // split
    bool breakBeforeBr = false;        // break-before-br
    bool numericEntities = false;      // numeric-entities
    bool quoteMarks = false;           // quote-marks
    bool quoteNbsp = true;             // quote-nbsp
    bool quoteAmpersand = true;        // quote-ampersand
    bool writeBack = false;            // write-back (kept; never effective in object runs)
    bool keepTime = true;              // keep-time (kept)
    bool showWarnings = true;          // show-warnings
    std::optional<std::string> errorFile;   // error-file (kept)
    std::optional<std::string> slideStyle;  // slide-style (stored without effect)
    CharEncoding charEncoding = CharEncoding::Ascii;  // char-encoding (output only)
    DoctypeMode doctype = DoctypeMode::Auto;          // doctype
    std::optional<std::string> doctypeText;           // the text of a user doctype
    bool fixBackslash = true;          // fix-backslash
    bool gnuEmacs = false;             // gnu-emacs (kept)
};

// The settings that belong to one cleaner object rather than to the process.
struct NvCleanObjectSettings {
    std::string NewEmptyTags;       // names separated by spaces, tabs or commas
    std::string NewInlineTags;
    std::string NewBlocklevelTags;
    std::string NewPreTags;
    bool KeepTime = true;
    std::string ErrorFile;
    std::string PreserveChars;      // not touched by ResetOptions
    bool GnuEmacs = false;
};

// Defaults into the record and the settings; kept options and PreserveChars stay as they are.
void ResetOptions(NvCleanObjectSettings& record, Options& settings);
// The derived settings applied at the start of every run (and by Load); with a dictionary,
// word-2000 declares "o:p" as a custom inline tag in it.
void AdjustSettings(Options& settings, TagDictionary* tags);

}  // namespace scrivane::cleaner
