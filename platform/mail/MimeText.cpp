// MimeText.cpp - base64, quoted-printable and encoded words.
#include "platform/mail/MimeText.h"

namespace platform::mail {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::size_t kQpLine = 76;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The encoded-word prefix and suffix; a word may be 75 characters in all.
constexpr std::string_view kWordStart = "=?UTF-8?B?";
constexpr std::string_view kWordEnd = "?=";

}  // namespace

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string quotedPrintable(std::string_view text) {
    std::string out;
    std::string line;
    auto flushLine = [&](bool hard) {
        out += line;
        out += hard ? "\r\n" : "=\r\n";
        line.clear();
    };
    // Appends one encoded unit, breaking the line softly first when it would not fit (the soft
    // break's "=" needs a place of its own).
    auto put = [&](std::string_view unit) {
        if (line.size() + unit.size() > kQpLine - 1) flushLine(false);
        line += unit;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r') ++i;
            // Blanks before a line break would be lost in transport: encode the last one.
            if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
                char blank = line.back();
                line.pop_back();
                std::string unit = {'=', kHex[blank >> 4], kHex[blank & 15]};
                put(unit);
            }
            flushLine(true);
            continue;
        }
        bool plain = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
        if (c == '.' && line.empty()) plain = false;
        if (plain) {
            put(std::string_view(reinterpret_cast<const char*>(&text[i]), 1));
            // A dot that a soft break left at the start of a line is encoded after all.
            if (c == '.' && line.size() == 1) {
                line = "=2E";
            }
        } else {
            std::string unit = {'=', kHex[c >> 4], kHex[c & 15]};
            put(unit);
        }
    }
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        char blank = line.back();
        line.pop_back();
        std::string unit = {'=', kHex[blank >> 4], kHex[blank & 15]};
        put(unit);
    }
    out += line;
    return out;
}

std::string headerText(std::string_view text, std::size_t used) {
    std::string clean;
    clean.reserve(text.size());
    bool ascii = true;
    for (unsigned char c : text) {
        if (c < 32 || c == 127) c = ' ';
        if (c > 127) ascii = false;
        clean += static_cast<char>(c);
    }
    // Plain text that no reader could take for an encoded word is kept as it is, folded at
    // blanks when long; a word too long for any line is encoded instead.
    bool plain = ascii && clean.find("=?") == std::string::npos;
    for (std::size_t pos = 0, run = 0; plain && pos < clean.size(); ++pos) {
        run = clean[pos] == ' ' ? 0 : run + 1;
        if (run > 900) plain = false;
    }
    if (plain) {
        std::string out;
        std::size_t lineLength = used;
        std::size_t pos = 0;
        while (pos < clean.size()) {
            std::size_t next = clean.find(' ', pos + 1);
            if (next == std::string::npos) next = clean.size();
            std::string_view piece = std::string_view(clean).substr(pos, next - pos);
            if (lineLength + piece.size() > 76 && !out.empty() && piece.front() == ' ') {
                out += "\r\n";
                lineLength = 0;
            }
            out += piece;
            lineLength += piece.size();
            pos = next;
        }
        return out;
    }
    // Encoded words of whole characters, each line at most 76 characters: 3 bytes give 4
    // characters of base64.
    constexpr std::size_t overhead = kWordStart.size() + kWordEnd.size();
    std::string out;
    std::size_t pos = 0;
    std::size_t lineStart = used;
    while (pos < clean.size()) {
        std::size_t room = lineStart + overhead + 4 < kQpLine ? kQpLine - lineStart - overhead : 4;
        std::size_t end = std::min(clean.size(), pos + room / 4 * 3);
        while (end < clean.size() && end > pos + 1 && isContinuation(static_cast<unsigned char>(clean[end]))) --end;
        if (!out.empty()) out += "\r\n ";  // each further word on a continuation line of its own
        out += std::string(kWordStart) + base64(std::string_view(clean).substr(pos, end - pos)) + std::string(kWordEnd);
        pos = end;
        lineStart = 1;
    }
    return out;
}

}  // namespace platform::mail
