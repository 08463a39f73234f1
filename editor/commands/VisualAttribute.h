// VisualAttribute.h - CVisualAttribute: one HTML attribute bound to one field of a dialog, with
// the indeterminate state of a field whose value differs across the selected elements.
//
// The field is a text box, a check box, a combo box (bound through an option box of its own that
// matches entries beginning with the text) or one of the field helpers. An attribute with an HTML
// value (width="50") lives in the field's text; a bare attribute (nowrap) in a check box: grayed
// for "no value", checked with the enabled value for "True". The attribute starts indeterminate
// and leaves that state when its field shows a value or the flag is cleared.
//
// Errors reach the caller: a valued attribute without a field raises 91, one bound to a control
// that has no text (a check box, a label) raises 438.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/commands/DialogField.h"
#include "editor/foundation/Attribute.h"
#include "platform/ui/Buttons.h"

namespace scrivane {

class CVisualAttribute {
public:
    // Binds a plain control (or nothing), keeps the enabled value, makes the attribute, marks it
    // indeterminate and puts the value into the field.
    void Init(platform::ui::Control* control, const std::string& name, const std::string& value, bool hasValue,
              std::int32_t enabledValue = 1);
    // The same over a field helper the dialog holds.
    void Init(IDialogField& field, const std::string& name, const std::string& value, bool hasValue,
              std::int32_t enabledValue = 1);

    void Value(const std::string& value);
    std::string Value() const;
    // True also empties the field (a check box turns grayed).
    void IsIndeterminate(bool on);
    // Clears the flag first when the field shows a value.
    bool IsIndeterminate();
    std::string Name() const { return attribute_.NodeName(); }
    // The attribute with the field's value written into it; always the same object.
    CAttribute& Attr();

private:
    void Bind(const std::string& name, const std::string& value, bool hasValue, std::int32_t enabledValue);
    IDialogField& TextField() const;

    CAttribute attribute_;
    platform::ui::Control* control_ = nullptr;       // a plain control bound as it is
    platform::ui::CheckBox* m_CheckBox = nullptr;
    IDialogField* field_ = nullptr;                  // what has a text
    std::unique_ptr<IDialogField> own_;              // a field made here for a plain control
    std::int32_t enabledValue_ = 1;
    bool indeterminate_ = true;
    ControlEvents events_;
};

}  // namespace scrivane
