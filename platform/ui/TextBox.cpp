// TextBox.cpp - typing, selection and the limits of a text box.
#include "platform/ui/TextBox.h"

namespace platform::ui {

// Hands edits to edit_ and turns their outcome into change reports and OnChange. Setting the text
// stops early when setText returns false, while keys and SelText pass their result to fieldEdited.
void TextBox::Text(std::string text) {
    if (!edit_.setText(std::move(text))) return;
    changed(Prop::Text);
    OnChange.raise();
}

std::string TextBox::DisplayText() const {
    if (passwordChar_.empty()) return edit_.text();
    std::string shown;
    for (long i = 0, n = edit_.length(); i < n; ++i) shown += passwordChar_;
    return shown;
}

void TextBox::SelStart(long start) {
    edit_.setSelStart(start);
    changed(Prop::Selection);
}

void TextBox::SelLength(long len) {
    edit_.setSelLength(len);
    changed(Prop::Selection);
}

void TextBox::SelText(const std::string& text) {
    fieldEdited(edit_.replaceSelection(text) ? EditText::Edit::Text : EditText::Edit::Selection, OnChange);
}

void TextBox::keyDown(std::int16_t keyCode, std::int16_t) {
    // Only Delete is handled here; characters come through keyPressed.
    if (keyCode == key::Delete && !locked_) fieldEdited(edit_.deleteKey(), OnChange);
}

void TextBox::keyPressed(std::int16_t keyAscii) {
    // The cast keeps a code above 0x7FFF, negative as int16_t, from being sign-extended.
    if (!locked_) fieldEdited(edit_.type(static_cast<std::uint16_t>(keyAscii), multiLine_, maxLength_), OnChange);
}

}  // namespace platform::ui
