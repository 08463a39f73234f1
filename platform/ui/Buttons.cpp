// Buttons.cpp - check box values and the groups of option buttons.
#include "platform/ui/Buttons.h"

#include "platform/com/ComError.h"
#include "platform/ui/Form.h"

namespace platform::ui {

// Applies new values to check boxes and option buttons, calling changed before OnClick is raised
// and doing nothing when the value is already held.
void CheckBox::Value(int v) {
    if (v < check::Unchecked || v > check::Grayed) throw com::ComError(380, Name(), "Invalid property value");
    if (v == value_) return;
    value_ = v;
    changed(Prop::Value);
    OnClick.raise();
}

void OptionButton::set(bool on) {
    if (value_ == on) return;
    value_ = on;
    changed(Prop::Value);
}

void OptionButton::Value(bool on) {
    if (!on) {
        set(false);
        return;
    }
    if (value_) return;
    if (Form* form = Parent()) {
        // The others are cleared before this button is set, so two are not selected at once.
        // Without a parent form nothing is cleared.
        for (Control* sibling : form->Children(Container())) {
            if (sibling == this || sibling->Kind() != ControlKind::OptionButton) continue;
            static_cast<OptionButton*>(sibling)->set(false);
        }
    }
    set(true);
    OnClick.raise();
}

}  // namespace platform::ui
