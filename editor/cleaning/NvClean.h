// NvClean.h - CNvClean, the editor's wrapper around one cleaner object of the cleaner library.
//
// Every option property reads and writes the option of the same meaning on the cleaner object's
// options (most are process-wide: see cleaner/com/NvCleanOptions.h); the wrapper keeps no copies,
// only the path of the options file last set. Its own additions: NvCleanMemToMem wraps a text
// without a body (and without an html element) in "<body>" and "</body>", OptionsFile reads an XML options file (a root element
// "options" with the attributes indent and wrap), PreserveChars. Errors the cleaner object raises
// (ComError) reach the caller unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cleaner/engine/Options.h"
#include "platform/com/Variant.h"

namespace scrivane::cleaner::com {
class NvCleanObject;
}

namespace scrivane {

// The Boolean option properties: wrapper name, cleaner option name.
#define SCRIVANE_NVCLEAN_SWITCHES(X)                                                                         \
    X(AddXmlDecl, "AddXmlDecl") X(AddXmlSpace, "AddXmlSpace") X(AssumeXmlProcins, "AssumeXmlProcins")       \
    X(BreakBeforeBr, "BreakBeforeBr") X(Clean, "Clean") X(DropEmptyParas, "DropEmptyParas")                 \
    X(DropFontTags, "DropFontTags") X(EncloseBlockText, "EncloseBlockText") X(EncloseText, "EncloseText")    \
    X(FixBackslash, "FixBackslash") X(FixBadComments, "FixBadComments") X(GnuEmacs, "GnuEmacs")              \
    X(HideEndTags, "HideEndtags") X(IndentAttributes, "IndentAttributes") X(InputXml, "InputXml")            \
    X(KeepTime, "KeepTime") X(LiteralAttributes, "LiteralAttributes") X(LogicalEmphasis, "LogicalEmphasis") \
    X(Markup, "Markup") X(NumericEntities, "NumericEntities") X(OutputXhtml, "OutputXhtml")                  \
    X(OutputXml, "OutputXml") X(Quiet, "Quiet") X(QuoteAmpersand, "QuoteAmpersand")                          \
    X(QuoteMarks, "QuoteMarks") X(QuoteNbsp, "QuoteNbsp") X(ShowWarnings, "ShowWarnings") X(split, "Split")  \
    X(NvCleanMark, "NvCleanMark") X(UppercaseAttributes, "UppercaseAttributes")                              \
    X(UppercaseTags, "UppercaseTags") X(Word2000, "Word2000") X(WrapAsp, "WrapAsp")                          \
    X(WrapAttributes, "WrapAttributes") X(WrapJste, "WrapJste") X(WrapPhp, "WrapPhp")                        \
    X(WrapScriptLiterals, "WrapScriptLiterals")

// The text option properties.
#define SCRIVANE_NVCLEAN_TEXTS(X)                                                                     \
    X(AltText, "AltText") X(doctype, "Doctype") X(ErrorFile, "ErrorFile")                               \
    X(NewBlocklevelTags, "NewBlocklevelTags") X(NewEmptyTags, "NewEmptyTags") X(NewInlineTags, "NewInlineTags") \
    X(NewPreTags, "NewPreTags")

// The 32-bit integer option properties.
#define SCRIVANE_NVCLEAN_NUMBERS(X) X(IndentSpace, "IndentSpaces") X(TabSize, "TabSize") X(Wrap, "Wrap")

class CNvClean {
public:
    CNvClean();
    ~CNvClean();
    CNvClean(const CNvClean&) = delete;
    CNvClean& operator=(const CNvClean&) = delete;

    // Every option back to its default.
    void Reset();

#define SCRIVANE_NVCLEAN_SWITCH(name, option) \
    bool name() const { return SwitchOption(option); } \
    void name(bool on) { Option(option, platform::com::Variant(on)); }
    SCRIVANE_NVCLEAN_SWITCHES(SCRIVANE_NVCLEAN_SWITCH)
#undef SCRIVANE_NVCLEAN_SWITCH
#define SCRIVANE_NVCLEAN_TEXT(name, option) \
    std::string name() const { return TextOption(option); } \
    void name(const std::string& value) { Option(option, platform::com::Variant(value)); }
    SCRIVANE_NVCLEAN_TEXTS(SCRIVANE_NVCLEAN_TEXT)
#undef SCRIVANE_NVCLEAN_TEXT
#define SCRIVANE_NVCLEAN_NUMBER(name, option) \
    std::int32_t name() const { return NumberOption(option); } \
    void name(std::int32_t value) { Option(option, platform::com::Variant(value)); }
    SCRIVANE_NVCLEAN_NUMBERS(SCRIVANE_NVCLEAN_NUMBER)
#undef SCRIVANE_NVCLEAN_NUMBER

    cleaner::CharEncoding CharEncoding() const;
    void CharEncoding(cleaner::CharEncoding encoding);
    cleaner::IndentScheme Indent() const;
    void Indent(cleaner::IndentScheme scheme);

    // Keeps the path and reads the file: an "options" element at the top sets Indent from its
    // attribute indent ("auto", "blocks", "no"; other values change nothing) and Wrap from wrap.
    // A file that cannot be read as XML changes no option.
    void OptionsFile(const std::string& path);
    const std::string& OptionsFile() const { return optionsFile_; }

    // The characters a run keeps as they are (it uses the first 64).
    void PreserveChars(const std::string& chars);

    // Cleans the text in memory; a text without "<body" (any case) that is no whole document
    // (no html start tag) is handed over inside "<body>" and "</body>". A document with errors
    // answers "" (see TotalErrors).
    std::string NvCleanMemToMem(const std::string& source);
    void NvCleanToFile(const std::string& sourceFile, const std::string& destFile);
    std::string NvCleanToMem(const std::string& sourceFile);

    std::int32_t TotalErrors() const;
    std::int32_t TotalWarnings() const;
    std::string Error(std::int32_t index) const;
    std::string Warning(std::int32_t index) const;
    std::string Comments() const;

private:
    bool SwitchOption(const char* name) const;
    std::string TextOption(const char* name) const;
    std::int32_t NumberOption(const char* name) const;
    platform::com::Variant Option(const char* name) const;
    void Option(const char* name, const platform::com::Variant& value);

    std::shared_ptr<cleaner::com::NvCleanObject> cleaner_;
    std::string optionsFile_;
};

}  // namespace scrivane
