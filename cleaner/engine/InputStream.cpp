// InputStream.cpp - opening inputs and reading characters from them.
#include "cleaner/engine/InputStream.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "cleaner/engine/Messages.h"

namespace scrivane::cleaner {

std::unique_ptr<InputStream> OpenInputStream(const std::string& fileName, int tabSize) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return nullptr;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return nullptr;
    auto owned = std::make_shared<const std::string>(std::move(bytes).str());
    auto s = OpenInputBytes(*owned, fileName, tabSize);
    s->owned = std::move(owned);
    return s;
}

std::unique_ptr<InputStream> OpenInputBytes(std::string_view bytes, const std::string& name, int tabSize) {
    auto s = std::make_unique<InputStream>();
    s->fileName = name;
    s->data = bytes;
    s->tabSize = tabSize;
    return s;
}

std::unique_ptr<InputStream> CloneInputStream(const InputStream& stream) {
    auto s = std::make_unique<InputStream>();
    s->hasPushback = stream.hasPushback;
    s->pushbackChar = stream.pushbackChar;
    s->pendingSpaces = stream.pendingSpaces;
    s->previousColumn = stream.previousColumn;
    s->column = stream.column;
    s->line = stream.line;
    s->fileName = stream.fileName;
    s->tabSize = stream.tabSize;
    s->owned = stream.owned;
    s->data = stream.data;
    s->position = stream.position;
    return s;
}

int Windows1252Char(int code) {
    static const int table[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128..135
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 136..143
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144..151
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 152..159
    };
    return (code >= 128 && code <= 159) ? table[code - 128] : code;
}

int ReadRawChar(InputStream& in) {
    if (in.atEnd) return EndOfInput;
    if (in.position >= in.data.size()) {
        in.atEnd = true;
        return EndOfInput;
    }
    int c = static_cast<unsigned char>(in.data[in.position++]);
    if (c < 0x80) return c;
    int more;
    int value;
    int least;  // the smallest value the sequence's length may carry
    if ((c & 0xE0) == 0xC0) { more = 1; value = c & 0x1F; least = 0x80; }
    else if ((c & 0xF0) == 0xE0) { more = 2; value = c & 0x0F; least = 0x800; }
    else if ((c & 0xF8) == 0xF0) { more = 3; value = c & 0x07; least = 0x10000; }
    else return c;  // a stray continuation byte or a lead byte of no character stands for itself
    // Only a complete, shortest, in-range sequence is a character. Anything else is a byte that
    // is not UTF-8: it stands for itself, like a stray byte, and reading goes on with the byte
    // after it, so that a bad byte never takes the good character behind it along.
    std::size_t p = in.position;
    for (int i = 0; i < more; ++i, ++p) {
        if (p >= in.data.size()) return c;
        int b = static_cast<unsigned char>(in.data[p]);
        if ((b & 0xC0) != 0x80) return c;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return c;
    in.position = p;
    return value;
}

int NextInputCharInFull(InputStream& in) {
    if (in.hasPushback) {
        in.hasPushback = false;
        int c = in.pushbackChar;
        if (c == '\n') {
            in.column = 1;
            ++in.line;
        } else {
            ++in.column;
        }
        return c;
    }
    in.previousColumn = in.column;
    if (in.pendingSpaces > 0) {
        --in.pendingSpaces;
        ++in.column;
        return ' ';
    }
    for (;;) {
        int c = ReadRawChar(in);
        if (c == EndOfInput) return EndOfInput;
        if (c >= 32 && c < 128) {
            ++in.column;
            return c;
        }
        if (c == '\n') {
            in.column = 1;
            ++in.line;
            return c;
        }
        if (c == '\t') {
            // A tab size below 1 would divide by zero; such a tab counts as one space.
            int t = in.tabSize < 1 ? 1 : in.tabSize;
            int offset = ((in.column - 1) % t + t) % t;
            in.pendingSpaces = t - offset - 1;
            ++in.column;
            return ' ';
        }
        if (c == 27) return c;
        if (c >= 1 && c <= 31) continue;  // carriage returns and other controls vanish
        if (c >= 128 && c <= 159) {
            if (in.lexer) ReportEncodingMessage(*in.lexer, EncodingCode::IllegalCharacterReplaced, c);
            c = Windows1252Char(c);
            if (c == 0) continue;
        }
        ++in.column;
        return c;
    }
}

std::string_view TakePlainRun(InputStream& in, const StopBytes& stop) {
    if (in.hasPushback || in.pendingSpaces > 0) return {};
    const std::size_t from = in.position, size = in.data.size();
    std::size_t p = from;
    while (p < size) {
        const unsigned char b = static_cast<unsigned char>(in.data[p]);
        if (b < 32 || b >= 128 || stop.stops[b]) break;
        ++p;
    }
    if (p == from) return {};
    const int count = static_cast<int>(p - from);
    in.position = p;
    in.column += count;
    in.previousColumn = in.column - 1;
    return in.data.substr(from, p - from);
}

void UnreadInputChar(int c, InputStream& in) {
    in.hasPushback = true;
    in.pushbackChar = c;
    if (c == '\n') --in.line;
    in.column = in.previousColumn;
}

}  // namespace scrivane::cleaner
