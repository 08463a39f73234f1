// OutputStream.cpp - encoding output characters.
#include "cleaner/engine/OutputStream.h"

namespace scrivane::cleaner {

// The carriage return is added after encoding, byte by byte, so PutOutputChar needs no line-feed
// rule of its own: a 0x0A byte arrives and 0x0D 0x0A goes out. A document text takes precedence
// over a file when both are set; with neither set the byte is dropped.
void OutputSink(unsigned char byte, OutputTarget& target) {
    if (target.documentText) {
        if (byte == '\n') target.documentText->push_back('\r');
        target.documentText->push_back(static_cast<char>(byte));
    } else if (target.file) {
        if (byte == '\n') std::fputc('\r', target.file);
        std::fputc(byte, target.file);
    }
}

// For UTF-8 the code is cut into groups of six bits behind a lead byte that tells the length:
// 0x20AC gives 0xE0|2, 0x80|2 and 0x80|0x2C, that is E2 82 AC.
void PutOutputChar(std::uint32_t code, OutputStream& out) {
    auto put = [&out](std::uint32_t b) { OutputSink(static_cast<unsigned char>(b & 0xFF), out.target); };
    switch (out.encoding) {
    case CharEncoding::Utf8:
        if (code < 0x80) {
            put(code);
        } else if (code <= 0x7FF) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code <= 0xFFFF) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else if (code <= 0x1FFFFF) {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF8 | (code >> 24));
            put(0x80 | ((code >> 18) & 0x3F));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
        return;
    case CharEncoding::Iso2022:
        // An escape restarts the sequence from whatever state it finds, and is itself written
        // unchanged below.
        if (code == 27) {
            out.state = 1;
        } else {
            switch (out.state) {
            // ESC $ B runs through states 1, 2 and 5; in 5 the high bit is cleared, so 0xA4 leaves
            // as 0x24. ESC ( B runs through 1 and 4 back to 0, where codes pass as they are.
            case 1: out.state = code == '$' ? 2 : code == '(' ? 4 : 0; break;
            case 2: out.state = code == '(' ? 3 : 5; break;
            case 3: out.state = 5; break;
            case 4: out.state = 0; break;
            case 5: code &= 0x7F; break;
            default: break;
            }
        }
        put(code);
        return;
    default:
        put(code);
        return;
    }
}

namespace {

// Bytes for the document text, encoded as PutOutputChar does (every encoding but ISO-2022, whose
// escape state goes code by code).
void appendEncoded(std::string& text, std::uint32_t code, CharEncoding encoding) {
    // These bytes go straight to the string and bypass OutputSink, so the carriage return has to
    // be added here.
    if (code == '\n') {
        text.push_back('\r');
        text.push_back('\n');
        return;
    }
    if (encoding != CharEncoding::Utf8 || code < 0x80) {
        text.push_back(static_cast<char>(code & 0xFF));
        return;
    }
    auto put = [&text](std::uint32_t b) { text.push_back(static_cast<char>(b & 0xFF)); };
    if (code <= 0x7FF) {
        put(0xC0 | (code >> 6));
    } else if (code <= 0xFFFF) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
    } else if (code <= 0x1FFFFF) {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
    } else {
        put(0xF8 | (code >> 24));
        put(0x80 | ((code >> 18) & 0x3F));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
    }
    // The last six bits are coded alike for two to five bytes, so the branches above leave them to
    // this line.
    put(0x80 | (code & 0x3F));
}

}  // namespace

namespace {

template <typename Code>
void putCodes(const Code* codes, std::size_t count, OutputStream& out) {
    std::string* text = out.target.documentText;
    if (!text || out.encoding == CharEncoding::Iso2022) {
        for (std::size_t i = 0; i < count; ++i) PutOutputChar(codes[i], out);
        return;
    }
    // Plain ASCII, the common case, is copied a piece at a time.
    char piece[512];
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = codes[i];
        if (c < 0x80 && c != '\n') {
            piece[n++] = static_cast<char>(c);
            if (n == sizeof piece) {
                text->append(piece, n);
                n = 0;
            }
            continue;
        }
        // The collected ASCII must go out before the special code, or the two would change places.
        text->append(piece, n);
        n = 0;
        appendEncoded(*text, c, out.encoding);
    }
    text->append(piece, n);
}

}  // namespace

void PutOutputCodes(const std::uint32_t* codes, std::size_t count, OutputStream& out) { putCodes(codes, count, out); }
// A char8_t counts as a whole code, not as part of a UTF-8 sequence: 0xE9 under Utf8 is written as
// C3 A9.
void PutOutputCodes(const char8_t* codes, std::size_t count, OutputStream& out) { putCodes(codes, count, out); }

void PutOutputSpaces(std::size_t count, OutputStream& out) {
    if (std::string* text = out.target.documentText) {
        text->append(count, ' ');
        return;
    }
    for (std::size_t i = 0; i < count; ++i) PutOutputChar(' ', out);
}

}  // namespace scrivane::cleaner
