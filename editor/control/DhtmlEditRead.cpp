// DhtmlEditRead.cpp - the editing surface reads the whole document, the body and the selection in
// draft, publish and text form.
//
// Every step swallows its failure so that a failed read leaves the caller's text, a failed clean
// leaves it uncleaned, and the closing DocRestore is raised all the same.
#include "editor/control/DhtmlEdit.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Html.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace scrivane {

using steps::Try;

namespace {
// Draft reads clean with this command; publish reads use publishCleanCommand_ instead.
const std::string kQuickClean = "cmdcleanquick";


// Counts spaces only: an empty string is blank, one holding a tab or line break is not.
bool BlankAfterTrim(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
}  // namespace

// A non-null text is handed to the listeners, which may change it in place. Without a framework
// nothing is raised.
void CDhtmlEdit::RaiseEvent(const char* event, std::string* text) {
    if (framework_) Try([&] { framework_->RaiseFeatureEvent(event, "Standard", text); });
}

// No clean service counts as success, since there is nothing to run. False means the command
// threw; any result it returns is not looked at.
bool CDhtmlEdit::Clean(std::string& html, const std::string& command) {
    return !clean_ || Try([&] { clean_->ExecCleanCommand(html, command); });
}

void CDhtmlEdit::RetrieveWholeDraft(std::string& strdoc) {
    if (!component_) return;
    RaiseEvent("DocWash");
    Try([&] { strdoc = ReadDocumentHtml(); });
    Clean(strdoc, kQuickClean);
    RaiseEvent("DocRestore");
}

// Only WYSIWYG mode reads the component. In another mode, or if the mode query fails, the text the
// caller passed in is what gets cleaned.
bool CDhtmlEdit::RetrieveWholePub(std::string& strdoc) {
    if (!component_ || !framework_) return false;
    bool wysiwyg = false;
    bool read = true;
    Try([&] { wysiwyg = framework_->IsStateWYSIWYG(); });
    if (wysiwyg) {
        RaiseEvent("DocWash");
        read = Try([&] { strdoc = ReadDocumentHtml(); });
        RaiseEvent("DocRestore");
    }
    // Clean stands left of && so that it runs even after a failed read, while that failure still
    // reaches the result.
    if (!strdoc.empty()) read = Clean(strdoc, publishCleanCommand_) && read;
    return read;
}

void CDhtmlEdit::RetrieveBodyDraft(std::string& strdoc) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc) return;
    RaiseEvent("DocWash");
    Try([&] {
        if (auto* body = doc->body()) strdoc = body->innerHTML();
    });
    if (!strdoc.empty()) Clean(strdoc, kQuickClean);
    RaiseEvent("DocRestore");
}

// Unlike the draft form, this takes the body's outer HTML, so the BODY tag goes through the
// publish clean before ParseBodyFromDoc works on the text. A body that is just an empty block
// comes back as an empty string.
void CDhtmlEdit::RetrieveBodyPub(std::string& strdoc) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc) return;
    RaiseEvent("DocWash");
    // Fills the style-sheet service's rule caches; the elements stay as they are.
    if (populateTags_) Try([&] { PopulateTagsWithStyles(); });
    Try([&] {
        if (auto* body = doc->body()) strdoc = body->outerHTML();
    });
    Clean(strdoc, publishCleanCommand_);
    if (clean_) Try([&] { clean_->ParseBodyFromDoc(strdoc); });
    if (modHtml::IsEmptyBlock(strdoc)) strdoc.clear();
    RaiseEvent("DocRestore");
}

void CDhtmlEdit::RetrieveBodyText(std::string& strdoc) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc) return;
    RaiseEvent("DocWash");
    Try([&] {
        if (auto* body = doc->body()) strdoc = body->innerText();
    });
    RaiseEvent("DocRestore");
}

