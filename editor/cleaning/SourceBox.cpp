// SourceBox.cpp - the source view's pass-through members, its clipboard and its undo history.
#include "editor/cleaning/SourceBox.h"

#include "platform/dom/Clipboard.h"
#include "platform/ui/Control.h"
#include "platform/ui/RichTextBox.h"
#include "platform/vb/Strings.h"
#include "richtext/ScrivaRTFCtl.h"

namespace scrivane {

namespace ui = platform::ui;

// Drives a rich-text box held inside a control and keeps a snapshot history of its text beside it.
// Edits reach the box first; its change event then leads to Changed, which files the previous
// state, held in last_, for undo and tells the owner. Undo and Redo both run through Step, which
// moves snapshots between two stacks, while restoring_ mutes Changed whenever the class itself
// puts text back. Without a box the members fall back to empty answers or do nothing.
SourceBox::SourceBox(std::shared_ptr<ui::Control> control, std::function<void()> onChange,
                     std::function<void(std::int16_t, std::int16_t)> onKeyUp)
    : control_(std::move(control)), onChange_(std::move(onChange)) {
    if (auto* own = dynamic_cast<ScrivaRTFCtl*>(control_.get())) {
        own_ = true;
        box_ = own->box();
    } else {
        box_ = dynamic_cast<ui::RichTextBox*>(control_.get());
    }
    if (!box_) return;
    // The starting state is taken before the handlers are connected, so the first change already
    // has something to go back to.
    last_ = {box_->Text(), box_->SelStart()};
    changeToken_ = box_->OnChange.connect([this] { Changed(); });
    keyToken_ = box_->OnKeyUp.connect([onKeyUp](std::int16_t& code, std::int16_t shift) {
        if (onKeyUp) onKeyUp(code, shift);
    });
}

SourceBox::~SourceBox() {
    if (!box_) return;
    // The handler captures this object, and the shared control may outlive it.
    box_->OnChange.disconnect(changeToken_);
    box_->OnKeyUp.disconnect(keyToken_);
}

void SourceBox::Changed() {
    if (restoring_) return;
    // The event comes after the edit, so last_ still holds the old state: typing "b" after "a"
    // files "a" and leaves "ab" in last_. An event with equal text files nothing and keeps redo,
    // but still reaches onChange_.
    if (box_->Text() != last_.text) {
        undo_.push_back(last_);
        redo_.clear();
    }
    last_ = {box_->Text(), box_->SelStart()};
    if (onChange_) onChange_();
}

void SourceBox::Untracked(const std::function<void()>& step) {
    if (!box_) return;
    restoring_ = true;
    try {
        step();
    } catch (...) {
        // The flag must drop on this path too, or later edits would go unrecorded.
        restoring_ = false;
        throw;
    }
    restoring_ = false;
    last_ = {box_->Text(), box_->SelStart()};
}

void SourceBox::Restore(const Snapshot& s) {
    restoring_ = true;
    box_->Text(s.text);
    // Set after the text, because the position refers to the restored text.
    box_->SelStart(s.selStart);
    restoring_ = false;
    last_ = {box_->Text(), box_->SelStart()};
}

std::int32_t SourceBox::hWnd() const { return box_ ? box_->hWnd() : 0; }
std::string SourceBox::Text() const { return box_ ? box_->Text() : std::string(); }
void SourceBox::Text(const std::string& text) {
    if (box_) box_->Text(text);
}
long SourceBox::SelStart() const { return box_ ? box_->SelStart() : 0; }
void SourceBox::SelStart(long v) {
    if (box_) box_->SelStart(v);
}
long SourceBox::SelLength() const { return box_ ? box_->SelLength() : 0; }
void SourceBox::SelLength(long v) {
    if (box_) box_->SelLength(v);
}
std::string SourceBox::SelText() const { return box_ ? box_->SelText() : std::string(); }
void SourceBox::SelText(const std::string& text) {
    if (box_) box_->SelText(text);
}
long SourceBox::Find(const std::string& text, long start, int options) {
    return box_ ? box_->Find(text, start, -1, options) : -1;
}
long SourceBox::Length() const { return platform::vb::Len(Text()); }

bool SourceBox::Visible() const { return control_ && control_->Visible(); }
void SourceBox::Visible(bool on) {
    if (control_) control_->Visible(on);
}
void SourceBox::Top(int v) {
    if (control_) control_->Top(v);
}
void SourceBox::Left(int v) {
    if (control_) control_->Left(v);
}
void SourceBox::SetFocus() {
    // A control that is hidden, itself or through a parent, is not given the focus.
    if (control_ && control_->EffectivelyVisible()) control_->SetFocus();
}

void SourceBox::Copy() {
    if (box_ && box_->SelLength() > 0) platform::dom::Clipboard::instance().set({}, box_->SelText());
}

void SourceBox::Cut() {
    if (!box_ || box_->SelLength() == 0 || box_->Locked()) return;
    Copy();
    box_->SelText("");
}

void SourceBox::Paste() {
    if (!box_ || box_->Locked()) return;
    const auto& clip = platform::dom::Clipboard::instance();
    // The markup is pasted as source text when the clipboard holds no plain text.
    box_->SelText(clip.text().empty() ? clip.html() : clip.text());
}

void SourceBox::Undo() { Step(undo_, redo_); }

void SourceBox::Redo() { Step(redo_, undo_); }

void SourceBox::Step(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    if (!box_ || from.empty()) return;
    // With undo holding A, B and the box showing C, Undo puts C on redo, shows B and leaves A.
    to.push_back(last_);
    Snapshot s = from.back();
    from.pop_back();
    Restore(s);
    // Restore muted Changed, so the owner is told here.
    if (onChange_) onChange_();
}

void SourceBox::DeleteSelection() {
    if (!box_ || box_->Locked()) return;
    box_->SelText("");
    // Cleared after the removal, since its change event has just filed a snapshot.
    undo_.clear();
    redo_.clear();
}

}  // namespace scrivane
