// Buttons.h - command buttons, check boxes and option buttons.
//
// Click rules, as the forms rely on them:
//   - CommandButton: a user click raises OnClick; Value(true) in code does the same.
//   - CheckBox: a user click turns Unchecked or Grayed into Checked and Checked into Unchecked;
//     every change of Value, by the user or by code, raises OnClick.
//   - OptionButton: option buttons directly inside one container (a frame, a picture box or the
//     form) form one group; selecting one clears the others. A user click selects it; OnClick is
//     raised when it becomes selected, by the user or by code, not when it is already selected.
// A disabled or invisible button ignores user clicks (Control::UserClick).
#pragma once

#include "platform/ui/Control.h"

namespace platform::ui {

class CommandButton : public Control {
public:
    explicit CommandButton(std::string name = {}, int index = -1)
        : Control(ControlKind::CommandButton, std::move(name), index) {}

    // The button Enter presses (Default) or Escape presses (Cancel) anywhere on the form.
    bool Default() const { return default_; }
    void Default(bool on) { default_ = on; changed(Prop::Style); }
    bool Cancel() const { return cancel_; }
    void Cancel(bool on) { cancel_ = on; }
    // Value(true) clicks the button.
    void Value(bool on) {
        if (on) OnClick.raise();
    }

private:
    bool default_ = false;
    bool cancel_ = false;
};

namespace check {
inline constexpr int Unchecked = 0, Checked = 1, Grayed = 2;
}

class CheckBox : public Control {
public:
    explicit CheckBox(std::string name = {}, int index = -1) : Control(ControlKind::CheckBox, std::move(name), index) {}

    int Value() const { return value_; }
    // Raises 380 "Invalid property value" outside 0-2.
    void Value(int v);

protected:
    void userClicked() override { Value(value_ == check::Checked ? check::Unchecked : check::Checked); }

private:
    int value_ = check::Unchecked;
};

class OptionButton : public Control {
public:
    explicit OptionButton(std::string name = {}, int index = -1)
        : Control(ControlKind::OptionButton, std::move(name), index) {}

    bool Value() const { return value_; }
    void Value(bool on);

protected:
    void userClicked() override { Value(true); }

private:
    void set(bool on);
    bool value_ = false;
};

}  // namespace platform::ui