// Selected controls are joined by their outer HTML in order; other selections give their range's
// HTML. Without a range the text is empty, and the listeners are still called. Exceptions from the
// selection pass to the caller.
std::string CDhtmlEdit::SelectionHtml(platform::dom::Document& doc) {
    auto& sel = doc.selection();
    std::string html;
    if (sel.type() == "Control") {
        for (const auto& element : sel.controls()) html += element->outerHTML();
    } else if (auto range = sel.createRange()) {
        html = range->htmlText();
    }
    // Listeners of the selection's HTML may rewrite it before the caller sees it.
    RaiseEvent("DocWashString", &html);
    return html;
}

void CDhtmlEdit::RetrieveFragmentDraft(std::string& strdoc) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc || !WaitDocumentReady()) return;
    RaiseEvent("DocWash");
    // The assignment happens only once SelectionHtml has returned, so a selection that throws
    // leaves strdoc as it was.
    Try([&] { strdoc = SelectionHtml(*doc); });
    if (!BlankAfterTrim(strdoc)) Clean(strdoc, kQuickClean);
    RaiseEvent("DocRestore");
}

void CDhtmlEdit::RetrieveFragmentText(std::string& strdoc) {
    if (!component_) return;
    auto doc = HtmlDocument();
    if (!doc || !WaitDocumentReady()) return;
    Try([&] {
        // A control selection has no text range: the caller's text stays.
        if (auto range = doc->selection().createRange()) strdoc = range->text();
    });
}

// Picks the source by mode, then applies the XML steps. The result is true only if each step that
// ran succeeded; strdoc may still hold usable text when it is false.
bool CDhtmlEdit::RetrieveDocument(std::string& strdoc, const std::string& fallback) {
    readError_.clear();
    if (!framework_) return false;
    bool wysiwyg = true;
    bool read = true;
    Try([&] { wysiwyg = framework_->IsStateWYSIWYG(); });
    if (wysiwyg) {
        read = RetrieveWholePub(strdoc);
    } else {
        // The left side of && is evaluated first, so a read = false set inside the lambda is seen
        // by the right side and survives although Try itself completed. The transform step below
        // relies on the same order.
        read = Try([&] {
            std::string text;
            if (!framework_->SourceViewText(text)) {
                // Without source text the caller gets the fallback, and the read still counts as
                // failed.
                strdoc = fallback;
                read = false;
                return;
            }
            strdoc = text;
            // In body state the source text goes through RestoreDoc before it is returned as a
            // document.
            if (framework_->IsStateBody() && clean_) clean_->RestoreDoc(strdoc);
        }) && read;
    }
    IXmlService* xml = nullptr;
    Try([&] { xml = framework_->XMLService(); });
    if (!xml) return read;
    // This must come before the transform, which takes the converted strdoc as its input.
    if (xmlDocument_) read = Try([&] { xml->XhtmlToXml(strdoc); }) && read;
    read = Try([&] {
        // An empty name means no output transform is set, and the document stays as it is.
        const std::string transform = xml->TransformOutput();
        if (transform.empty()) return;
        std::string transformed = xml->TransformDocument(strdoc, transform);
        // A document the transform cannot make is no document to save.
        if (const std::string why = xml->TransformFailure(); !why.empty()) {
            // strdoc keeps the untransformed text here, so callers must go by the result and
            // readError_. The error is cleared at the start of each call.
            readError_ = "the XML transformation " + transform + " failed: " + why;
            read = false;
            return;
        }
        strdoc = std::move(transformed);
    }) && read;
    return read;
}

// Gives the component's own text from its first tag on, with no events and no cleaning.
// ReplaceHead edits this form; an empty string means no component, an unready document or a failed
// read.
std::string CDhtmlEdit::RawDocument() {
    if (!component_ || !WaitDocumentReady()) return {};
    std::string html;
    Try([&] { html = modFilterHtml::FromFirstTag(component_->DocumentHTML()); });
    return html;
}

// Raises no events and cleans nothing, unlike RetrieveBodyDraft, and returns an empty string when
// there is no body to read.
std::string CDhtmlEdit::BodyHTML() {
    if (!component_) return {};
    std::string html;
    Try([&] {
        if (auto doc = HtmlDocument())
            if (auto* body = doc->body()) html = body->innerHTML();
    });
    return html;
}

}  // namespace scrivane
