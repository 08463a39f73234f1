// NumBox.cpp - the number rule of CNumBox.
#include "editor/commands/NumBox.h"

#include <cmath>
#include <cstdio>

#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

std::string CNumBox::SingleText(float value) {
    // Seven significant digits, with an exponent where the digits do not reach, as a single is
    // written in general form.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    return buf;
}

std::string CNumBox::Name() const { return m_TextBox ? m_TextBox->Name() : std::string(); }

std::string CNumBox::Text() const { return m_TextBox ? m_TextBox->Text() : std::string(); }

void CNumBox::Text(const std::string& text) {
    if (!m_TextBox) return;
    m_TextBox->Text(text);
    // The box raises no change for a text it already holds: the rule still applies.
    Changed();
}

void CNumBox::Init(platform::ui::TextBox& textBox, std::optional<double> maximum) {
    Release();
    m_TextBox = &textBox;
    events_.Watch(textBox, [this] { m_TextBox = nullptr; });
    events_.Connect(textBox.OnChange, [this] { Changed(); });
    events_.Connect(textBox.OnGotFocus, [this] {
        if (!m_TextBox) return;
        m_TextBox->SelStart(0);
        m_TextBox->SelLength(platform::vb::Len(m_TextBox->Text()));
    });
    lower_ = 0;
    upper_ = kLargest;
    if (maximum) {
        upper_ = static_cast<float>(*maximum);
        FitMaxLength();
    }
}

void CNumBox::SetLimits(float minimum, float maximum) {
    lower_ = minimum;
    upper_ = maximum;
    FitMaxLength();
}

void CNumBox::FitMaxLength() {
    if (m_TextBox) m_TextBox->MaxLength(platform::vb::Len(SingleText(upper_)));
}

void CNumBox::Release() {
    events_.Release();
    m_TextBox = nullptr;
}

void CNumBox::Changed() {
    if (!m_TextBox || m_TextBox->Text().empty()) return;
    const std::string t = platform::vb::Trim(m_TextBox->Text());
    double n = 0;
    try {
        n = std::fabs(platform::vb::Val(t));
    } catch (const std::exception&) {
        n = upper_;  // a number beyond any range
    }
    if (n > upper_) n = upper_;
    if (std::isnan(n) || n < lower_) n = lower_;
    std::string text = SingleText(static_cast<float>(n));
    if (!t.empty() && t.back() == '%') text += "%";
    // Writing the text raises one more change, which finds the text as it is; a text that is
    // already right is left alone, so the caret stays where the user typed.
    if (text == m_TextBox->Text()) return;
    m_TextBox->Text(text);
    m_TextBox->SelStart(platform::vb::Len(text));
}

}  // namespace scrivane
