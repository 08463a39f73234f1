// TextBox.h - the text box: text the user types, with a length limit, a read-only (Locked) mode
// and masked input.
//
// Typing goes through the key events: each character is a KeyPress whose handler may change or
// cancel it (KeyAscii 0); a character that passes replaces the selection. Backspace (8) and the
// Delete key remove the selection or the character before / after the caret. A Locked box
// raises the key events but its text does not change; MaxLength (0: no limit) refuses a
// character that would make the text longer than the limit, counted in characters. Enter adds a
// line break (CR LF) only in a MultiLine box. Text set in code is taken whole, whatever Locked
// and MaxLength say, and puts the caret at the start. Every change of the text raises OnChange.
// Positions (SelStart, SelLength) count characters from 0.
#pragma once

#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/EditText.h"
#include "platform/ui/Label.h"

namespace platform::ui {

class TextBox : public Control {
public:
    explicit TextBox(std::string name = {}, int index = -1) : Control(ControlKind::TextBox, std::move(name), index) {}

    const std::string& Text() const { return edit_.text(); }
    void Text(std::string text);
    // The text as shown: one PasswordChar per character when one is set.
    std::string DisplayText() const;

    long MaxLength() const { return maxLength_; }
    void MaxLength(long n) { maxLength_ = n < 0 ? 0 : n; changed(Prop::Style); }
    bool Locked() const { return locked_; }
    void Locked(bool on) { locked_ = on; changed(Prop::Style); }
    // "" or one character shown in place of each character typed.
    const std::string& PasswordChar() const { return passwordChar_; }
    void PasswordChar(std::string c) { passwordChar_ = std::move(c); changed(Prop::Style); }
    bool MultiLine() const { return multiLine_; }
    void MultiLine(bool on) { multiLine_ = on; changed(Prop::Style); }
    // 0 none, 1 horizontal, 2 vertical, 3 both.
    int ScrollBars() const { return scrollBars_; }
    void ScrollBars(int s) { scrollBars_ = s; changed(Prop::Style); }
    Alignment TextAlign() const { return align_; }
    void TextAlign(Alignment a) { align_ = a; changed(Prop::Style); }
    // An example shown greyed in the box while its text is empty; it is never the text.
    const std::string& Placeholder() const { return placeholder_; }
    void Placeholder(std::string text) { placeholder_ = std::move(text); changed(Prop::Style); }

    // Selection; values past the end are clamped to it.
    long SelStart() const { return edit_.selStart(); }
    void SelStart(long start);
    long SelLength() const { return edit_.selLength(); }
    void SelLength(long length);
    std::string SelText() const { return edit_.selText(); }
    // Replaces the selection (in code: Locked and MaxLength do not apply); the caret follows it.
    void SelText(const std::string& text);

    Event<> OnChange;

protected:
    void keyDown(std::int16_t keyCode, std::int16_t shift) override;
    void keyPressed(std::int16_t keyAscii) override;

private:
    EditText edit_;
    long maxLength_ = 0;
    bool locked_ = false;
    std::string passwordChar_;
    bool multiLine_ = false;
    int scrollBars_ = 0;
    Alignment align_ = Alignment::Left;
    std::string placeholder_;
};

}  // namespace platform::ui
