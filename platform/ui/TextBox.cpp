// TextBox.cpp - typing, selection and the limits of a text box.
#include "platform/ui/TextBox.h"

#include <algorithm>

#include "platform/vb/Utf8.h"

namespace platform::ui {

namespace utf8 = vb::utf8;

long TextBox::length() const { return static_cast<long>(utf8::length(text_)); }

void TextBox::Text(std::string text) {
    selStart_ = 0;
    selLength_ = 0;
    if (text == text_) return;
    text_ = std::move(text);
    changed(Prop::Text);
    OnChange.raise();
}

std::string TextBox::DisplayText() const {
    if (passwordChar_.empty()) return text_;
    std::string shown;
    for (long i = 0, n = length(); i < n; ++i) shown += passwordChar_;
    return shown;
}

void TextBox::SelStart(long start) {
    selStart_ = std::clamp(start, 0L, length());
    selLength_ = std::min(selLength_, length() - selStart_);
    changed(Prop::Selection);
}

void TextBox::SelLength(long len) {
    selLength_ = std::clamp(len, 0L, length() - selStart_);
    changed(Prop::Selection);
}

std::string TextBox::SelText() const {
    std::size_t from = utf8::offsetOf(text_, selStart_);
    std::size_t to = utf8::offsetOf(text_, selStart_ + selLength_);
    return text_.substr(from, to - from);
}

void TextBox::replaceSelection(const std::string& with) {
    std::size_t from = utf8::offsetOf(text_, selStart_);
    std::size_t to = utf8::offsetOf(text_, selStart_ + selLength_);
    std::string next = text_.substr(0, from) + with + text_.substr(to);
    selStart_ += static_cast<long>(utf8::length(with));
    selLength_ = 0;
    if (next == text_) {
        changed(Prop::Selection);
        return;
    }
    text_ = std::move(next);
    changed(Prop::Text);
    OnChange.raise();
}

void TextBox::SelText(const std::string& text) { replaceSelection(text); }

void TextBox::keyDown(std::int16_t keyCode, std::int16_t) {
    if (keyCode != key::Delete || locked_) return;
    if (selLength_ == 0) {
        if (selStart_ >= length()) return;
        selLength_ = 1;
    }
    replaceSelection("");
}

void TextBox::keyPressed(std::int16_t keyAscii) {
    if (locked_) return;
    const char32_t c = static_cast<std::uint16_t>(keyAscii);
    if (c == key::Back) {
        if (selLength_ == 0) {
            if (selStart_ == 0) return;
            --selStart_;
            selLength_ = 1;
        }
        replaceSelection("");
        return;
    }
    std::string insert;
    if (c == key::Return) {
        if (!multiLine_) return;
        insert = "\r\n";
    } else if (c < 32 || c == 127) {
        return;  // other control characters (and the Delete key's DEL) type nothing
    } else {
        insert = utf8::encode(c);
    }
    const long added = static_cast<long>(utf8::length(insert));
    if (maxLength_ > 0 && length() - selLength_ + added > maxLength_) return;
    replaceSelection(insert);
}

}  // namespace platform::ui
