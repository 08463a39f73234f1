// InputStream.h - one opened input of a run and the character reader over it.
//
// An input is read into memory when it is opened (or handed over as bytes), so the second reader
// that the unknown-tag look-ahead needs is only a second cursor over the same bytes. The reader
// decodes UTF-8 (whatever the output encoding; a byte that is not UTF-8 stands for itself), keeps the line and column of the next character,
// turns tabs into spaces, drops control characters, replaces the codes 128 to 159 by their
// Windows-1252 meaning (reporting each through the stream's lexer) and takes one character back.
// End of input is the value -1, which every caller must test.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace scrivane::cleaner {

class LexerState;

inline constexpr int EndOfInput = -1;

struct InputStream {
    bool hasPushback = false;   // a character was given back
    int pushbackChar = 0;       // that character (may be EndOfInput)
    int pendingSpaces = 0;      // spaces still owed for the last tab
    int previousColumn = 1;     // column before the last character read
    int column = 1;             // column of the next character, from 1
    int line = 1;               // line of the next character, from 1
    std::string fileName;       // own copy of the input's name
    LexerState* lexer = nullptr;  // reports replaced characters; none for the look-ahead's reader
    int tabSize = 4;            // the tab-size setting when the stream was opened

    // The bytes and the read position; `atEnd` is the end-of-file indicator: it is set by the
    // first read that finds no byte, not by reaching the last one.
    std::shared_ptr<const std::string> owned;  // the bytes when the stream owns them
    std::string_view data;
    std::size_t position = 0;
    bool atEnd = false;
};

// Opens a file (read whole); none when it cannot be read.
std::unique_ptr<InputStream> OpenInputStream(const std::string& fileName, int tabSize);
// A stream over bytes the caller keeps alive for the stream's life; `name` appears in messages.
std::unique_ptr<InputStream> OpenInputBytes(std::string_view bytes, const std::string& name, int tabSize);
// The second reader of the look-ahead: same bytes and position, push-back, pending spaces, line and
// column copied, no lexer, end-of-file indicator clear.
std::unique_ptr<InputStream> CloneInputStream(const InputStream& stream);

// The next decoded code point of the bytes, or EndOfInput. A byte that does not begin a complete,
// shortest UTF-8 sequence of a Unicode scalar value stands for itself (its Latin-1 reading; the
// reader then gives 128..159 their Windows-1252 meaning) and the byte after it is read next.
int ReadRawChar(InputStream& in);
// The next character as the scanners see it (see the file comment), or EndOfInput. Most are
// printable ASCII bytes, read here without a call; the rest by NextInputCharInFull.
int NextInputCharInFull(InputStream& in);
inline int NextInputChar(InputStream& in) {
    if (!in.hasPushback && in.pendingSpaces == 0 && in.position < in.data.size()) {
        const int c = static_cast<unsigned char>(in.data[in.position]);
        if (c >= 32 && c < 128) {
            ++in.position;
            in.previousColumn = in.column++;
            return c;
        }
    }
    return NextInputCharInFull(in);
}
// The printable ASCII bytes a scanner must see one at a time; the others it may take a run at a
// time (TakePlainRun).
struct StopBytes {
    bool stops[128] = {};
};
constexpr StopBytes MakeStopBytes(std::string_view bytes) {
    StopBytes s;
    for (char c : bytes) s.stops[static_cast<unsigned char>(c) & 0x7F] = true;
    return s;
}
// Reads the printable ASCII bytes from the position on that `stop` does not hold, as NextInputChar
// would one by one, and gives them; none when a character was given back or spaces are owed.
std::string_view TakePlainRun(InputStream& in, const StopBytes& stop);

// Gives one character (or EndOfInput) back; a second call before a read replaces the first.
void UnreadInputChar(int c, InputStream& in);

// Windows-1252 meaning of the codes 128..159; 0 for the five codes the code page leaves undefined.
int Windows1252Char(int code);

}  // namespace scrivane::cleaner
