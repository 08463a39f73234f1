// DhtmlEditHyperlink.cpp - the hyperlink command: a new link around the selection, or the link
// the selection lies in edited, through the hyperlink dialog.
//
// The link's content goes between the new tags unchanged: it is HTML when it came from an
// element and whatever the user typed otherwise.
#include "editor/control/DhtmlEdit.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/AttributeCollection.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/ParseHtml.h"
#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace scrivane {

using steps::Try;

namespace {
bool IsAnchor(const platform::dom::Element* element) { return element && element->tagName() == "A"; }

// Takes the value of a meaning-bearing name out of the text data's attributes.
bool TakeAttribute(CAttributeCollection& attributes, const char* name, std::string& value) {
    auto attribute = attributes.Item(std::string_view(name));
    if (!attribute) return false;
    value = attribute->nodeValue();
    attributes.Remove(std::string_view(name));
    return true;
}
// The link's text inside the markup of the element the selection fills: "<B>word</B>", the link
// holds "<B>" and the dialog's text. Markup that does not hold the selected text once, as it reads, is
// not kept (the text alone goes in, as the dialog gave it).
std::string KeepSelectionMarkup(const std::string& html, const std::string& text, const std::string& linkText) {
    if (html.empty() || text.empty() || html == text) return linkText;
    if (html.find('<') == std::string::npos) return linkText;
    const auto at = html.find(text);
    if (at == std::string::npos || html.find(text, at + 1) != std::string::npos) return linkText;
    // Only markup around the text: tags before and after it, nothing else.
    const std::string before = html.substr(0, at), after = html.substr(at + text.size());
    auto onlyTags = [](const std::string& part) {
        bool inTag = false;
        for (char c : part) {
            if (c == '<') inTag = true;
            else if (c == '>') inTag = false;
            else if (!inTag) return false;
        }
        return !inTag;
    };
    if (!onlyTags(before) || !onlyTags(after)) return linkText;
    return before + linkText + after;
}
}  // namespace

void CDhtmlEdit::InsertHyperlink(std::string& textData) {
    auto doc = HtmlDocument();
    if (!doc || !WaitDocumentReady()) return;
    bool textMode = true;
    std::string content, head, tail, anchorHtml, href, target;
    // The markup of a formatting element the selection fills (a bold word): the new link keeps it
    // around the link's text.
    std::string selectedHtml, selectedText;

    Try([&] {
        auto& sel = doc->selection();
        const std::string type = sel.type();
        if (type == "None" || type == "Text") {
            auto range = sel.createRange();
            if (!range) return;
            content = range->text();
            selectedText = content;
            // The formatting element whose whole text is selected: the insertion replaces it,
            // so the new link holds it.
            Try([&] {
                auto parent = range->parentElement();
                if (parent && !IsAnchor(parent.get()) && !platform::dom::info::isBlock(parent->localName()) &&
                    !parent->is("body") && !parent->is("td") && !parent->is("th") && parent->innerText() == content)
                    selectedHtml = parent->outerHTML();
            });
            platform::dom::Element* element = range->parentElement().get();
            std::string inner;
            for (int level = 1; element && level <= 5; ++level, element = element->parentElement()) {
                if (!IsAnchor(element)) {
                    if (level == 1) inner = element->innerHTML();
                    continue;
                }
                if (level == 1) {
                    content = element->innerHTML();
                } else {
                    content = inner;
                    const std::string anchorInner = element->innerHTML();
                    const auto at = anchorInner.find(content);
                    if (at != std::string::npos) {
                        head = anchorInner.substr(0, at);
                        tail = anchorInner.substr(at + content.size());
                    }
                }
                anchorHtml = element->outerHTML();
                // The new link replaces the old one: select its whole content.
                range->moveToElementText(*element);
                range->select();
                break;
            }
        } else if (type == "Control") {
            textMode = false;
            auto selected = sel.createControlRange()->commonParentElement();
            if (!selected) return;
            content = selected->outerHTML();
            platform::dom::Element* element = selected.get();
            for (int level = 1; element && level <= 3; ++level, element = element->parentElement()) {
                if (!IsAnchor(element)) continue;
                content = element->innerHTML();
                anchorHtml = element->outerHTML();
                break;
            }
        }
    });

    Try([&] { modParseHtml::GetLinkAttributes(anchorHtml, href, target); });
    CAttributeCollection extra;
    Try([&] {
        extra.AddFromHtml(textData);
        if (TakeAttribute(extra, "href", href)) modFileFunctions::ToForwardSlashes(href);
        TakeAttribute(extra, "target", target);
        TakeAttribute(extra, "text", content);
    });

    std::unique_ptr<IHyperlinkDialog> dialog;
    Try([&] { dialog = framework_ ? framework_->LoadHyperlinkDialog() : nullptr; });
    if (!dialog) return;
    bool cancelled = true;
    Try([&] {
        if (!href.empty()) dialog->txtURL(href);
        if (!textMode) {
            dialog->TextEnabled(false);
            dialog->Text("");
        } else if (!content.empty()) {
            dialog->Text(content);
        }
        if (!target.empty()) dialog->TargetFrame(target);
        dialog->Init(*this);
        dialog->ShowModal();
    });
    // A cancel state that cannot be read counts as cancelled.
    Try([&] { cancelled = dialog->Cancelled(); });
    if (cancelled) return;
    Try([&] {
        if (textMode) content = dialog->Text();
        href = dialog->txtURL();
        modFileFunctions::ToForwardSlashes(href);
        target = dialog->TargetFrame();
    });
    Try([&] {
        const std::string targetAttribute = target.empty() ? "" : modParseHtml::FormatAttribute("target", target);
        // Without a URL nothing is written: an existing link stays as it was.
        if (href.empty()) return;
        if (textMode && anchorHtml.empty()) content = KeepSelectionMarkup(selectedHtml, selectedText, content);
        std::string link = "<A" + modParseHtml::FormatAttribute("href", href) + targetAttribute + extra.toHtml() + ">" +
                           head + content + tail + "</A>";
        InsertFragmentHTML(link, true);
    });
}

}  // namespace scrivane
