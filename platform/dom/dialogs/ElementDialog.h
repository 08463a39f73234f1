// ElementDialog.h - the properties of a selected object other than a picture (a table, a line, a
// form field): its attributes listed as name=value, each set or removed by name.
#pragma once

#include "platform/dom/EditingPrompts.h"
#include "platform/dom/dialogs/PromptDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace platform::dom::dialogs {

class ElementDialog : public PromptDialog {
public:
    explicit ElementDialog(platform::ui::MessageLoop& loop);

    void Fill(const ElementPrompt& element);
    ElementPrompt Read() const { return element_; }

    platform::ui::Label& lblElement;
    platform::ui::ListBox& lstAttributes;
    platform::ui::TextBox& txtName;
    platform::ui::TextBox& txtValue;
    platform::ui::CommandButton& cmdSet;
    platform::ui::CommandButton& cmdRemove;

private:
    void list();
    void chosen();
    void set();
    void remove();
    ElementPrompt element_;
};

}  // namespace platform::dom::dialogs
