// Quoting.cpp - the four quoting helpers, written once for every class that carries them.
#include "cms/core/Quoting.h"

#include "platform/asp/Server.h"
#include "platform/asp/UrlCoding.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace vorpix {

namespace {

// The separators of name=value pairs come back after the whole text was encoded.
std::string keepPairSeparators(const std::string& encoded) {
    using platform::vb::CompareMode;
    std::string out = platform::vb::Replace(encoded, "%3D", "=", 1, -1, CompareMode::Text);
    return platform::vb::Replace(out, "%26", "&", 1, -1, CompareMode::Text);
}

}  // namespace

void appendSqlQuoted(std::string& out, std::string_view text) {
    // The runs up to each apostrophe in one piece, every apostrophe doubled.
    for (std::size_t quote; (quote = text.find('\'')) != std::string_view::npos; text.remove_prefix(quote + 1))
        out.append(text.data(), quote + 1).push_back('\'');
    out.append(text);
}

std::string joinedText(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view p : parts) size += p.size();
    std::string out;
    out.reserve(size);
    for (std::string_view p : parts) out.append(p);
    return out;
}

std::string sqlQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    appendSqlQuoted(out, text);
    return out;
}

std::string jsQuote(std::string_view text) {
    // One pass gives the same result as the three replacements in order: backslashes first, so
    // the backslashes added for quotes are not doubled again.
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\' || c == '\'' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string jsEncode(std::string_view text) { return jsQuote(text); }

std::string convertSpecial(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (std::size_t pos = 0; pos < text.size();) {
        int code = platform::vb::ansiCodeOf(platform::vb::utf8::next(text, pos));
        if (code < 0) code = '?';
        if ((code >= 33 && code <= 47) || (code >= 58 && code <= 63) || (code >= 123 && code <= 126)) {
            out.push_back('%');
            out.push_back(hex[code >> 4]);
            out.push_back(hex[code & 15]);
        } else {
            platform::vb::utf8::append(out, platform::vb::ansiChar(static_cast<unsigned char>(code)));
        }
    }
    return out;
}

std::string htmlAttribute(std::string_view text) {
    return platform::vb::Replace(platform::asp::htmlEncode(text), "'", "&#39;");
}

std::string urlencode(std::string_view queryString, const platform::asp::Server& server) {
    return keepPairSeparators(server.URLEncode(queryString));
}

std::string urlencode(std::string_view queryString) {
    return keepPairSeparators(platform::asp::urlEncode(queryString));
}

}  // namespace vorpix
