// FontDialog.h - the font of the selected text: face, size (the FONT sizes 1 to 7), colour,
// bold, italic, underline and strikethrough, with a sample drawn in the choice.
//
// Fill and Read carry a FontPrompt in and out; an empty face, "(not set)" size or empty colour
// leaves that part of the text as it is. Other... asks the common colour dialog when one is given.
#pragma once

#include <memory>

#include "platform/dom/EditingPrompts.h"
#include "platform/dom/dialogs/PromptDialog.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/ListControls.h"

namespace platform::dom::dialogs {

class FontDialog : public PromptDialog {
public:
    explicit FontDialog(platform::ui::MessageLoop& loop, std::shared_ptr<platform::ui::ColorChooser> colors = nullptr);

    void Fill(const FontPrompt& font);
    FontPrompt Read() const;

    platform::ui::ComboBox& cboFace;
    platform::ui::ComboBox& cboSize;
    platform::ui::ComboBox& cboColor;
    platform::ui::CommandButton& cmdColor;
    platform::ui::CheckBox& chkBold;
    platform::ui::CheckBox& chkItalic;
    platform::ui::CheckBox& chkUnderline;
    platform::ui::CheckBox& chkStrike;
    platform::ui::Label& lblSample;

private:
    void showSample();
    void pickColor();
    std::shared_ptr<platform::ui::ColorChooser> colors_;
};

}  // namespace platform::dom::dialogs
