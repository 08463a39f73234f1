// RichTextBox.cpp - Find and the line of a position.
#include "platform/ui/RichTextBox.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace platform::ui {

namespace utf8 = vb::utf8;

namespace {
// Searches the text and counts its lines over decoded code points, not UTF-8 bytes, so that
// offsets agree with the selection positions of the text box. Find leaves a hit in SelStart and
// SelLength, which a later call with a negative start reads back. Handles come from one atomic
// counter shared by the boxes.
std::atomic<std::int32_t> nextHandle{0x10000};

// Code points from 0x80 up all count as part of a word, so an accented letter does not end one.
bool wordChar(char32_t c) { return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }
}  // namespace

RichTextBox::RichTextBox(std::string name, int index) : TextBox(std::move(name), index), handle_(nextHandle++) {
    MultiLine(true);
}

long RichTextBox::Find(const std::string& text, long start, long end, int options) {
    if (text.empty()) return -1;
    const std::vector<char32_t> all = utf8::decode(Text());
    const std::vector<char32_t> want = utf8::decode(text);
    const long length = static_cast<long>(all.size());
    if (start < 0) start = SelLength() > 0 ? SelStart() : 0;
    if (end < 0 || end > length) end = length;
    if (start > end) return -1;
    const bool matchCase = (options & find::MatchCase) != 0;
    auto same = [&](char32_t a, char32_t b) { return matchCase ? a == b : vb::foldCase(a) == vb::foldCase(b); };
    const long n = static_cast<long>(want.size());
    // A match must end at or before end: with n 3 and end 10, the last start tried is 7.
    for (long at = start; at + n <= end; ++at) {
        bool hit = true;
        for (long i = 0; i < n && hit; ++i) hit = same(all[at + i], want[i]);
        if (!hit) continue;
        if (options & find::WholeWord) {
            if (at > 0 && wordChar(all[at - 1])) continue;
            // Tested against the whole text, not end, so a word running on past the search range
            // is refused.
            if (at + n < length && wordChar(all[at + n])) continue;
        }
        if (!(options & find::NoHighlight)) {
            SelStart(at);
            SelLength(n);
        }
        return at;
    }
    return -1;
}

long RichTextBox::GetLineFromChar(long position) const {
    if (LineLayout) return LineLayout(position);
    const std::vector<char32_t> all = utf8::decode(Text());
    const long upTo = std::clamp(position, 0L, static_cast<long>(all.size()));
    return static_cast<long>(std::count(all.begin(), all.begin() + upTo, U'\n'));
}

}  // namespace platform::ui
