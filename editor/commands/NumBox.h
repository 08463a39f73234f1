// NumBox.h - CNumBox: binds a dialog's text box that must hold a number between two limits.
//
// On every change of a non-empty text the text becomes the absolute value of its leading number,
// raised to the lower limit or lowered to the upper one, written in general number form and
// followed by "%" when the text ended with "%"; the rule settles after one pass (writing the
// same text raises no further change). When the box gets the focus its whole text is selected.
// The object holds the text box until it is released or bound again; the dialog owns the box.
#pragma once

#include <string>

#include "platform/com/EventSource.h"

namespace platform::ui {
class TextBox;
}

namespace scrivane {

class CNumBox {
public:
    CNumBox() = default;
    ~CNumBox();
    CNumBox(const CNumBox&) = delete;
    CNumBox& operator=(const CNumBox&) = delete;

    // The text box's name; "" while unbound.
    std::string Name() const;
    // Setting runs the change rule at once, so a value outside the limits reads back clamped.
    void Text(const std::string& text);
    std::string Text() const;
    // Binds the box with the limits 0 and the largest single value; a maximum (above 0) becomes
    // the upper limit and sets the box's maximum length to the length of the limit written out.
    void Init(platform::ui::TextBox& textBox, float maximum = 0);
    void SetLimits(float minimum, float maximum);
    void Release();

    // The rule applied to one text (what a change of the box does to it).
    std::string Normalized(const std::string& text) const;

private:
    void Changed();
    void Focused();

    platform::ui::TextBox* box_ = nullptr;
    float lower_ = 0;
    float upper_ = 3.402823E+38f;
    bool applying_ = false;
    platform::com::EventSource<>::Token changeToken_ = 0, focusToken_ = 0, destroyToken_ = 0;
};

}  // namespace scrivane
