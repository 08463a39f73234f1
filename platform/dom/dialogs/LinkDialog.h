// LinkDialog.h - a link's type (its scheme), address and target frame.
#pragma once

#include "platform/dom/EditingPrompts.h"
#include "platform/dom/dialogs/PromptDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace platform::dom::dialogs {

class LinkDialog : public PromptDialog {
public:
    explicit LinkDialog(platform::ui::MessageLoop& loop);

    void Fill(const LinkPrompt& link);
    LinkPrompt Read() const;

    platform::ui::ComboBox& cboType;
    platform::ui::TextBox& txtURL;
    platform::ui::ComboBox& cboTarget;

private:
    void typeChosen();
};

}  // namespace platform::dom::dialogs
