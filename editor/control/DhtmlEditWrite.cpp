// DhtmlEditWrite.cpp - the editing surface writes the whole document, the body and fragments at
// the selection, and lists the document's bookmarks.
//
// Whole-document and body writes skip a failed step and go on. A fragment insertion that fails
// after the selection was taken clears the selection's content and starts once more from its
// range; a second failure ends it without an error.
#include "editor/control/DhtmlEdit.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/dom/Document.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/ui/ListControls.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using steps::Try;

namespace {
constexpr const char* kNbsp = "&nbsp;";

// The range's HTML is the element's own outer HTML. The model's htmlText also takes in the
// elements around it whose whole content the range covers, so an element whose text the range
// holds entirely and whose markup lies inside that HTML counts too.
bool CoversWholeElement(platform::dom::TextRange& range, platform::dom::Element& element) {
    const std::string html = range.htmlText();
    const std::string outer = element.outerHTML();
    if (modStringFunctions::CompareIgnoringCrLf(html, outer) == 0) return true;
    if (range.text().empty() || range.text() != element.innerText()) return false;
    std::string h = html, o = outer;
    modStringFunctions::RemoveCrLf(h);
    modStringFunctions::RemoveCrLf(o);
    return h.find(o) != std::string::npos;
}

// The markup begins with a block of its own (a paragraph, a table, a list).
bool StartsWithBlock(const std::string& html) {
    const std::size_t at = html.find_first_not_of(" \t\r\n");
    if (at == std::string::npos || html[at] != '<') return false;
    const std::string name = platform::vb::LCase(modParseHtml::GetTagToken(static_cast<long>(at) + 1, html));
    return platform::dom::info::isBlock(name) || name == "table";
}
}  // namespace

void CDhtmlEdit::InsertWholeHTML(std::string& strdoc, WholeDocument kind) {
    LoadWholeDocument(strdoc, false, kind);
    styleBlockWritten_ = false;
}

void CDhtmlEdit::LoadWholeDocument(std::string& strdoc, bool skipXml, WholeDocument kind) {
    if (!component_) return;
    IXmlService* xml = nullptr;
    Try([&] { xml = framework_ ? framework_->XMLService() : nullptr; });
    if (xml) {
        if (!baseURL_.empty()) Try([&] { xml->BaseLocation(baseURL_); });
        if (!skipXml) {
            Try([&] {
                const std::string transform = xml->TransformOnLoad();
                if (transform.empty()) return;
                std::string transformed = xml->TransformDocument(strdoc, transform);
                // A transform that fails is said, and the document is shown as it was read: a
                // save would otherwise write nothing in its place.
                if (const std::string why = xml->TransformFailure(); !why.empty()) {
                    ShowMessageBox(Localize("xmlTransformLoad", "The document could not be transformed with ") + transform +
                                       ": " + why + ". " +
                                       Localize("xmlTransformShown", "It is shown as it was read."),
                                   48, Localize("xmlTransformTitle", "XML Transformation"));
                    return;
                }
                strdoc = std::move(transformed);
                framework_->ClientNotify("cmdtransform", transform, 1);
            });
            Try([&] { xml->XmlToXhtml(strdoc); });
            Try([&] { xmlDocument_ = xml->IsXmlDocument(); });
            Try([&] {
                if (CDOMFilterService* filter = framework_->DOMFilter())
                    if (auto tags = filter->CustomTags()) tags->XmlDocument(xmlDocument_);
            });
        }
    }
    ReadyHtmlForDOM(strdoc);
    if (!WaitDocumentReady()) return;
    RawDocument(strdoc, kind);
}

void CDhtmlEdit::RawDocument(const std::string& text, WholeDocument kind) {
    if (!component_ || !WaitDocumentReady()) return;
    Try([&] {
        if (kind == WholeDocument::Edit) component_->replaceDocumentHTML(text);
        else component_->setDocumentHTML(text);
    });
    // A new document takes the component's base URL with it: put the stored one back.
    Try([&] { BaseURL(baseURL_); });
}

void CDhtmlEdit::ReadyHtmlForDOM(std::string& html) {
    Try([&] {
        if (CDOMFilterService* filter = framework_ ? framework_->DOMFilter() : nullptr) filter->ReadyHtmlForDOM(html);
    });
}

void CDhtmlEdit::InsertBodyHTML(std::string& strdoc) {
    if (!component_) return;
    // A whole document (a body view's text joined again with the head it hides) gives its body's
    // content: the page keeps the head it has, and no copy of it lands inside the body.
    Try([&] {
        const long body = modParseHtml::FindStartTag(1, strdoc, "body");
        const long open = body > 0 ? modParseHtml::FindTagEnd(body, strdoc) : 0;
        if (open == 0) return;
        const long close = modParseHtml::FindMatchingEndTag(body, strdoc, "body");
        strdoc = close > open ? platform::vb::Mid(strdoc, open + 1, close - open - 1) : platform::vb::Mid(strdoc, open + 1);
    });
    ReadyHtmlForDOM(strdoc);
    auto doc = HtmlDocument();
    if (!doc) return;
    Try([&] {
        if (auto* body = doc->body()) body->setInnerHTML(strdoc);
    });
}

void CDhtmlEdit::InsertBodyText(std::string& strdoc) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc) return;
    Try([&] {
        if (auto* body = doc->body()) body->setInnerText(strdoc);
    });
}

