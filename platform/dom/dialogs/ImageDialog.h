// ImageDialog.h - a picture to insert, or the selected picture's properties: its location (with
// Browse... through the common file dialog when one is given), alternate text, alignment,
// border, spacing and size.
#pragma once

#include <memory>

#include "platform/dom/EditingPrompts.h"
#include "platform/dom/dialogs/PromptDialog.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace platform::dom::dialogs {

class ImageDialog : public PromptDialog {
public:
    explicit ImageDialog(platform::ui::MessageLoop& loop, std::shared_ptr<platform::ui::FileChooser> files = nullptr);

    void Fill(const ImagePrompt& image);
    // The answer; `editing` as filled.
    ImagePrompt Read() const;

    platform::ui::TextBox& txtSrc;
    platform::ui::CommandButton& cmdBrowse;
    platform::ui::TextBox& txtAlt;
    platform::ui::ComboBox& cboAlign;
    platform::ui::TextBox& txtBorder;
    platform::ui::TextBox& txtHSpace;
    platform::ui::TextBox& txtVSpace;
    platform::ui::TextBox& txtWidth;
    platform::ui::TextBox& txtHeight;
    platform::ui::CommonDialog& dlgFile;

private:
    void browse();
    bool editing_ = false;
};

}  // namespace platform::dom::dialogs
