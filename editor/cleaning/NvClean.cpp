// NvClean.cpp - the wrapper's options, its options file and its runs of the cleaner object.
#include "editor/cleaning/NvClean.h"

#include "cleaner/com/NvCleanObject.h"
#include "cleaner/com/NvCleanOptions.h"
#include "editor/cleaning/MarkupText.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Document.h"

namespace scrivane {

using platform::com::Variant;
namespace vb = platform::vb;

// Turns typed option reads and writes into named Variant properties of one cleaner object, and
// passes cleaning runs and their results through to it. Getters fetch a Variant by option name and
// convert it with CBool, CStr or CLng; setters wrap the value the other way, so the compiler does
// not check an option name. OptionsFile feeds the same setters from XML, and NvCleanMemToMem is
// the one run here that may alter its input before handing it over.
CNvClean::CNvClean() : cleaner_(std::make_shared<cleaner::com::NvCleanObject>()) {}

CNvClean::~CNvClean() = default;

void CNvClean::Reset() { cleaner_->Options()->Reset(); }

Variant CNvClean::Option(const char* name) const { return cleaner_->Options()->Property(name); }

void CNvClean::Option(const char* name, const Variant& value) { cleaner_->Options()->SetProperty(name, value); }

bool CNvClean::SwitchOption(const char* name) const { return vb::CBool(Option(name)); }

std::string CNvClean::TextOption(const char* name) const { return vb::CStr(Option(name)); }

std::int32_t CNvClean::NumberOption(const char* name) const { return vb::CLng(Option(name)); }

// The enum crosses as its 32-bit number in both directions, so the enumerator values must agree
// with the numbers the option stores.
cleaner::CharEncoding CNvClean::CharEncoding() const {
    return static_cast<cleaner::CharEncoding>(NumberOption("CharEncoding"));
}

void CNvClean::CharEncoding(cleaner::CharEncoding encoding) {
    Option("CharEncoding", Variant(static_cast<std::int32_t>(encoding)));
}

cleaner::IndentScheme CNvClean::Indent() const { return static_cast<cleaner::IndentScheme>(NumberOption("Indent")); }

void CNvClean::Indent(cleaner::IndentScheme scheme) { Option("Indent", Variant(static_cast<std::int32_t>(scheme))); }

void CNvClean::OptionsFile(const std::string& path) {
    // Kept before loading, so the getter answers the path last given even when the file cannot be
    // read.
    optionsFile_ = path;
    platform::xml::Document doc;
    if (!doc.loadFile(path)) return;
    // The top-level nodes are scanned rather than the first one taken, since a comment may stand
    // before the root element.
    for (platform::xml::Node node = doc.firstChild(); node; node = node.nextSibling()) {
        if (node.localName() != "options") continue;
        for (const auto& attribute : node.toElement().attributes()) {
            const std::string name = attribute.localName();
            const std::string value = attribute.value();
            if (name == "indent") {
                // Values are compared exactly, so "Auto" leaves the indent as it was.
                if (value == "auto") Indent(cleaner::IndentScheme::AutoIndent);
                else if (value == "blocks") Indent(cleaner::IndentScheme::IndentBlocks);
                else if (value == "no") Indent(cleaner::IndentScheme::NoIndent);
            } else if (name == "wrap") {
                // A value that is no number is left out rather than stopping the file.
                if (vb::IsNumeric(Variant(value))) Wrap(vb::CLng(Variant(value)));
            }
        }
    }
}

void CNvClean::PreserveChars(const std::string& chars) { Option("PreserveChars", Variant(chars)); }

std::string CNvClean::NvCleanMemToMem(const std::string& source) {
    // A whole document without a body (a frame set) is a document all the same: wrapped in a
    // body it would come back as an empty page.
    std::size_t html = markup::FindNoCase(source, "<html");
    // The search also stops at longer names with the same beginning, such as "htmlx"; those are
    // passed over, and starting one byte further on lets the loop advance until it finds the
    // element or npos.
    while (html != std::string::npos && !markup::IsTagNamed(source, html, "html"))
        html = markup::FindNoCase(source, "<html", html + 1);
    // A plain "Hi" is handed over between body tags; an html start tag or a body marker alone is
    // enough to send the text as it stands.
    if (markup::FindNoCase(source, "<body") == std::string::npos && html == std::string::npos)
        return cleaner_->NvCleanMemToMem("<body>" + source + "</body>");
    return cleaner_->NvCleanMemToMem(source);
}

void CNvClean::NvCleanToFile(const std::string& sourceFile, const std::string& destFile) {
    cleaner_->NvCleanToFile(sourceFile, destFile);
}

std::string CNvClean::NvCleanToMem(const std::string& sourceFile) { return cleaner_->NvCleanToMem(sourceFile); }

std::int32_t CNvClean::TotalErrors() const { return cleaner_->TotalErrors(); }

std::int32_t CNvClean::TotalWarnings() const { return cleaner_->TotalWarnings(); }

std::string CNvClean::Error(std::int32_t index) const { return cleaner_->Error(index); }

std::string CNvClean::Warning(std::int32_t index) const { return cleaner_->Warning(index); }

std::string CNvClean::Comments() const { return cleaner_->Comments(); }

}  // namespace scrivane
