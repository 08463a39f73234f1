// LocalPaths.cpp - text helpers of the local file scan.
#include "upload/client/LocalPaths.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/com/AsciiHex.h"
#include "platform/com/NoCase.h"

namespace scrivane::upload {

namespace {

// Turns references and raw bytes into text and paths, and tests whether a path exists.
// NormalizeFileUrl strips a file: prefix and hands the rest to PercentDecode, which uses isUtf8 to
// choose between two readings of the escapes; textOfBytes makes the same choice for a whole byte
// string. appendLatin1 serves the fallback reading of both. No state is kept between calls.
void appendLatin1(std::string& out, unsigned char c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else {
        // Two bytes hold the upper half of Latin-1: 0xE9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool statExists(const std::string& path) {
    struct stat st;
    // A directory counts as existing too, since stat succeeds on it.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool asciiEqualNoCase(char a, char b) { return platform::com::asciiLower(a) == platform::com::asciiLower(b); }

std::string PercentEncode(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::strchr("$-_.+!*'\\/~:()", c) != nullptr;
        // strchr also finds the terminating zero of its list, so a zero byte has to be excluded
        // here to come out as "%00".
        if (keep && c != 0) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text) {
    auto decode = [&](bool latin1) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Both digits must be present; a "%" without two hex digits after it is copied as it
            // stands.
            if (text[i] == '%' && i + 2 < text.size()) {
                int hi = platform::com::hexDigitValue(text[i + 1]);
                int lo = platform::com::hexDigitValue(text[i + 2]);
                if (hi >= 0 && lo >= 0) {
                    unsigned char byte = static_cast<unsigned char>(hi * 16 + lo);
                    if (latin1)
                        appendLatin1(out, byte);
                    else
                        out.push_back(static_cast<char>(byte));
                    i += 2;
                    continue;
                }
            }
            out.push_back(text[i]);
        }
        return out;
    };
    std::string bytes = decode(false);
    // "%c3%a9" decodes to valid UTF-8 and is kept. "%e9" alone does not, so the text is decoded
    // again with each escape read as a Latin-1 character, giving C3 A9.
    return isUtf8(bytes) ? bytes : decode(true);
}

std::string ExpandLongPath(std::string_view path) { return std::string(path); }

std::string NormalizeFileUrl(std::string_view value) {
    std::string v(value);
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i + 5 <= v.size(); ++i) {
        // The "f" has to be lower case, the other letters may be in any case. Text before the
        // prefix is dropped.
        if (v[i] == 'f' && platform::com::iequals(std::string_view(v).substr(i, 5), "file:")) {
            at = i;
            break;
        }
    }
    if (at != std::string::npos) {
        std::string rest = v.substr(at + 5);
        auto isSep = [](char c) { return c == '/' || c == '\\'; };
        auto driveAt = [&](std::size_t i) { return i + 1 < rest.size() && rest[i + 1] == ':' && rest[i] != '/' && rest[i] != '\\'; };
        std::string path;
        if (rest.empty() || !isSep(rest[0])) {
            path = rest;
        } else if (rest.size() > 1 && !isSep(rest[1]) && !driveAt(1)) {
            path = rest;  // file:/home/a.gif: an absolute path of this system
        } else {
            // The cap matters for "file:/", where starting at 2 would lie past the one remaining
            // character and make substr throw. From here "///C:/a.gif", "//C:/a.gif", "/C:/a.gif"
            // and "//localhost/C:/a.gif" all come out as "C:/a.gif".
            std::size_t from = std::min<std::size_t>(2, rest.size());
            std::size_t i = from;
            // Up to the first separator, or a drive letter's ":" two places after a separator.
            while (i < rest.size() && !isSep(rest[i]) && !(rest[i] == ':' && i >= 2 && isSep(rest[i - 2]))) ++i;
            if (i == rest.size())
                path = rest.substr(from);
            else if (rest[i] == ':')
                path = rest.substr(i - 1);
            else if (i == from && !driveAt(i + 1))
                path = rest.substr(i);  // file:///home/a.gif: an absolute path of this system
            else
                path = rest.substr(i + 1);
        }
        for (auto& c : path)
            if (c == '\\') c = '/';
        v = path;
    }
    // Decoding comes after the split and the slash change, so an escaped separator neither divides
    // the path nor is altered. Values without a file: prefix are decoded too.
    return PercentDecode(v);
}

bool LocalFileExists(std::string_view path) {
    std::size_t lead = 0;
    while (lead < path.size() && (path[lead] == ' ' || path[lead] == '\t' || path[lead] == '\r' || path[lead] == '\n'))
        ++lead;
    std::string p(path.substr(lead));
    // The path is tried as written first, because a backslash can be an ordinary character in a
    // POSIX file name.
    if (statExists(ExpandLongPath(p))) return true;
    std::string slashed = p;
    for (auto& c : slashed)
        if (c == '\\') c = '/';
    // Without a backslash in the path, the second lookup would only repeat the first.
    return slashed != p && statExists(slashed);
}

bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII characters.
        if (n == 2 && c < 0xC2) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        if (n == 3) {
            unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // Rejects overlong three-byte forms (E0 followed by less than A0) and the surrogates
            // D800 to DFFF (ED followed by A0 or more).
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;
        }
        if (n == 4) {
            unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // Rejects overlong four-byte forms and values above U+10FFFF.
            if ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return false;
        }
        i += n;
    }
    return true;
}

std::string textOfBytes(std::string_view bytes) {
    // The choice covers the whole text: a single invalid byte makes every byte be read as Latin-1,
    // so the result is valid UTF-8 either way.
    if (isUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (unsigned char c : bytes) appendLatin1(out, c);
    return out;
}

}  // namespace scrivane::upload
