// Form.cpp - a form's controls, its life from Load to Unload, modal showing and the focus.
#include "platform/ui/Form.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

Form::Form() : Control(ControlKind::Form) {
    Control::Visible(false);
    Control::Move(0, 0, 4800, 3600);
}

Form::Form(MessageLoop& loop) : Form() { loop_ = &loop; }

Form::Form(MessageLoop* loop) : Form() { loop_ = loop; }

Form::~Form() {
    // Timers must not tick into a form that is gone, nor views show it.
    if (loaded_) {
        loaded_ = false;
        loadedChanged();
    }
    OnTerminate.raise();
    // Controls first, then the form, as windows go: children before their parent.
    // A control that ends itself on its window's destruction may take others off the form meanwhile.
    const auto controls = controls_;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) (*it)->destroyed();
    destroyed();
}

void Form::adopt(std::shared_ptr<Control> control, Control* container) {
    VERIFY(control != nullptr);
    VERIFY(Find(control->Name(), control->Index()) == nullptr);
    control->form_ = this;
    control->container_ = container;
    controls_.push_back(control);
    if (loaded_) control->formLoaded(true);
    OnControlAdded.raise(*control);
}

void Form::Remove(Control& control) {
    for (Control* child : Children(&control)) Remove(*child);
    OnControlRemoved.raise(control);
    control.destroyed();
    if (active_ == &control) active_ = nullptr;
    control.formLoaded(false);
    std::erase_if(controls_, [&](const std::shared_ptr<Control>& c) { return c.get() == &control; });
}

Control* Form::Find(std::string_view name, int index) const {
    for (const auto& c : controls_)
        if (c->Name() == name && c->Index() == index) return c.get();
    return nullptr;
}

std::vector<Control*> Form::ControlArray(std::string_view name) const {
    std::vector<Control*> members;
    for (const auto& c : controls_)
        if (c->Name() == name && c->Index() >= 0) members.push_back(c.get());
    std::sort(members.begin(), members.end(), [](Control* a, Control* b) { return a->Index() < b->Index(); });
    return members;
}

std::vector<Control*> Form::Children(const Control* container) const {
    std::vector<Control*> children;
    for (const auto& c : controls_)
        if (c->Container() == container) children.push_back(c.get());
    return children;
}

void Form::loadedChanged() {
    auto snapshot = controls_;
    for (auto& c : snapshot) c->formLoaded(loaded_);
}

void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    loadedChanged();
    OnLoad.raise();
}

void Form::Show(Modality modality) {
    if (modality == Modality::Modal && loaded_ && Visible())
        throw com::ComError(400, "Form", "Form already displayed; can't show modally");
    Load();
    if (!loaded_) return;  // the Load handler unloaded it
    const bool wasShown = Visible();
    modal_ = modality == Modality::Modal;
    Control::Visible(true);
    if (loop_ && !wasShown) loop_->FormShown(*this, modal_);
    OnActivate.raise();
    if (!modal_) return;
    VERIFY(loop_ != nullptr);
    loop_->RunUntil([this] { return !Visible() || !loaded_; });
    modal_ = false;
}

void Form::Hide() {
    if (!Visible()) return;
    Control::Visible(false);
    if (loop_) loop_->FormHidden(*this);
}

void Form::Visible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

bool Form::Unload(std::int16_t mode) {
    if (!loaded_) return true;
    std::int16_t cancel = 0;
    OnQueryUnload.raise(cancel, mode);
    if (cancel != 0) return false;
    OnUnload.raise(cancel);
    if (cancel != 0) return false;
    Hide();
    if (active_) active_ = nullptr;
    loaded_ = false;
    loadedChanged();
    return true;
}

void Form::BorderStyle(FormBorder b) {
    border_ = b;
    changed(Prop::Style);
}

void Form::Move(int left, int top, int width, int height) {
    const bool resized = width != Width() || height != Height();
    Control::Move(left, top, width, height);
    if (resized) OnResize.raise();
}

namespace {
// The hosted control that holds `c` (or is `c`); null when none does.
UserControl* hostOf(Control* c) {
    for (; c; c = c->Container())
        if (c->Kind() == ControlKind::UserControl) return static_cast<UserControl*>(c);
    return nullptr;
}
}  // namespace

std::vector<Control*> Form::TabOrder() const {
    std::vector<std::pair<int, Control*>> keyed;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control* c = controls_[i].get();
        keyed.emplace_back(c->TabIndex() >= 0 ? c->TabIndex() : static_cast<int>(i), c);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Control*> order;
    for (const auto& [key, c] : keyed) order.push_back(c);
    return order;
}

bool Form::UserTab(bool backwards) {
    std::vector<Control*> order = TabOrder();
    if (backwards) std::reverse(order.begin(), order.end());
    auto at = std::find(order.begin(), order.end(), active_);
    const std::size_t start = at == order.end() ? order.size() - 1 : static_cast<std::size_t>(at - order.begin());
    for (std::size_t step = 1; step <= order.size(); ++step) {
        Control* next = order[(start + step) % order.size()];
        if (next->CanFocus()) return next->UserFocus();
    }
    return false;
}

void Form::focus(Control* control) {
    if (active_ == control) return;
    // A hosted control asked for the focus while one of its own constituents has it keeps it
    // there, where its EnterFocus put it (the control itself shows nothing that takes keys), and
    // the view gives it that constituent again: the control may have been hidden meanwhile.
    if (control && control->Kind() == ControlKind::UserControl)
        for (Control* c = active_ ? active_->Container() : nullptr; c; c = c->Container())
            if (c == control) {
                active_->changed(Prop::Focus);
                return;
            }
    Control* old = active_;
    active_ = control;
    UserControl* left = hostOf(old);
    UserControl* entered = hostOf(control);
    if (left != entered) {
        if (left) left->ExitFocus();
        if (entered) entered->EnterFocus();
    }
    if (old) {
        old->OnLostFocus.raise();
        old->changed(Prop::Focus);
    }
    // A LostFocus handler may have moved the focus on already.
    if (active_ != control) return;
    control->OnGotFocus.raise();
    control->changed(Prop::Focus);
}

}  // namespace platform::ui

namespace platform::ui {

void Form::buttonKey(Control& from, std::int16_t keyCode) {
    if (keyCode != key::Return && keyCode != key::Escape) return;
    if (keyCode == key::Return) {
        if (from.Kind() == ControlKind::CommandButton) {
            from.UserClick();
            return;
        }
        if (from.Kind() == ControlKind::TextBox && static_cast<TextBox&>(from).MultiLine()) return;
    }
    auto snapshot = controls_;
    for (auto& c : snapshot) {
        if (c->Kind() != ControlKind::CommandButton) continue;
        auto& b = static_cast<CommandButton&>(*c);
        if (keyCode == key::Return ? b.Default() : b.Cancel()) {
            b.UserClick();
            return;
        }
    }
}

}  // namespace platform::ui
