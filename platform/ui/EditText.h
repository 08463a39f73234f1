// EditText.h - the text of an edit field with its selection, and what typing does to them: the
// part a text box and an editable combo box's field share.
//
// Positions (selStart, selLength) count characters from 0; values past the end are clamped to
// it. A character typed, or a text given, replaces the selection and the caret follows it;
// Backspace and Delete remove the selection or the character before / after the caret.
#pragma once

#include <string>

namespace platform::ui {

class EditText {
public:
    const std::string& text() const { return text_; }
    // The whole text anew, the caret at `caret` (clamped); true when the text changed.
    bool setText(std::string text, long caret = 0);
    long length() const;

    long selStart() const { return selStart_; }
    long selLength() const { return selLength_; }
    void setSelStart(long start);
    void setSelLength(long length);
    std::string selText() const;
    // Replaces the selection; true when the text changed.
    bool replaceSelection(const std::string& with);
    // What a key did to the field.
    enum class Edit { Nothing, Selection, Text };
    // A character typed (KeyAscii): Backspace (8) removes, Enter types a line break where
    // `multiLine`, other control characters type nothing; a character that would make the text
    // longer than `maxLength` characters (0: no limit) is refused.
    Edit type(char32_t c, bool multiLine = false, long maxLength = 0);
    // The Delete key.
    Edit deleteKey();

private:
    std::string text_;
    long selStart_ = 0;
    long selLength_ = 0;
};

}  // namespace platform::ui
