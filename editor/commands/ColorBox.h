// ColorBox.h - CColorBox: a picture box as a colour field.
//
// The swatch shows the colour as its background; a click or the space key opens the common
// colour dialog. An optional validation control says whether a colour is assigned at all: a
// check box (assigned while its Value is the valid value) or a text box (assigned while it is not
// empty). Unassigned, the swatch shows button face with the unassigned picture, or, without one,
// the no-colour symbol (a circle crossed by a line). The stored colour survives an unassigned
// spell, so unticking and ticking the validation box brings the last colour back. Its text is the
// "#RRGGBB" code; a colour name is accepted too, and any other text gives black. Taking the focus
// makes the swatch flat, losing it 3-D again.
#pragma once

#include <cstdint>
#include <string>

#include "editor/commands/DialogField.h"
#include "platform/com/Variant.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/TextBox.h"

namespace platform::ui {
class ColorChooser;
}
namespace platform::win32 {
class Registry;
}

namespace scrivane {

class CColorBox : public IDialogField {
public:
    // Binds the swatch and the unassigned picture (may be missing); the stored colour is the
    // swatch's designed back colour; no validation control.
    void Init(platform::ui::PictureBox& swatch, platform::ui::PictureBox* unassignedPicture = nullptr);
    // A check box or a text box becomes the validation control; another control is kept but
    // never read or written; nothing unbinds it.
    void AssignValidationObject(platform::ui::Control* control, platform::com::Variant validValue);
    std::string Name() const override;
    // "" makes the field unassigned; any other text assigns the colour it names.
    void Text(const std::string& text) override;
    // The hex code of the colour while one is assigned, else "".
    std::string Text() const override;
    // Where a click asks for a colour: the desktop's colour dialog and the settings that keep the
    // custom colours. Without a chooser a click changes nothing.
    void ColorDialog(platform::ui::ColorChooser* chooser, platform::win32::Registry* settings) {
        chooser_ = chooser;
        settings_ = settings;
    }
    bool ColourShown() const { return shown_; }

private:
    void SetAssigned(bool assigned);
    bool IsAssigned() const;
    std::int32_t CurrentColor() const;
    void ShowColor(std::int32_t colour);
    void ShowUnassigned();
    void DrawNoColour();
    void Choose();

    platform::ui::PictureBox* m_PictBox = nullptr;
    platform::ui::PictureBox* unassigned_ = nullptr;
    bool shown_ = true;
    std::int32_t stored_ = 0;
    platform::ui::Control* validation_ = nullptr;
    platform::ui::CheckBox* m_CheckBox = nullptr;
    platform::ui::TextBox* m_TextBox = nullptr;
    platform::com::Variant valid_ = platform::com::Null;
    platform::ui::ColorChooser* chooser_ = nullptr;
    platform::win32::Registry* settings_ = nullptr;
    ControlEvents swatchEvents_, pictureEvents_, validationEvents_;
};

}  // namespace scrivane
