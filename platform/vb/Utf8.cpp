// Utf8.cpp - decoding and encoding of UTF-8, tolerant of malformed bytes.
#include "platform/vb/Utf8.h"

#include "platform/com/Ascii.h"

namespace platform::vb::utf8 {

// Translates between UTF-8 bytes and character values one character at a time. next is the decoder
// that the character walks below go through, and append is its inverse. A byte that next can't
// place in a sequence is returned as kRawByteBase plus its value, which append writes back as that
// same byte, so decode followed by encode gives the input bytes again. Callers keep pos below
// text.size(), since next reads the byte at pos before any check. The counting and validating
// loops pass over eight ASCII bytes at once where that many remain.
char32_t next(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t need = 0;
    char32_t c = 0, min = 0;
    // C0 and C1 could lead nothing but overlong forms, so they fall through to the raw branch
    // together with stray continuation bytes 80..BF. For E2 82 AC the lead leaves c = 2, and the
    // two continuation bytes make it 0x82 and then 0x20AC.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kRawByteBase + b0;
    }
    // pos + need is the index of the last byte wanted. A sequence cut off by the end of the text
    // gives up its lead byte alone, and the rest is decoded on later calls.
    if (pos + need >= text.size()) {
        ++pos;
        return kRawByteBase + b0;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        unsigned char b = byte(pos + i);
        // Just the lead is consumed on a mismatch, so C3 41 gives raw C3 and then "A" instead of
        // swallowing the letter.
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kRawByteBase + b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800. The upper bound also keeps
    // F4 90 80 80, which decodes to 0x110000, from being taken for a raw byte marker.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kRawByteBase + b0;
    }
    pos += need + 1;
    return c;
}

void append(std::string& out, char32_t c) {
    if (isRawByte(c)) {
        // Tested first, because a marker is above 0xFFFF and would otherwise be written as a
        // four-byte sequence.
        out.push_back(static_cast<char>(c - kRawByteBase));
    } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode(char32_t c) {
    std::string out;
    append(out, c);
    return out;
}

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    // A character takes at least one byte, so the byte count is enough room for the result.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out.push_back(next(text, pos));
    return out;
}

std::string encode(const std::vector<char32_t>& chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) append(out, c);
    return out;
}

namespace {
// Whether the eight bytes at pos are all ASCII (eight characters of one byte).
bool asciiWord(std::string_view text, std::size_t pos) { return com::isAsciiWord(com::loadWord(text.data() + pos)); }
}  // namespace

bool isAscii(std::string_view text) { return com::isAscii(text); }

std::size_t length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (pos + 8 <= text.size() && asciiWord(text, pos)) {
            pos += 8;
            n += 8;
            continue;
        }
        if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else
            next(text, pos);
        ++n;
    }
    return n;
}

std::size_t offsetOf(std::string_view text, std::size_t index) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < index && pos < text.size();) {
        // The jump needs eight characters still to go, or it would pass the index asked for.
        if (index - n >= 8 && pos + 8 <= text.size() && asciiWord(text, pos)) {
            pos += 8;
            n += 8;
            continue;
        }
        next(text, pos);
        ++n;
    }
    return pos;
}

std::size_t characterStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return pos;
    // A sequence is at most four bytes: its start is one of the three bytes before.
    for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
        std::size_t at = pos - back, end = at;
        // Decoding from each earlier byte shows whether its sequence reaches over pos. In E2 82 AC
        // with pos 2, the step back to 82 ends at 2 and fails, while the step back to E2 ends at 3
        // and is the answer.
        next(text, end);
        if (end > pos) return at;
    }
    return pos;
}

bool isValid(std::string_view text) {
    // Most texts are mostly ASCII: eight such bytes are passed with one test.
    const std::size_t size = text.size();
    for (std::size_t pos = 0; pos < size;) {
        if (pos + 8 <= size && asciiWord(text, pos)) {
            pos += 8;
            continue;
        }
        if (isRawByte(next(text, pos))) return false;
    }
    return true;
}

std::string sanitize(std::string_view text) {
    if (isValid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = next(text, pos);
        // The replacement takes three bytes where the malformed one took one, so the result can
        // outgrow the reserved size.
        append(out, isRawByte(c) ? char32_t(0xFFFD) : c);
    }
    return out;
}

}  // namespace platform::vb::utf8
