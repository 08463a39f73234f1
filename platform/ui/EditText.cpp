// EditText.cpp - an edit field's text, selection and typing.
#include "platform/ui/EditText.h"

#include <algorithm>

#include "platform/vb/Utf8.h"

namespace platform::ui {

namespace utf8 = vb::utf8;

// Edits a UTF-8 string through a selection counted in characters, which becomes byte offsets only
// where the string is cut. Typing and deleting settle what is selected, then hand over to
// replaceSelection. The setters clamp so that start plus length stays within the text.
long EditText::length() const { return static_cast<long>(utf8::length(text_)); }

bool EditText::setText(std::string text, long caret) {
    const bool changed = text != text_;
    text_ = std::move(text);
    // Clamps against the new text, so the assignment must come first.
    selStart_ = std::clamp(caret, 0L, length());
    selLength_ = 0;
    return changed;
}

void EditText::setSelStart(long start) {
    selStart_ = std::clamp(start, 0L, length());
    // Moving the start can shorten the selection: in 10 characters with 4 selected, start 8 leaves
    // 2.
    selLength_ = std::min(selLength_, length() - selStart_);
}

void EditText::setSelLength(long len) { selLength_ = std::clamp(len, 0L, length() - selStart_); }

std::string EditText::selText() const {
    std::size_t from = utf8::offsetOf(text_, selStart_);
    std::size_t to = utf8::offsetOf(text_, selStart_ + selLength_);
    return text_.substr(from, to - from);
}

bool EditText::replaceSelection(const std::string& with) {
    std::size_t from = utf8::offsetOf(text_, selStart_);
    std::size_t to = utf8::offsetOf(text_, selStart_ + selLength_);
    std::string next = text_.substr(0, from) + with + text_.substr(to);
    // The caret moves even when the text turns out equal, as when "a" replaces a selected "a";
    // type() then reports Selection.
    selStart_ += static_cast<long>(utf8::length(with));
    selLength_ = 0;
    if (next == text_) return false;
    text_ = std::move(next);
    return true;
}

EditText::Edit EditText::type(char32_t c, bool multiLine, long maxLength) {
    auto result = [](bool changed) { return changed ? Edit::Text : Edit::Selection; };
    if (c == 8) {
        if (selLength_ == 0) {
            if (selStart_ == 0) return Edit::Nothing;
            // Selects the character before the caret, so one removal path serves both cases.
            --selStart_;
            selLength_ = 1;
        }
        return result(replaceSelection(""));
    }
    std::string insert;
    if (c == 13) {
        if (!multiLine) return Edit::Nothing;
        insert = "\r\n";
    } else if (c < 32 || c == 127) {
        return Edit::Nothing;  // other control characters (and the Delete key's DEL) type nothing
    } else {
        insert = utf8::encode(c);
    }
    const long added = static_cast<long>(utf8::length(insert));
    // Selected characters free their room: at 10 of 10 with 2 selected, a line break (2) still
    // fits.
    if (maxLength > 0 && length() - selLength_ + added > maxLength) return Edit::Nothing;
    return result(replaceSelection(insert));
}

EditText::Edit EditText::deleteKey() {
    if (selLength_ == 0) {
        if (selStart_ >= length()) return Edit::Nothing;
        selLength_ = 1;
    }
    return replaceSelection("") ? Edit::Text : Edit::Selection;
}

}  // namespace platform::ui
