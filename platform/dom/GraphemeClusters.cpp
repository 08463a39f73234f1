// GraphemeClusters.cpp - cluster edges through ICU's character break iterator over the UTF-8
// text in place (its indexes are the text's byte offsets).
#include "platform/dom/GraphemeClusters.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "platform/com/Ascii.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace {

namespace utf8 = platform::vb::utf8;

// One iterator for the thread, opened once: opening one reads ICU's rules.
struct Breaks {
    UBreakIterator* iterator = nullptr;
    Breaks() {
        UErrorCode status = U_ZERO_ERROR;
        iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) iterator = nullptr;
    }
    ~Breaks() {
        if (iterator) ubrk_close(iterator);
    }
};

// The iterator set over the data, or null where ICU gave none.
UBreakIterator* over(const std::string& data, UText*& text) {
    thread_local Breaks breaks;
    if (!breaks.iterator) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    text = utext_openUTF8(nullptr, data.data(), static_cast<int64_t>(data.size()), &status);
    if (U_FAILURE(status)) return nullptr;
    ubrk_setUText(breaks.iterator, text, &status);
    if (U_FAILURE(status)) {
        utext_close(text);
        text = nullptr;
        return nullptr;
    }
    return breaks.iterator;
}

// A code point that makes its cluster an emoji, which Backspace takes whole.
bool emojiPart(char32_t c) {
    const UChar32 u = static_cast<UChar32>(c);
    return c == 0x20E3 || u_hasBinaryProperty(u, UCHAR_EXTENDED_PICTOGRAPHIC) ||
           u_hasBinaryProperty(u, UCHAR_REGIONAL_INDICATOR) || u_hasBinaryProperty(u, UCHAR_EMOJI_MODIFIER);
}

bool variationSelector(char32_t c) { return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF); }

}  // namespace

std::size_t clusterStartBefore(const std::string& data, std::size_t offset) {
    // Plain ASCII on both sides (but a line's end, which CR LF makes one) needs no rules.
    if (com::isAsciiByte(data[offset - 1]) && data[offset - 1] != '\n' && (offset == 1 || com::isAsciiByte(data[offset - 2]))) return offset - 1;
    UText* text = nullptr;
    UBreakIterator* it = over(data, text);
    std::size_t at = utf8::characterStart(data, offset - 1);
    if (it) {
        const int32_t found = ubrk_preceding(it, static_cast<int32_t>(offset));
        if (found != UBRK_DONE && static_cast<std::size_t>(found) < offset) at = static_cast<std::size_t>(found);
    }
    if (text) utext_close(text);
    return at;
}

std::size_t clusterEndAfter(const std::string& data, std::size_t offset) {
    if (com::isAsciiByte(data[offset]) && data[offset] != '\r' && (offset + 1 == data.size() || com::isAsciiByte(data[offset + 1]))) return offset + 1;
    UText* text = nullptr;
    UBreakIterator* it = over(data, text);
    std::size_t at = offset;
    utf8::next(data, at);
    if (it) {
        const int32_t found = ubrk_following(it, static_cast<int32_t>(offset));
        if (found != UBRK_DONE && static_cast<std::size_t>(found) > offset) at = static_cast<std::size_t>(found);
    }
    if (text) utext_close(text);
    return at;
}

std::size_t backspaceStartBefore(const std::string& data, std::size_t offset) {
    const std::size_t start = clusterStartBefore(data, offset);
    std::size_t last = utf8::characterStart(data, offset - 1);
    // (A line's end of two characters is one.)
    if (last <= start || data.compare(start, offset - start, "\r\n") == 0) return start;
    for (std::size_t at = start; at < offset;)
        if (emojiPart(utf8::next(data, at))) return start;
    std::size_t at = last;
    if (variationSelector(utf8::next(data, at))) last = utf8::characterStart(data, last - 1);
    return std::max(last, start);
}

}  // namespace platform::dom