bool CDhtmlEdit::PasteAtSelection(platform::dom::Document& doc, std::string& html, bool replaceSelection) {
    auto& sel = doc.selection();
    const std::string type = sel.type();
    if (type == "None" || type == "Text") {
        auto range = sel.createRange();
        if (!range) return true;
        if (replaceSelection) {
            auto parent = range->parentElement();
            // A selection that is one whole element is replaced tags and all; a block only by
            // blocks: a link made over a whole paragraph stays in the paragraph.
            const bool block = parent && (platform::dom::info::isBlock(parent->localName()) || parent->is("td") ||
                                          parent->is("th") || parent->is("li"));
            if (parent && parent->parentNode() && !parent->is("body") && (!block || StartsWithBlock(html)) &&
                CoversWholeElement(*range, *parent)) {
                platform::dom::keepEdgeSpaces(html, platform::dom::pointBefore(*parent), platform::dom::pointAfter(*parent));
                parent->setOuterHTML(html);
                return true;
            }
            if (!html.empty()) {
                ExtendRangeOverSpaces(*range, "left", html);
                ExtendRangeOverSpaces(*range, "right", html);
            }
        } else {
            range->collapse(true);
        }
        platform::dom::keepEdgeSpaces(html, range->range().start, range->range().end);
        range->pasteHTML(html);
        // What went in took the selection's place: the caret stands after it.
        if (replaceSelection) range->select();
    } else if (type == "Control") {
        auto element = sel.createControlRange()->commonParentElement();
        if (!element) return true;
        platform::dom::keepEdgeSpaces(html, platform::dom::pointBefore(*element),
                                      replaceSelection ? platform::dom::pointAfter(*element) : platform::dom::pointBefore(*element));
        // Inserting before keeps the selected object after the new HTML.
        if (!replaceSelection) html += element->outerHTML();
        element->setOuterHTML(html);
    }
    return true;
}

void CDhtmlEdit::InsertFragmentHTML(std::string& strHtml, bool replaceSelection) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc) return;
    ReadyHtmlForDOM(strHtml);
    RaiseEvent("DocWashInsert", &strHtml);
    auto& sel = doc->selection();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            PasteAtSelection(*doc, strHtml, replaceSelection);
            return;
        } catch (...) {
            Try([&] { sel.clear(); });
        }
    }
}

bool CDhtmlEdit::TextAtSelection(platform::dom::Document& doc, const std::string& text, bool replaceSelection) {
    auto& sel = doc.selection();
    const std::string type = sel.type();
    if (type == "None" || type == "Text") {
        auto range = sel.createRange();
        if (!range) return true;
        if (!replaceSelection) range->collapse(true);
        range->setText(text);
        if (replaceSelection) range->select();
    } else if (type == "Control") {
        auto element = sel.createControlRange()->commonParentElement();
        if (!element) return true;
        if (replaceSelection) element->setOuterText(text);
        else element->insertAdjacentText("BeforeBegin", text);
    }
    return true;
}

void CDhtmlEdit::InsertFragmentText(std::string& strText, bool replaceSelection) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc || !WaitDocumentReady()) return;
    auto& sel = doc->selection();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            TextAtSelection(*doc, strText, replaceSelection);
            return;
        } catch (...) {
            Try([&] { sel.clear(); });
        }
    }
}

std::int32_t CDhtmlEdit::ExtendRangeOverSpaces(platform::dom::TextRange& range, const std::string& side,
                                               std::string& html) {
    std::int32_t count = 0;
    try {
        const bool left = platform::vb::LCase(side) == "left";
        auto probe = range.duplicate();
        long length = platform::vb::Len(probe->htmlText());
        std::string taken;
        for (;;) {
            const long moved = left ? probe->moveStart("character", -1) : probe->moveEnd("character", 1);
            if (moved == 0) break;
            const std::string text = probe->htmlText();
            const long grown = platform::vb::Len(text) - length;
            const std::string edge1 = left ? platform::vb::Left(text, 1) : platform::vb::Right(text, 1);
            const std::string edge6 = left ? platform::vb::Left(text, 6) : platform::vb::Right(text, 6);
            if (!((grown == 1 && edge1 == " ") || (grown == 6 && edge6 == kNbsp))) break;
            length += grown;
            ++count;
            taken = left ? (grown == 1 ? edge1 : edge6) + taken : taken + (grown == 1 ? edge1 : edge6);
        }
        // The blanks taken in go back into the HTML as they stood, a space as a space: whether
        // the outermost one then needs to be a no-break space is the insertion's to decide.
        if (count > 0) {
            if (left) {
                range.moveStart("character", -count);
                html = taken + html;
            } else {
                range.moveEnd("character", count);
                html += taken;
            }
        }
        return count;
    } catch (...) {
        return 0;
    }
}

std::int32_t CDhtmlEdit::AddAnchors(platform::ui::ListControl& lstBookmark, const std::string& prependText) {
    if (!component_) return 0;
    auto doc = HtmlDocument();
    if (!doc || !WaitDocumentReady()) return 0;
    std::vector<platform::dom::ElementPtr> anchors;
    try {
        anchors = doc->anchors();
    } catch (...) {
        return 0;
    }
    for (const auto& anchor : anchors) Try([&] { lstBookmark.AddItem(prependText + anchor->attribute("name")); });
    return static_cast<std::int32_t>(anchors.size());
}

}  // namespace scrivane
