// DialogField.cpp - the rule of the boxes that hold a name.
#include "editor/commands/DialogField.h"

#include "editor/foundation/StringFunctions.h"

namespace scrivane {

std::string KeepIdentifier(platform::ui::TextBox& box) {
    const std::string name = modStringFunctions::ToIdentifier(box.Text());
    if (name != box.Text()) {
        const long caret = box.SelStart();
        // Setting the text raises one more change, which finds a name.
        box.Text(name);
        box.SelStart(caret);
    }
    return name;
}

}  // namespace scrivane
