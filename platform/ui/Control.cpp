// Control.cpp - shared properties, focus and the routing of user input to a control.
#include "platform/ui/Control.h"

#include "platform/com/ComError.h"
#include "platform/ui/Form.h"
#include "platform/vb/Utf8.h"

namespace platform::ui {

// Holds the state controls share and routes user input through it. Setters store a value and raise
// Changed for views, several of them only when the value differs. The User... actions first ask
// whether input can reach the control, then raise the event; keys pass the form's preview first
// and may be cancelled on the way. Focus and stacking order are kept in the form, so those methods
// work through form_.
Control::Control(ControlKind kind, std::string name, int index) : kind_(kind), name_(std::move(name)), index_(index) {}

Control::~Control() { destroyed(); }

void Control::destroyed() {
    if (destroyed_) return;
    // Set before raising, so a handler that leads back here cannot raise the event twice.
    destroyed_ = true;
    OnDestroy.raise();
}

bool Control::HasCaption() const {
    switch (kind_) {
        case ControlKind::Form:
        case ControlKind::Label:
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::Frame:
        case ControlKind::Generic: return true;
        default: return false;
    }
}

void Control::Caption(std::string caption) {
    if (!HasCaption() || caption == caption_) return;
    caption_ = std::move(caption);
    changed(Prop::Caption);
}

void Control::Font(std::shared_ptr<platform::ui::Font> font) {
    // No comparison here: the same Font object may be set again after its contents changed, and
    // views still need the event.
    font_ = std::move(font);
    changed(Prop::Font);
}

void Control::Enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    changed(Prop::Enabled);
}

void Control::Visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    changed(Prop::Visible);
}

bool Control::EffectivelyEnabled() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_) return false;
    // A control placed directly on the form has a null container_, so the loop never meets the
    // form and its flag is tested here.
    return !form_ || form_ == this || form_->enabled_;
}

bool Control::EffectivelyVisible() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->visible_) return false;
    // Unlike the enabled test, this one does not consult the form's own flag.
    return true;
}

void Control::Move(int left, int top, int width, int height) {
    // Left, Top, Width and Height also come through here, so setting an unchanged value raises
    // nothing.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed(Prop::Geometry);
}

void Control::ToolTipText(std::string text) {
    toolTip_ = std::move(text);
    changed(Prop::Style);
}

void Control::ForeColor(std::int32_t c) {
    foreColor_ = c;
    changed(Prop::Colors);
}

void Control::BackColor(std::int32_t c) {
    backColor_ = c;
    changed(Prop::Colors);
}

bool Control::CanFocus() const {
    switch (kind_) {
        case ControlKind::TextBox:
        case ControlKind::CommandButton:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::ListBox:
        case ControlKind::ComboBox:
        case ControlKind::PictureBox:
        case ControlKind::TabStrip:
        case ControlKind::ListView:
        case ControlKind::UserControl:
        case ControlKind::Generic: return Interactive();
        default: return false;
    }
}

bool Control::HasFocus() const { return form_ && form_->active_ == this; }

void Control::SetFocus() {
    // Outside a form this returns before the focus test, so even a control that cannot take the
    // focus raises no error there.
    if (!form_) return;
    if (!CanFocus()) com::raise(com::err::InvalidProcedureCall);
    form_->focus(this);
}

void Control::ZOrder(int position) {
    if (!form_) return;
    // One counter serves both directions, so the latest call wins. With the counter at 4, bringing
    // to front gives rank 5, and sending to back next gives -6. Any nonzero position means the
    // back.
    zRank_ = position == 0 ? ++form_->topRank_ : -(++form_->topRank_);
    changed(Prop::ZOrder);
}

bool Control::UserClick() {
    if (!Interactive()) return false;
    userClicked();
    return true;
}

bool Control::UserDblClick() {
    if (!Interactive()) return false;
    OnDblClick.raise();
    return true;
}

bool Control::UserFocus() {
    if (!CanFocus()) return false;
    // Outside a form the action still answers true, though no focus moves.
    if (form_) form_->focus(this);
    return true;
}

bool Control::UserKeyDown(std::int16_t keyCode, std::int16_t shiftState) {
    if (!Interactive()) return false;
    if (form_ && form_ != this && form_->keyPreview_) form_->OnKeyDown.raise(keyCode, shiftState);
    // The handlers share this keyCode by reference, so a form that sets it to 0 keeps the key from
    // the control. The answer stays true because the input was accepted.
    if (keyCode == 0) return true;
    OnKeyDown.raise(keyCode, shiftState);
    // Tested again because OnKeyDown may have cleared the key. keyDown() gets a copy, so it cannot
    // stop the form's buttonKey() below.
    if (keyCode != 0) keyDown(keyCode, shiftState);
    if (keyCode != 0 && form_ && form_ != this) form_->buttonKey(*this, keyCode);
    return true;
}

bool Control::UserKeyPress(std::int16_t keyAscii) {
    if (!Interactive()) return false;
    if (form_ && form_ != this && form_->keyPreview_) form_->OnKeyPress.raise(keyAscii);
    if (keyAscii == 0) return true;
    OnKeyPress.raise(keyAscii);
    // keyPressed() sees the character as the handlers left it, so a replaced key is the one acted
    // on.
    if (keyAscii != 0) keyPressed(keyAscii);
    return true;
}

bool Control::UserKeyUp(std::int16_t keyCode, std::int16_t shiftState) {
    if (!Interactive()) return false;
    if (form_ && form_ != this && form_->keyPreview_) form_->OnKeyUp.raise(keyCode, shiftState);
    if (keyCode == 0) return true;
    OnKeyUp.raise(keyCode, shiftState);
    return true;
}

bool Control::UserType(std::string_view text) {
    if (!Interactive()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = vb::utf8::next(text, pos);
        // One 16-bit argument cannot hold more: U+1F600 becomes U+FFFD, which arrives as -3.
        // UserKeyPress() tests for input on each character, so if a handler disables the control
        // the rest is dropped, yet the answer is still true.
        if (c > 0xFFFF) c = 0xFFFD;
        // KeyAscii is a signed 16-bit value: characters above 0x7FFF travel as their bit pattern.
        UserKeyPress(static_cast<std::int16_t>(static_cast<std::uint16_t>(c)));
    }
    return true;
}

bool Control::UserMouseDown(std::int16_t button, std::int16_t shiftState, float x, float y) {
    if (!Interactive()) return false;
    OnMouseDown.raise(button, shiftState, x, y);
    return true;
}

bool Control::UserMouseMove(std::int16_t button, std::int16_t shiftState, float x, float y) {
    if (!Interactive()) return false;
    OnMouseMove.raise(button, shiftState, x, y);
    return true;
}

bool Control::UserMouseUp(std::int16_t button, std::int16_t shiftState, float x, float y) {
    if (!Interactive()) return false;
    OnMouseUp.raise(button, shiftState, x, y);
    return true;
}

}  // namespace platform::ui
