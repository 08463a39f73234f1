// ColorBox.cpp - the swatch's two faces, the validation control and the colour dialog.
#include "editor/commands/ColorBox.h"

#include <exception>

#include "editor/commands/ColorLib.h"
#include "editor/control/StepRunner.h"
#include "platform/vb/Compare.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

namespace ui = platform::ui;
using platform::com::Variant;
using steps::Try;

// Ties the swatch's events to this field and takes its present back colour as the stored one. The
// handlers capture this object, and the pointers to controls are borrowed: each watch callback
// sets its pointer to null, which the later calls test for.
void CColorBox::Init(ui::PictureBox& swatch, ui::PictureBox* unassignedPicture) {
    m_PictBox = &swatch;
    unassigned_ = unassignedPicture;
    swatchEvents_.Watch(swatch, [this] { m_PictBox = nullptr; });
    swatchEvents_.Connect(swatch.OnClick, [this] { Choose(); });
    swatchEvents_.Connect(swatch.OnKeyPress, [this](std::int16_t& key) {
        if (key == 32) Choose();
    });
    // The back colour is read before and written back after: a change of the border must not
    // lose it.
    auto appearance = [this](int value) {
        // The handlers hold a copy of this lambda, so the swatch is looked up anew at each focus
        // change.
        if (!m_PictBox) return;
        const std::int32_t back = m_PictBox->BackColor();
        m_PictBox->Appearance(value);
        m_PictBox->BackColor(back);
    };
    swatchEvents_.Connect(swatch.OnGotFocus, [appearance] { appearance(0); });
    swatchEvents_.Connect(swatch.OnLostFocus, [appearance] { appearance(1); });
    if (unassignedPicture) pictureEvents_.Watch(*unassignedPicture, [this] { unassigned_ = nullptr; });
    else pictureEvents_.Release();
    // Must come before the next line: CurrentColor reads the swatch only while shown_ is true, and
    // would otherwise return the old stored_.
    shown_ = true;
    stored_ = CurrentColor();
    AssignValidationObject(nullptr, platform::com::Null);
}

void CColorBox::AssignValidationObject(ui::Control* control, Variant validValue) {
    // The former control's handlers go first, so that it can no longer repaint the swatch against
    // the new valid value.
    validationEvents_.Release();
    m_CheckBox = nullptr;
    m_TextBox = nullptr;
    validation_ = control;
    valid_ = std::move(validValue);
    if (!control) return;
    validationEvents_.Watch(*control, [this] {
        validation_ = nullptr;
        m_CheckBox = nullptr;
        m_TextBox = nullptr;
    });
    // At most one of the two typed pointers is set. With neither, IsAssigned answers true and
    // SetAssigned does nothing.
    if (auto* check = dynamic_cast<ui::CheckBox*>(control)) {
        m_CheckBox = check;
        validationEvents_.Connect(check->OnClick, [this] {
            if (!m_CheckBox) return;
            // With a valid value of 1, a click to 0 shows the unassigned face and a click back to
            // 1 brings stored_ back.
            if (platform::vb::valuesEqual(Variant(m_CheckBox->Value()), valid_)) ShowColor(stored_);
            else ShowUnassigned();
        });
    } else if (auto* text = dynamic_cast<ui::TextBox*>(control)) {
        m_TextBox = text;
        validationEvents_.Connect(text->OnChange, [this] {
            if (!m_TextBox) return;
            if (m_TextBox->Text().empty()) ShowUnassigned();
            else ShowColor(stored_);
        });
    }
}

std::string CColorBox::Name() const { return m_PictBox ? m_PictBox->Name() : std::string(); }

void CColorBox::Text(const std::string& text) {
    if (text.empty()) {
        SetAssigned(false);
        ShowUnassigned();
        return;
    }
    // If changing the control raises its event, the handler paints the old stored_ colour; the
    // ShowColor that follows replaces it with the new one.
    SetAssigned(true);
    ShowColor(modColorLib::HexCodeToOleColor(modColorLib::ColorNameToHexCode(text)));
}

std::string CColorBox::Text() const { return IsAssigned() ? modColorLib::OleColorToHexCode(CurrentColor()) : std::string(); }

void CColorBox::SetAssigned(bool assigned) {
    Try([&] {
        if (m_CheckBox) {
            // To unassign, the box gets a value other than the valid one: 0 when the valid value
            // is 1, and 1 otherwise.
            if (assigned) m_CheckBox->Value(platform::vb::CInt(valid_));
            else m_CheckBox->Value(platform::vb::valuesEqual(valid_, Variant(std::int32_t{1})) ? 0 : 1);
        } else if (m_TextBox) {
            // Text already in the box counts as assigned and is kept; the valid value is filled in
            // only when the box is empty.
            if (!assigned) m_TextBox->Text("");
            else if (m_TextBox->Text().empty()) m_TextBox->Text(platform::vb::TextOf(valid_));
        }
    });
}

bool CColorBox::IsAssigned() const {
    if (m_CheckBox) return platform::vb::valuesEqual(Variant(m_CheckBox->Value()), valid_);
    if (m_TextBox) return !m_TextBox->Text().empty();
    return true;
}

// While unassigned, the swatch's back colour is button face and not the field's colour, so stored_
// answers instead.
std::int32_t CColorBox::CurrentColor() const { return shown_ && m_PictBox ? m_PictBox->BackColor() : stored_; }

void CColorBox::ShowColor(std::int32_t colour) {
    stored_ = colour;
    if (!m_PictBox) return;
    if (unassigned_) m_PictBox->Picture(nullptr);
    else m_PictBox->Cls();
    m_PictBox->BackColor(colour);
    shown_ = true;
}

void CColorBox::ShowUnassigned() {
    // stored_ is left as it is, which lets a later ShowColor(stored_) restore the last colour.
    shown_ = false;
    if (!m_PictBox) return;
    m_PictBox->BackColor(ui::color::ButtonFace);
    if (unassigned_) {
        m_PictBox->Picture(unassigned_->Picture());
    } else {
        m_PictBox->Cls();
        DrawNoColour();
    }
}

// Needs a swatch, which ShowUnassigned has checked. For a scale of 40 by 40 the circle has radius
// 8 around (20, 20) and the line runs from (29, 11) to (11, 29), so it sticks out of the circle at
// both ends.
void CColorBox::DrawNoColour() {
    const float h = m_PictBox->ScaleHeight();
    const float cx = m_PictBox->ScaleWidth() / 2, cy = h / 2, d = 0.225f * h;
    m_PictBox->Circle(cx, cy, 0.2f * h);
    m_PictBox->Line(cx + d, cy - d, cx - d, cy + d);
    m_PictBox->PSet(cx - d, cy + d);
}

void CColorBox::Choose() {
    std::int32_t colour = CurrentColor();
    // Stays false unless the dialog reports a choice, so a cancelled dialog leaves both the colour
    // and the validation control alone.
    bool chosen = false;
    Try([&] { chosen = modColorLib::ChooseColorDialog(colour, chooser_, settings_); });
    if (!chosen) return;
    SetAssigned(true);
    ShowColor(colour);
}

}  // namespace scrivane
