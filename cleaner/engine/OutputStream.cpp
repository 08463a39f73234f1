// OutputStream.cpp - encoding output characters.
#include "cleaner/engine/OutputStream.h"

namespace scrivane::cleaner {

void OutputSink(unsigned char byte, OutputTarget& target) {
    if (target.documentText) {
        if (byte == '\n') target.documentText->push_back('\r');
        target.documentText->push_back(static_cast<char>(byte));
    } else if (target.file) {
        if (byte == '\n') std::fputc('\r', target.file);
        std::fputc(byte, target.file);
    }
}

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
        if (code == 27) {
            out.state = 1;
        } else {
            switch (out.state) {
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

}  // namespace scrivane::cleaner
