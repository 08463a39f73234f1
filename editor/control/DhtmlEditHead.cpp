// DhtmlEditHead.cpp - the editing surface's document head (read, replaced at text level, appended
// to) and the attributes of the document's first META element.
//
// For a document taken as XML the head is the XML header that the XML service keeps with it.
#include "editor/control/DhtmlEdit.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/Ascii.h"
#include "platform/dom/Document.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using steps::Try;

using platform::com::Variant;

namespace {
// The spell checker's disabled sheet, as the browser writes it.
constexpr const char* kMisspelledStyle = "<STYLE disabled title=SPAN.nvMisspelled></STYLE>";
}  // namespace

// Returns the head as HTML text, or an empty string without a component. An XML document with an
// XML service answers from that service alone: if reading its header fails, the result stays empty
// and the HTML path below is not tried. Without a framework or service, an XML document is read
// like an HTML one.
std::string CDhtmlEdit::RetrieveHeadElement() {
    if (!component_) return {};
    std::string head;
    if (xmlDocument_) {
        IXmlService* xml = nullptr;
        Try([&] { xml = framework_ ? framework_->XMLService() : nullptr; });
        if (xml) {
            Try([&] { head = xml->XmlHeader(); });
            return head;
        }
    }
    // DocWash and DocRestore bracket the read. No return may be added between them, or listeners
    // would miss the closing event.
    RaiseEvent("DocWash");
    Try([&] { head = ElementOuterHtml("HEAD"); });
    // The sheet is looked for first by its title, so a head without it skips the removal.
    if (head.find("SPAN.nvMisspelled") != std::string::npos) {
        long count = 0;
        modStringFunctions::RemoveText(head, kMisspelledStyle, "", false, count, CompareMode::Text);
    }
    if (clean_) Try([&] { clean_->FilterSourceCode(head); });
    RaiseEvent("DocRestore");
    return head;
}

// Returns strNewHead on success and a localized message otherwise, so callers tell the two apart
// by comparing. In the XML case strdoc is left alone; otherwise it receives the raw document, with
// the new head in it if the replacement worked.
std::string CDhtmlEdit::ReplaceHead(std::string& strdoc, const std::string& strNewHead) {
    if (!component_) return {};
    if (xmlDocument_) {
        if (IXmlService* xml = framework_ ? framework_->XMLService() : nullptr) {
            xml->XmlHeader(strNewHead);
            return strNewHead;
        }
    }
    strdoc = RawDocument();
    std::string result = ReplaceHeadInText(strdoc, strNewHead);
    // Only an accepted head is written back to the editor. An unready component gives an empty raw
    // document, which fails the "<HEAD>" check and so never overwrites the page.
    if (result == strNewHead) {
        InsertWholeHTML(strdoc, WholeDocument::Edit);
        StyleSheetsChanged(true);
    }
    return result;
}

// Works on text only and changes document only after all four tag checks pass. The start tag must
// be exactly "<head>" in either case; one with attributes is not found.
std::string CDhtmlEdit::ReplaceHeadInText(std::string& document, const std::string& newHead) {
    // Cleared even when the head is then rejected. RetrieveBodyPub skips PopulateTagsWithStyles
    // while this is false.
    populateTags_ = false;
    const std::string lowerHead = platform::vb::LCase(newHead);
    if (lowerHead.find("<head>") == std::string::npos)
        return Localize("rphInvalidStart", "Incoming HTML head must start with tag \"<HEAD>\"");
    if (lowerHead.find("</head>") == std::string::npos)
        return Localize("rphInvalidEnd", "Incoming HTML head must end with tag ender \"</HEAD\"");
    // ASCII lower-casing keeps byte positions, so they apply to the document itself.
    const std::string lowerDoc = platform::com::asciiLowerCopy(document);
    const auto start = lowerDoc.find("<head>");
    if (start == std::string::npos)
        return Localize("rphInvalidDocHeadStart", "Incoming document must have a \"<HEAD>\" tag");
    const auto end = lowerDoc.find("</head>", start);
    if (end == std::string::npos)
        return Localize("rphInvalidDocHeadEnd", "Incoming document must have a \"</HEAD>\" tag");
    // The 7 is the length of "</head>". In "<html><head>a</head>" start is 6 and end is 13, so 14
    // characters are taken: "<head>a</head>".
    const std::string oldHead = document.substr(start, end - start + 7);
    long count = 0;
    modStringFunctions::ReplaceAll(document, oldHead, newHead, true, count, CompareMode::Text);
    return newHead;
}

// Reads the head, inserts the addition and hands the result to ReplaceHead, so the filtered head
// from RetrieveHeadElement is what gets written back. The returned Variant is empty whatever
// happens, and a message from ReplaceHead is dropped.
Variant CDhtmlEdit::AppendToHead(std::string& documentHTML, const std::string& strAddToHead) {
    if (!component_) return {};
    Try([&] {
        // The addition goes inside the current head, before its end tag.
        std::string head = RetrieveHeadElement();
        const std::string lower = platform::vb::LCase(head);
        const auto close = lower.rfind("</head>");
        // Leaves the lambda only; populateTags_ is still cleared below.
        if (close == std::string::npos) return;
        head.insert(close, strAddToHead);
        ReplaceHead(documentHTML, head);
    });
    populateTags_ = false;
    return {};
}

// Returns the first element whose tag name matches exactly, case included, so callers pass names
// such as "HEAD" in capitals. Null means no match, no component or a failed walk.
platform::dom::ElementPtr CDhtmlEdit::FindElementByTag(const std::string& tagName) {
    if (!component_) return nullptr;
    platform::dom::ElementPtr found;
    Try([&] {
        if (auto all = AllElements())
            for (const auto& element : *all)
                if (element->tagName() == tagName) {
                    found = element;
                    break;
                }
    });
    return found;
}

std::string CDhtmlEdit::ElementOuterHtml(const std::string& tagName) {
    std::string html;
    Try([&] {
        if (auto element = FindElementByTag(tagName)) html = element->outerHTML();
    });
    return html;
}

// Changes the first META element only; without one nothing happens and none is created.
void CDhtmlEdit::SetMetaAttribute(const std::string& name, const std::string& value) {
    if (!component_) return;
    Try([&] {
        if (auto meta = FindElementByTag("META")) meta->setAttribute(name, value);
    });
}

// An empty Variant means no component, while a missing META or a failed read gives a Variant
// holding an empty string.
Variant CDhtmlEdit::GetMetaAttribute(const std::string& name) {
    if (!component_) return {};
    std::string value;
    Try([&] {
        if (auto all = AllElements())
            for (const auto& element : *all)
                if (platform::vb::UCase(element->tagName()) == "META") {
                    value = element->attribute(name);
                    break;
                }
    });
    return Variant(value);
}

// The default text stands in when there is no framework, when the lookup throws and when it yields
// an empty string, so a message is not lost to a missing translation.
std::string CDhtmlEdit::Localize(const std::string& id, const std::string& defaultText) {
    std::string text = defaultText;
    Try([&] {
        if (framework_) text = framework_->LocalizeString(id, defaultText);
    });
    if (text.empty()) text = defaultText;
    return text;
}

}  // namespace scrivane
