// NumBox.cpp - the numeric text box rule.
#include "editor/commands/NumBox.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/TextBox.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

// A single written the runtime's general way: whole numbers as their digits, others with up to
// seven significant digits ("12.5", "3.402823E+38").
std::string singleText(float value) {
    if (value == 0) return "0";
    if (std::fabs(value) < 1e7f && std::trunc(value) == value) return std::to_string(static_cast<long long>(value));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    return buf;
}

}  // namespace

CNumBox::~CNumBox() { Release(); }

std::string CNumBox::Name() const { return box_ ? box_->Name() : std::string(); }

std::string CNumBox::Text() const { return box_ ? box_->Text() : std::string(); }

void CNumBox::Text(const std::string& text) {
    if (!box_) return;
    box_->Text(text);
    Changed();  // settles even when the box held this text already
}

void CNumBox::Init(platform::ui::TextBox& textBox, float maximum) {
    Release();
    box_ = &textBox;
    changeToken_ = box_->OnChange.connect([this] { Changed(); });
    focusToken_ = box_->OnGotFocus.connect([this] { Focused(); });
    destroyToken_ = box_->OnDestroy.connect([this] { box_ = nullptr; });
    lower_ = 0;
    upper_ = 3.402823E+38f;
    if (maximum > 0) SetLimits(0, maximum);
}

void CNumBox::SetLimits(float minimum, float maximum) {
    lower_ = minimum;
    upper_ = maximum;
    if (box_) box_->MaxLength(static_cast<long>(singleText(upper_).size()));
}

void CNumBox::Release() {
    if (!box_) return;
    box_->OnChange.disconnect(changeToken_);
    box_->OnGotFocus.disconnect(focusToken_);
    box_->OnDestroy.disconnect(destroyToken_);
    box_ = nullptr;
}

std::string CNumBox::Normalized(const std::string& text) const {
    if (text.empty()) return text;
    const std::string t = vb::Trim(text);
    float n = std::fabs(static_cast<float>(vb::Val(t)));
    if (n < lower_) n = lower_;
    if (n > upper_) n = upper_;
    std::string out = singleText(n);
    if (!t.empty() && t.back() == '%') out += "%";
    return out;
}

void CNumBox::Changed() {
    if (!box_ || applying_) return;
    const std::string normal = Normalized(box_->Text());
    if (normal == box_->Text()) return;
    applying_ = true;
    const long caret = static_cast<long>(vb::Len(normal));
    box_->Text(normal);
    box_->SelStart(caret);  // the caret stays at the end while the user types
    applying_ = false;
}

void CNumBox::Focused() {
    if (!box_) return;
    box_->SelStart(0);
    box_->SelLength(static_cast<long>(vb::Len(box_->Text())));
}

}  // namespace scrivane
