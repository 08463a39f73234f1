// Entities.cpp - the HTML 4 entity table and reference decoding.
#include "platform/dom/Entities.h"

#include <unordered_map>

#include "platform/vb/Utf8.h"

namespace platform::dom::entities {
namespace {

// Turns character references in HTML text into UTF-8 characters. decodeInto copies the text
// between ampersands unchanged and hands each ampersand to decodeOne, which handles numeric
// references itself and sends names through lookup to this table. decodeOne either appends one
// character and returns the bytes it used, or appends nothing and returns 0, and decodeInto then
// writes the ampersand as plain text. The only shared state is the table, which is not changed
// once it is built.
const std::unordered_map<std::string_view, char32_t>& table() {
    // Built on the first call, which C++ makes thread-safe for a local static. The keys are views
    // of string literals, so they stay valid for the whole run; a key viewing a temporary string
    // would dangle.
    static const std::unordered_map<std::string_view, char32_t> t = {
        {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62}, {"nbsp", 160}, {"iexcl", 161},
        {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165}, {"brvbar", 166}, {"sect", 167},
        {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171}, {"not", 172}, {"shy", 173}, {"reg", 174},
        {"macr", 175}, {"deg", 176}, {"plusmn", 177}, {"sup2", 178}, {"sup3", 179}, {"acute", 180},
        {"micro", 181}, {"para", 182}, {"middot", 183}, {"cedil", 184}, {"sup1", 185}, {"ordm", 186},
        {"raquo", 187}, {"frac14", 188}, {"frac12", 189}, {"frac34", 190}, {"iquest", 191}, {"Agrave", 192},
        {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195}, {"Auml", 196}, {"Aring", 197}, {"AElig", 198},
        {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204},
        {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210},
        {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"times", 215}, {"Oslash", 216},
        {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222},
        {"szlig", 223}, {"agrave", 224}, {"aacute", 225}, {"acirc", 226}, {"atilde", 227}, {"auml", 228},
        {"aring", 229}, {"aelig", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234},
        {"euml", 235}, {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239}, {"eth", 240},
        {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244}, {"otilde", 245}, {"ouml", 246},
        {"divide", 247}, {"oslash", 248}, {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251}, {"uuml", 252},
        {"yacute", 253}, {"thorn", 254}, {"yuml", 255}, {"OElig", 338}, {"oelig", 339}, {"Scaron", 352},
        {"scaron", 353}, {"Yuml", 376}, {"fnof", 402}, {"circ", 710}, {"tilde", 732}, {"Alpha", 913},
        {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917}, {"Zeta", 918}, {"Eta", 919},
        {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926},
        {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933},
        {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937}, {"alpha", 945}, {"beta", 946},
        {"gamma", 947}, {"delta", 948}, {"epsilon", 949}, {"zeta", 950}, {"eta", 951}, {"theta", 952},
        {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958},
        {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962}, {"sigma", 963}, {"tau", 964},
        {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969}, {"thetasym", 977},
        {"upsih", 978}, {"piv", 982}, {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204},
        {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216},
        {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222},
        {"dagger", 8224}, {"Dagger", 8225}, {"bull", 8226}, {"hellip", 8230}, {"permil", 8240},
        {"prime", 8242}, {"Prime", 8243}, {"lsaquo", 8249}, {"rsaquo", 8250}, {"oline", 8254},
        {"frasl", 8260}, {"euro", 8364}, {"image", 8465}, {"weierp", 8472}, {"real", 8476}, {"trade", 8482},
        {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595}, {"harr", 8596},
        {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660},
        {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709}, {"nabla", 8711}, {"isin", 8712},
        {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727},
        {"radic", 8730}, {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743}, {"or", 8744},
        {"cap", 8745}, {"cup", 8746}, {"int", 8747}, {"there4", 8756}, {"sim", 8764}, {"cong", 8773},
        {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834},
        {"sup", 8835}, {"nsub", 8836}, {"sube", 8838}, {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855},
        {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970},
        {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674}, {"spades", 9824}, {"clubs", 9827},
        {"hearts", 9829}, {"diams", 9830}};
    return t;
}

// Windows-1252 printable characters at 128-159, as browsers read numeric references to them.
constexpr char32_t kCp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Tests ASCII ranges only, without the locale, so a byte of a multi-byte UTF-8 character ends an
// entity name.
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Decodes the reference starting at text[i] == '&'; returns the bytes consumed, 0 for none.
std::size_t decodeOne(std::string& out, std::string_view text, std::size_t i, bool inAttribute) {
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '#') {
        ++j;
        bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
        if (hex) ++j;
        // Remembered so that a reference without digits can be told from one whose value is 0.
        std::size_t digitsStart = j;
        std::uint32_t code = 0;
        bool overflow = false;
        while (j < text.size()) {
            char c = text[j];
            int d = c >= '0' && c <= '9' ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
            if (d < 0) break;
            code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            // The value is pinned just above the Unicode range while the remaining digits are
            // still consumed. The next step then gives at most 0x110000 * 16 + 15, which fits in
            // 32 bits, so a long run of digits cannot wrap round to a valid code point.
            if (code > 0x10FFFF) overflow = true, code = 0x110000;
            ++j;
        }
        // "&#" or "&#x" without a digit is no reference; nothing has been appended yet, so the
        // caller can keep it as written.
        if (j == digitsStart) return 0;
        if (j < text.size() && text[j] == ';') ++j;
        char32_t c = static_cast<char32_t>(code);
        // The replacement comes before the Windows-1252 step, so kCp1252 is indexed only with 0 to
        // 31. For example, "&#150;" reads entry 22 and gives U+2013, an en dash.
        if (overflow || c == 0 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        else if (c >= 128 && c < 160) c = kCp1252[c - 128];
        platform::vb::utf8::append(out, c);
        return j - i;
    }
    while (j < text.size() && isAlnum(text[j]) && j - i < 12) ++j;
    // The scan stops after 11 name characters, more than the longest name in the table needs. An
    // ampersand followed by a space, a sign or the end of the text has no name and stays plain.
    if (j == i + 1) return 0;
    // The name is the whole run of letters and digits, not its longest known beginning: "&ampx"
    // looks up "ampx", finds nothing and stays as written.
    std::string_view name = text.substr(i + 1, j - i - 1);
    char32_t c = lookup(name);
    // 0 can mean unknown because no table entry has that value.
    if (!c) return 0;
    bool semicolon = j < text.size() && text[j] == ';';
    // In text "&lt 5" decodes but "&copy 5" does not. In an attribute neither does, which keeps a
    // URL such as "?a=1&lt=2" intact.
    if (!semicolon) {
        bool common = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "nbsp";
        if (inAttribute || !common) return 0;
    }
    platform::vb::utf8::append(out, c);
    // Counts the ampersand, the name and the semicolon if there is one: 4 for "&lt;", 3 for "&lt"
    // before a space.
    return j - i + (semicolon ? 1 : 0);
}

}  // namespace

char32_t lookup(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? 0 : it->second;
}

// Appends without clearing what out already holds. The text must not be a view into out, since
// growing the string could move its storage.
void decodeInto(std::string& out, std::string_view text, bool inAttribute) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, amp - i));
        std::size_t used = decodeOne(out, text, amp, inAttribute);
        // Only the ampersand is passed over, so the scan resumes at the very next byte and still
        // finds a reference there: "&&lt;" gives "&<".
        if (used == 0) {
            out.push_back('&');
            i = amp + 1;
        } else {
            // Continues behind the reference in the source, so decoded output is never decoded
            // again: "&amp;lt;" gives the text "&lt;", not "<".
            i = amp + used;
        }
    }
}

}  // namespace platform::dom::entities
