// RichTextBox.h - the rich-text box: a multi-line text box with the selection font and colour,
// Find and line lookup.
//
// Text, typing, Locked and the change and key events are the text box's (TextBox.h). Positions
// count characters as the text box does: Unicode characters from 0, a line break (CR LF) two. The
// box holds one font for its text; SelFontName, SelFontSize and SelColor are the values the
// selection shows, kept as set. Find selects what it finds (unless told not to) and answers its
// position, -1 when the text is not there. GetLineFromChar answers the line (from 0) that holds a
// position: lines end at line breaks, and where a view wraps long lines it tells the box through
// LineLayout, so the line counts as the person sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/TextBox.h"

namespace platform::ui {

// Options of Find, to be added together.
namespace find {
inline constexpr int WholeWord = 2, MatchCase = 4, NoHighlight = 8;
}

class RichTextBox : public TextBox {
public:
    explicit RichTextBox(std::string name = {}, int index = -1);

    const std::string& SelFontName() const { return selFontName_; }
    void SelFontName(std::string name) { selFontName_ = std::move(name); changed(Prop::Style); }
    std::int32_t SelFontSize() const { return selFontSize_; }
    void SelFontSize(std::int32_t size) { selFontSize_ = size; changed(Prop::Style); }
    std::int32_t SelColor() const { return selColor_; }
    void SelColor(std::int32_t c) { selColor_ = c; changed(Prop::Style); }

    // Searches from `start` (-1: the start of the text, or of the selection when there is one) up
    // to `end` (-1: the end of the text) for `text`; answers the position found or -1.
    long Find(const std::string& text, long start = -1, long end = -1, int options = 0);
    long GetLineFromChar(long position) const;
    // Repaints the box's view.
    void Refresh() { changed(Prop::Text); }
    // The handle of the box's window: a number of its own for each box.
    std::int32_t hWnd() const { return handle_; }

    // Set by a view that wraps lines: the line (from 0) of a position, as shown.
    std::function<long(long)> LineLayout;

private:
    std::string selFontName_;
    std::int32_t selFontSize_ = 0;
    std::int32_t selColor_ = 0;
    std::int32_t handle_;
};

}  // namespace platform::ui
