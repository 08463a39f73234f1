// CharacterFilters.cpp - the service's character filters: references to characters and back,
// carriage returns, line feeds and the Windows-1252 range.
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/TextChars.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"

namespace scrivane {
namespace {

// The strings these filters were written for hold 16-bit units, where a character beyond the
// basic plane is two halves; ours hold whole characters. Such a character counts as one code above
// 255 and is written as one reference to its code point: a reference to either half alone would be
// no character at all.
std::int32_t codeOf(char32_t c) { return static_cast<std::int32_t>(c); }

constexpr char32_t kLastCodePoint = 0x10FFFF;
bool isHighHalf(std::int32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool isLowHalf(std::int32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

std::string referenceOf(std::int32_t code) {
    if (code > 0xFFFF) return "&#" + std::to_string(code) + ";";
    return modFilterHtml::NumericCharRef(code);
}

void replaceAt(Chars& t, long& i, const Chars& with) {
    t.replace(static_cast<std::size_t>(i - 1), 1, with);
    i += text::len(with);
}

}  // namespace

void CDOMFilterService::CharRefToUnicode(std::string& html) {
    Chars t = text::toChars(html);
    long start = 1;
    while (start >= 1 && start <= text::len(t)) {
        start = text::find(t, U"&#", start);
        if (start == 0) break;
        long semi = text::find(t, U";", start);
        if (semi == 0) break;
        std::string ref = text::toUtf8(text::mid(t, start, semi - start + 1));
        std::int32_t code = modHtml::ParseNumericValue(ref);
        if (code < 0 || code > static_cast<std::int32_t>(kLastCodePoint)) {
            html = text::toUtf8(t);
            throw platform::com::ComError(platform::com::err::InvalidProcedureCall, "DOMFilter",
                                          "Invalid procedure call or argument");
        }
        long end = semi;  // the last position the character replaces
        if (isHighHalf(code) && text::mid(t, semi + 1, 2) == U"&#") {
            // The two halves of one character, as a writer of 16-bit units spells it.
            if (long next = text::find(t, U";", semi + 1)) {
                std::int32_t low = modHtml::ParseNumericValue(text::toUtf8(text::mid(t, semi + 1, next - semi)));
                if (isLowHalf(low)) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    end = next;
                }
            }
        }
        if (isHighHalf(code) || isLowHalf(code)) {
            // Half a character alone is none: the reference stays as written.
            start = semi + 1;
            continue;
        }
        t.replace(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1),
                  Chars(1, static_cast<char32_t>(code)));
    }
    html = text::toUtf8(t);
}

std::string CDOMFilterService::EntityForCode(std::int32_t code) {
    static const std::pair<std::int32_t, const char*> entities[] = {
        {338, "&OElig;"},  {339, "&oelig;"},  {352, "&Scaron;"}, {353, "&scaron;"}, {376, "&Yuml;"},
        {710, "&circ;"},   {732, "&tilde;"},  {8194, "&ensp;"},  {8195, "&emsp;"},  {8201, "&thinsp;"},
        {8204, "&zwnj;"},  {8205, "&zwj;"},   {8206, "&lrm;"},   {8207, "&rlm;"},   {8211, "&ndash;"},
        {8212, "&mdash;"}, {8216, "&lsquo;"}, {8217, "&rsquo;"}, {8218, "&sbquo;"}, {8220, "&ldquo;"},
        {8221, "&rdquo;"}, {8222, "&bdquo;"}, {8224, "&dagger;"}, {8225, "&Dagger;"}, {8240, "&permil;"},
        {8249, "&lsaquo;"}, {8250, "&rsaquo;"}, {8364, "&euro;"}};
    for (const auto& [c, e] : entities)
        if (c == code) return e;
    return referenceOf(code);
}

void CDOMFilterService::FilterUnicodeChars(std::string& html, bool asReference) {
    Chars t = text::toChars(html);
    long i = 1;
    while (i <= text::len(t)) {
        std::int32_t code = codeOf(text::at(t, i));
        if (code <= 255) {
            ++i;
            continue;
        }
        std::string with = asReference ? referenceOf(code) : EntityForCode(code);
        replaceAt(t, i, text::toChars(with));
    }
    html = text::toUtf8(t);
}

void CDOMFilterService::ReplaceSpecialChars(std::string& html, const std::string& crTreatment,
                                            const std::string& lfTreatment, bool asReference) {
    enum class Treat { Remove, Keep, Replace };
    auto treatment = [](const std::string& setting, const char* keep, const char* charref, Chars& with) {
        std::string low = platform::vb::LCase(setting);
        if (setting.empty()) return Treat::Remove;
        if (low == keep) return Treat::Keep;
        with = text::toChars(low == "charref" ? std::string(charref) : setting);
        return Treat::Replace;
    };
    Chars crWith, lfWith;
    Treat cr = treatment(crTreatment, "cr", "&#13;", crWith);
    Treat lf = treatment(lfTreatment, "lf", "&#10;", lfWith);
    Chars t = text::toChars(html);
    long i = 1;
    while (i <= text::len(t)) {
        update();
        std::int32_t code = codeOf(text::at(t, i));
        if (code == 13 || code == 10) {
            Treat how = code == 13 ? cr : lf;
            if (how == Treat::Remove) t.erase(static_cast<std::size_t>(i - 1), 1);
            else if (how == Treat::Keep) ++i;
            else replaceAt(t, i, code == 13 ? crWith : lfWith);
            continue;
        }
        bool cp1252 = code == 128 || (code >= 130 && code <= 140) || code == 142 || (code >= 145 && code <= 156) ||
                      code == 158 || code == 159;
        if (asReference && (cp1252 || code > 255)) replaceAt(t, i, text::toChars(referenceOf(code)));
        else ++i;
    }
    html = text::toUtf8(t);
}

}  // namespace scrivane
