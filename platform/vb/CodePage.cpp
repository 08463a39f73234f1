// CodePage.cpp - iconv behind the code-page conversions, and the Windows-1252 table.
#include "platform/vb/CodePage.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <map>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Utf8.h"

namespace platform::vb {

namespace {

// 0x80..0x9F of Windows-1252. The five codes the code page leaves undefined map to the C1
// control of the same number, as Windows itself converts them, so bytes survive a round trip.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Built once, on first use. The spellings WINDOWS-1252 and UTF-8 are compared literally in
// convertTo and convertFrom, so changing them here would send those pages through iconv instead of
// their own paths.
const std::map<int, const char*>& codePageNames() {
    static const std::map<int, const char*> names = {
        {437, "CP437"},          {850, "CP850"},          {866, "CP866"},         {874, "CP874"},
        {932, "CP932"},          {936, "GBK"},            {949, "CP949"},         {950, "CP950"},
        {1200, "UTF-16LE"},      {1201, "UTF-16BE"},      {1250, "CP1250"},       {1251, "CP1251"},
        {1252, "WINDOWS-1252"},  {1253, "CP1253"},        {1254, "CP1254"},       {1255, "CP1255"},
        {1256, "CP1256"},        {1257, "CP1257"},        {1258, "CP1258"},       {10000, "MACINTOSH"},
        {20127, "US-ASCII"},     {20866, "KOI8-R"},       {20932, "EUC-JP"},      {21866, "KOI8-U"},
        {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
        {28595, "ISO-8859-5"},   {28596, "ISO-8859-6"},   {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
        {28599, "ISO-8859-9"},   {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"},
        {51932, "EUC-JP"},       {51949, "EUC-KR"},       {54936, "GB18030"},     {65001, "UTF-8"}};
    return names;
}

// Labels whose Windows meaning differs from iconv's reading of the same name.
int codePageOfLabel(std::string_view label) {
    static const std::map<std::string, int, com::NoCaseLess> labels = {
        {"utf-8", 65001},        {"utf8", 65001},          {"windows-1252", 1252}, {"cp1252", 1252},
        {"iso-8859-1", 28591},   {"latin1", 28591},        {"shift_jis", 932},     {"shift-jis", 932},
        {"x-sjis", 932},         {"gb2312", 936},          {"gbk", 936},           {"big5", 950},
        {"ks_c_5601-1987", 949}, {"euc-kr", 51949},        {"euc-jp", 51932},      {"us-ascii", 20127},
        {"koi8-r", 20866},       {"koi8-u", 21866},        {"iso-2022-jp", 50220}, {"gb18030", 54936}};
    auto it = labels.find(label);
    // 0 means the label is not listed; it is free for this because no listed label maps to page 0.
    return it == labels.end() ? 0 : it->second;
}

// Strips spaces and tabs only; line breaks stay and make the label unusable later on.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// The iconv name for a label or a number written as text; empty when unusable.
std::string iconvNameOf(std::string_view charset) {
    std::string label = trimmed(charset);
    if (label.empty()) return "";
    // At most six digits, so std::stoi cannot overflow. A longer run of digits is treated as a
    // label.
    bool digits = label.size() <= 6 && label.find_first_not_of("0123456789") == std::string::npos;
    if (digits) return charsetOfCodePage(std::stoi(label));
    // The table is asked before iconv gets the name: "gb2312" becomes page 936 and so "GBK".
    if (int cp = codePageOfLabel(label)) return charsetOfCodePage(cp);
    // Any other name goes to iconv as it stands, provided it has only these characters. A slash is
    // refused, which keeps out iconv suffixes such as //IGNORE that would change how unconvertible
    // characters are handled.
    for (auto c : label)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':'))
            return "";
    return label;
}

// Owns one iconv descriptor, which is closed exactly once because copying is disabled. The
// descriptor keeps shift state between calls, so one text must go through one object from start to
// end.
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        // iconv_open reports failure as -1, not null. Throwing here means the destructor does not
        // run, so the invalid descriptor is not closed. One side is UTF-8 in both callers, and the
        // message names the other.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw com::ComError(com::err::InvalidProcedureCall, "Unknown character set " + (to == "UTF-8" ? from : to));
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts as much of `in` as possible; returns false and leaves `in` at the offending
    // sequence when it meets a character it cannot convert.
    bool run(std::string_view& in, std::string& out, bool flush) {
        char buffer[4096];
        while (!in.empty() || flush) {
            // iconv takes a non-const pointer for its input but does not write through it.
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            // With no input left, iconv is called with null pointers, which writes the bytes that
            // return a stateful encoding to its initial state. A flushing call has to pass an
            // empty view, since the method returns as soon as it has consumed real input.
            std::size_t rc = in.empty() ? iconv(cd_, nullptr, nullptr, &dst, &dstLeft)
                                        : iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Saved at once, before the append below can change errno.
            int error = errno;
            out.append(buffer, dst - buffer);
            // Drops just the bytes iconv consumed, so after a failure the view starts at the
            // sequence that stopped it.
            in.remove_prefix(in.size() - srcLeft);
            if (rc != static_cast<std::size_t>(-1)) {
                if (in.empty()) return true;
                continue;
            }
            // The buffer was full; it has been emptied into `out`, so the rest can go on.
            if (error == E2BIG) continue;
            return false;  // EILSEQ or EINVAL: the caller replaces the sequence
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Converts until iconv stops, replaces the one character at the front and resumes with the same
// descriptor.
std::string encodeWith(const std::string& name, std::string_view utf8) {
    Iconv cd(name, "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    std::string_view in = utf8;
    while (!cd.run(in, out, false)) {
        std::size_t skip = 0;
        // Measures the whole UTF-8 sequence, so a three-byte character yields one question mark
        // and not three.
        utf8::next(in, skip);
        in.remove_prefix(skip);
        std::string_view question = "?";
        // The question mark goes through the converter as well, so it has the target's form: in
        // UTF-16LE it is the two bytes 3F 00.
        cd.run(question, out, false);
    }
    std::string_view none;
    // Without this, text in an encoding such as ISO-2022-JP could end while still shifted out of
    // ASCII.
    cd.run(none, out, true);
    return out;
}

std::string decodeWith(const std::string& name, std::string_view bytes) {
    Iconv cd("UTF-8", name);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::string_view in = bytes;
    while (!cd.run(in, out, false)) {
        // Skips a single byte, since the next one may start a valid character; this also
        // guarantees that the loop advances. The output is UTF-8, so the question mark can be
        // appended directly.
        in.remove_prefix(1);
        out.push_back('?');
    }
    return out;
}

std::string encode1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // A character outside the page gives -1 and is written as a question mark.
        int code = ansiCodeOf(utf8::next(utf8, pos));
        out.push_back(static_cast<char>(code < 0 ? '?' : code));
    }
    return out;
}

std::string decode1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char b : bytes) utf8::append(out, ansiChar(static_cast<unsigned char>(b)));
    return out;
}

// Takes a name from charsetOfCodePage or iconvNameOf. Windows-1252 uses the table and UTF-8 is
// only sanitized; the rest opens an iconv descriptor per call.
std::string convertTo(const std::string& name, std::string_view utf8) {
    if (name.empty()) throw com::ComError(com::err::InvalidProcedureCall, "Unknown code page");
    if (name == "WINDOWS-1252") return encode1252(utf8);
    if (name == "UTF-8") return utf8::sanitize(utf8);
    return encodeWith(name, utf8);
}

std::string convertFrom(const std::string& name, std::string_view bytes) {
    if (name.empty()) throw com::ComError(com::err::InvalidProcedureCall, "Unknown code page");
    if (name == "WINDOWS-1252") return decode1252(bytes);
    if (name == "UTF-8") {
        // Malformed bytes count as characters the source does not define.
        std::string out;
        out.reserve(bytes.size());
        for (std::size_t pos = 0; pos < bytes.size();) {
            // A malformed byte comes back as a special value that isRawByte recognises, and it
            // must be replaced before appending.
            char32_t c = utf8::next(bytes, pos);
            utf8::append(out, utf8::isRawByte(c) ? char32_t('?') : c);
        }
        return out;
    }
    return decodeWith(name, bytes);
}

}  // namespace

std::string charsetOfCodePage(int codePage) {
    auto it = codePageNames().find(codePage);
    return it == codePageNames().end() ? std::string() : std::string(it->second);
}

std::string toCodePage(std::string_view utf8, int codePage) {
    std::string name = charsetOfCodePage(codePage);
    // Checked here although convertTo checks again, so that the message carries the number.
    if (name.empty())
        throw com::ComError(com::err::InvalidProcedureCall, "Unknown code page " + std::to_string(codePage));
    return convertTo(name, utf8);
}

std::string fromCodePage(std::string_view bytes, int codePage) {
    std::string name = charsetOfCodePage(codePage);
    if (name.empty())
        throw com::ComError(com::err::InvalidProcedureCall, "Unknown code page " + std::to_string(codePage));
    return convertFrom(name, bytes);
}

std::string toCharset(std::string_view utf8, std::string_view charset) {
    std::string name = iconvNameOf(charset);
    if (name.empty()) throw com::ComError(com::err::InvalidProcedureCall, "Unknown character set " + std::string(charset));
    return convertTo(name, utf8);
}

std::string fromCharset(std::string_view bytes, std::string_view charset) {
    std::string name = iconvNameOf(charset);
    if (name.empty()) throw com::ComError(com::err::InvalidProcedureCall, "Unknown character set " + std::string(charset));
    return convertFrom(name, bytes);
}

int ansiCodeOf(char32_t c) {
    // Outside 0x80..0x9F the code page and Unicode agree, so no search is needed.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    if (utf8::isRawByte(c)) return -1;
    // The position in the table gives the code: U+20AC is entry 0 and yields 0x80.
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == c) return 0x80 + i;
    return -1;
}

char32_t ansiChar(unsigned char code) {
    if (code >= 0x80 && code <= 0x9F) return kHigh1252[code - 0x80];
    return code;
}

}  // namespace platform::vb
