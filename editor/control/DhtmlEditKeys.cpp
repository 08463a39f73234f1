// DhtmlEditKeys.cpp - the editing surface's handlers of the component's keys and of the page's form fields the user changed, the check for
// pasted or loaded Word 2000 HTML, the component's display properties, the status of the
// document's commands and the read-only mode.
#include "editor/control/DhtmlEdit.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/DOMFilterService.h"
#include "platform/com/NoCase.h"
#include "platform/dom/Document.h"

namespace scrivane {

using steps::Try;

namespace {
constexpr std::int32_t kEnter = 13;
constexpr std::int32_t kKeyV = 86;
}  // namespace

void CDhtmlEdit::ComponentKeyDown(platform::dom::KeyEvent& key) {
    if (!component_ || !HtmlDocument()) return;
    ctrlAtKeyDown_ = key.ctrlKey;
    // In an XML document the component's Enter would write HTML paragraphs and line breaks into
    // the data; the XML mode adds elements through its own commands only.
    if (key.keyCode == kEnter && xmlDocument_) {
        key.returnValue = false;
        return;
    }
    if (!shiftEnter_ || key.keyCode != kEnter || key.altKey || key.ctrlKey || key.shiftKey) return;
    // A plain Enter becomes Shift+Enter (a line break), pressed at once as the user's own: a key
    // sent later would land after the keys the user pressed after Enter. The component leaves
    // the plain Enter alone.
    platform::dom::KeyEvent shifted;
    shifted.keyCode = kEnter;
    shifted.shiftKey = true;
    component_->pressKey(shifted);
    key.returnValue = false;
}

void CDhtmlEdit::ComponentKeyUp(platform::dom::KeyEvent& key) {
    if (!component_ || !HtmlDocument() || !ctrlAtKeyDown_) return;
    // Ctrl counts as held at the key-down, so V released after Ctrl still checks the paste.
    if (key.keyCode == kKeyV) CheckHtml();
}

void CDhtmlEdit::FieldEdited(const platform::dom::ElementPtr& field) {
    if (!field || !framework_) return;
    Try([&] {
        if (CDOMFilterService* filter = framework_->DOMFilter())
            if (auto tags = filter->CustomTags()) tags->FieldEdited(*field);
    });
}

void CDhtmlEdit::CheckHtml() {
    if (!component_ || !autoClean_) return;
    std::string html;
    Try([&] { html = ReadDocumentHtml(); });
    bool word = false;
    Try([&] { word = clean_ && clean_->IsWord2000(html); });
    if (!word) return;
    std::int16_t answer = 6;
    if (cleanPrompt_) Try([&] { answer = AskCleanWordHtml(); });
    if (answer == 6) {
        Try([&] { CleanDocument(); });
        return;
    }
    // Declined: no further check in this editor until it is set up again.
    autoClean_ = false;
    Try([&] {
        std::string text = component_->DocumentHTML();
        if (framework_ && framework_->MayHoldLocalFiles(text) && framework_->CaptureLocalFiles(text, false, true, false))
            component_->setDocumentHTML(text);
    });
}

bool CDhtmlEdit::AbsoluteDropMode() const { return Component().AbsoluteDropMode(); }
void CDhtmlEdit::AbsoluteDropMode(bool on) { Component().setAbsoluteDropMode(on); }
bool CDhtmlEdit::ShowBorders() const { return Component().ShowBorders(); }
void CDhtmlEdit::ShowBorders(bool on) { Component().setShowBorders(on); }
bool CDhtmlEdit::ShowDetails() const { return Component().ShowDetails(); }
void CDhtmlEdit::ShowDetails(bool on) { Component().setShowDetails(on); }
bool CDhtmlEdit::SnapToGrid() const { return Component().SnapToGrid(); }
void CDhtmlEdit::SnapToGrid(bool on) { Component().setSnapToGrid(on); }
std::int32_t CDhtmlEdit::SnapToGridX() const { return Component().SnapToGridX(); }
void CDhtmlEdit::SnapToGridX(std::int32_t v) { Component().setSnapToGridX(v); }
std::int32_t CDhtmlEdit::SnapToGridY() const { return Component().SnapToGridY(); }
void CDhtmlEdit::SnapToGridY(std::int32_t v) { Component().setSnapToGridY(v); }

std::int32_t CDhtmlEdit::QueryDocCommandStatus(const std::string& name) {
    using namespace platform::dom::decmdf;
    std::int32_t status = Disabled;
    try {
        if (!framework_ || !framework_->IsStateWYSIWYG()) return Disabled;
        auto doc = HtmlDocument();
        if (!doc) return status;
        if (!doc->queryCommandSupported(name)) return NotSupported;
        if (ReadOnly() && !ReadsOnly(name)) return Disabled;
        if (!doc->queryCommandEnabled(name)) return Disabled;
        if (doc->queryCommandIndeterm(name)) return Ninched;
        if (doc->queryCommandState(name)) return Latched;
        return Enabled;
    } catch (...) {
        return status;
    }
}

bool CDhtmlEdit::ReadsOnly(const std::string& name) {
    for (const char* reading : {"Copy", "SelectAll", "Unselect", "Print"})
        if (platform::com::iequals(name, reading)) return true;
    return false;
}

bool CDhtmlEdit::ReadOnly() const {
    bool on = false;
    Try([&] { on = component_ && component_->BrowseMode(); });
    return on;
}

void CDhtmlEdit::ReadOnly(bool on) {
    if (component_) Try([&] { component_->setBrowseMode(on); });
}

}  // namespace scrivane
