// Entities.cpp - the HTML 4.01 character entity table (Latin-1, symbols, special).
#include "cleaner/engine/Entities.h"

#include <climits>
#include <cstring>
#include <unordered_map>

#include "cleaner/engine/CharClasses.h"

namespace scrivane::cleaner {

namespace {

// Translates character references both ways between names and code points. This constant table is
// the single source; index() lays two hash maps over it on first use, by name for EntityByName and
// EntityCodeOf, by code for EntityNameOfCode. Numeric references bypass the table and are read by
// leadingNumber. PreservedChars is a set of characters that EntityNameOfCode consults first and
// for which it gives no name.
const EntityDef kEntities[] = {
    // Latin-1
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171},
    {"not", 172}, {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177},
    {"sup2", 178}, {"sup3", 179}, {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183},
    {"cedil", 184}, {"sup1", 185}, {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195},
    {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201},
    {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207},
    {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213},
    {"Ouml", 214}, {"times", 215}, {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225},
    {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231},
    {"egrave", 232}, {"eacute", 233}, {"ecirc", 234}, {"euml", 235}, {"igrave", 236}, {"iacute", 237},
    {"icirc", 238}, {"iuml", 239}, {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243},
    {"ocirc", 244}, {"otilde", 245}, {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251}, {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    // Symbols, mathematical symbols and Greek letters
    {"fnof", 402}, {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923},
    {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931},
    {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937},
    {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949}, {"zeta", 950},
    {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956},
    {"nu", 957}, {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962},
    {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968},
    {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982}, {"bull", 8226}, {"hellip", 8230},
    {"prime", 8242}, {"Prime", 8243}, {"oline", 8254}, {"frasl", 8260}, {"weierp", 8472},
    {"image", 8465}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593},
    {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657},
    {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707},
    {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719},
    {"sum", 8721}, {"minus", 8722}, {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734},
    {"ang", 8736}, {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747},
    {"there4", 8756}, {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801},
    {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838},
    {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968},
    {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674},
    {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
    // Special: markup-significant and internationalization characters
    {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig", 339}, {"Scaron", 352},
    {"scaron", 353}, {"Yuml", 376}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194}, {"emsp", 8195},
    {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211},
    {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221},
    {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240}, {"lsaquo", 8249},
    {"rsaquo", 8250}, {"euro", 8364},
};
// Only rows are counted: a name entered twice in place of another would pass here but make
// EntityTableSize return 251.
static_assert(sizeof(kEntities) / sizeof(kEntities[0]) == 252, "HTML 4.01 defines 252 entities");

// Both maps point into kEntities, and the name keys view its strings, so the table must stay
// constant and outlive them. Names differ by case: prime is 8242, Prime 8243.
struct Index {
    std::unordered_map<std::string_view, const EntityDef*> byName;
    std::unordered_map<int, const EntityDef*> byCode;
    Index() {
        for (const EntityDef& e : kEntities) {
            byName.emplace(e.name, &e);
            byCode.emplace(e.code, &e);  // keeps the first entry of a code
        }
    }
};

const Index& index() {
    // A local static is built at the first call, so lookups work even during the start-up of other
    // files, and the language makes that first construction thread-safe.
    static const Index i;
    return i;
}

// Leading digits of the base; values too large for an int stay at INT_MAX.
int leadingNumber(std::string_view digits, int base) {
    // The wider type holds INT_MAX * 16 + 15, so a step cannot overflow before it is cut back.
    // Reading "65;" in base 10 gives 6, then 65, and stops at the semicolon; no digits at all give
    // 0.
    long long v = 0;
    for (char ch : digits) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else break;
        v = v * base + d;
        // Cutting back after each digit keeps the value at the limit however many digits follow.
        if (v > INT_MAX) v = INT_MAX;
    }
    return static_cast<int>(v);
}

}  // namespace

const EntityDef* EntityByName(std::string_view name) {
    // The match is exact and needs the bare name: "amp" is found, while "AMP", "&amp" and "amp;"
    // are not.
    const auto& m = index().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

// Takes a reference with its ampersand: "&amp" gives 38, "&#65" and "&#x41" both give 65. A
// numeric one may carry a trailing semicolon, since reading stops there, but "&amp;" gives 0
// because the name is looked up whole. The result 0 stands for no ampersand, an unknown name and a
// number without digits alike.
int EntityCodeOf(std::string_view reference) {
    if (reference.empty() || reference[0] != '&') return 0;
    std::string_view rest = reference.substr(1);
    if (!rest.empty() && rest[0] == '#') {
        // The length test keeps a bare "&#" from being read past its end; it falls to the decimal
        // case and gives 0.
        if (rest.size() > 1 && rest[1] == 'x') return leadingNumber(rest.substr(2), 16);
        return leadingNumber(rest.substr(1), 10);
    }
    const EntityDef* e = EntityByName(rest);
    return e ? e->code : 0;
}

std::size_t EntityTableSize() { return index().byName.size(); }

void PreservedChars::Set(const char* text) {
    // Null leaves the current set as it is, whereas an empty string clears it.
    if (!text) return;
    Set(std::string_view(text));
}

void PreservedChars::Set(std::string_view text) {
    // Both members are cleared first because a call replaces the set and does not add to it; the
    // zero fill also provides the end mark for a text shorter than the array.
    bytes_.fill(0);
    members_.reset();
    // Text beyond the array's size is dropped, and those characters do not become members either,
    // since the set is built from the copy.
    std::size_t n = text.size() < bytes_.size() ? text.size() : bytes_.size();
    std::memcpy(bytes_.data(), text.data(), n);
    // The loop ends at the first zero byte or, when the text fills the array, at its end. Reading
    // bytes as unsigned gives those above 127 an index of 128 to 255 instead of a negative one.
    for (unsigned char b : bytes_) {
        if (b == 0) break;
        members_.set(b);
    }
}

const char* EntityNameOfCode(int code, const PreservedChars& preserved) {
    // Null here means that the character has a name but should not be written by it; callers
    // cannot tell this from a code without an entity. Code 160 gives "nbsp" unless it is
    // preserved.
    if (preserved.Contains(code)) return nullptr;
    const auto& m = index().byCode;
    auto it = m.find(code);
    // The pointer can be used as a C string because each name in the table is a whole literal with
    // its closing zero; it stays valid for the life of the program.
    return it == m.end() ? nullptr : it->second->name.data();
}

}  // namespace scrivane::cleaner
