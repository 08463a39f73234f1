// NumBox.h - CNumBox: a text box that holds a number between two limits.
//
// Every change of the box's text is brought into range at once: the leading number of the text
// (its absolute value; 0 when there is none) is clamped to the limits and written back in the
// general number form of a single-precision value (12, 12.5, 3.402823E+38), with a trailing "%"
// kept. An empty box stays empty, so "no value" can still be given. Taking the focus selects the
// whole text. The limits also set the box's MaxLength to the length of the upper limit's text.
#pragma once

#include <optional>
#include <string>

#include "editor/commands/DialogField.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class CNumBox : public IDialogField {
public:
    static constexpr float kLargest = 3.402823e38f;

    // The box's name and text; "" while no box is bound.
    std::string Name() const override;
    std::string Text() const override;
    // Runs the rule at once, so a value outside the limits reads back clamped.
    void Text(const std::string& text) override;

    // Binds the box with the limits 0 and the largest single; a maximum becomes the upper limit
    // (and sets MaxLength), else MaxLength stays as designed.
    void Init(platform::ui::TextBox& textBox, std::optional<double> maximum = std::nullopt);
    void SetLimits(float minimum, float maximum);
    float LowerLimit() const { return lower_; }
    float UpperLimit() const { return upper_; }

    // The general number form of a single-precision value.
    static std::string SingleText(float value);

private:
    void Release();
    void Changed();
    void FitMaxLength();

    platform::ui::TextBox* m_TextBox = nullptr;
    float lower_ = 0;
    float upper_ = kLargest;
    ControlEvents events_;
};

}  // namespace scrivane
