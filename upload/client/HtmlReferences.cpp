// HtmlReferences.cpp - the tag walk of the local file scan and the reference rewrite.
#include "upload/client/HtmlReferences.h"

#include <optional>

#include "platform/com/NoCase.h"
#include "upload/client/LocalPaths.h"
#include "upload/client/UploadFileRecord.h"

namespace scrivane::upload {

namespace {

// Walks HTML as plain bytes, without building a tree, to list the local files its attributes name,
// to rewrite references to one file, and also compares two files. Both HTML jobs start at
// bodyStart. The listing steps from tag to tag with nextTag, reads attributes with attributeOf and
// collects paths in one result string shared by its passes. The rewrite pays no heed to tag
// structure after that start: it tries matchAt character by character and copies the text around
// the matches to its output. No state outlives a call.
constexpr std::size_t npos = std::string_view::npos;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool isSep(char c) { return c == '/' || c == '\\'; }

std::size_t skipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && isBlank(s[i])) ++i;
    return i;
}

bool startsNoCase(std::string_view s, std::size_t i, std::string_view word) {
    return i <= s.size() && s.size() - i >= word.size() && platform::com::iequals(s.substr(i, word.size()), word);
}

// From "<!--": comments nest; the position after the "-->" closing the outermost one.
std::size_t skipComment(std::string_view s, std::size_t p) {
    // Counts the open comments: in "<!--a<!--b-->c-->" the first "-->" lowers the depth from 2 to
    // 1 and the second ends the walk. A comment left open runs to the end of the text.
    int depth = 1;
    std::size_t i = p + 4;
    while (i < s.size()) {
        auto open = s.find("<!--", i);
        auto close = s.find("-->", i);
        if (close == npos) return s.size();
        if (open != npos && open < close) {
            ++depth;
            i = open + 4;
        } else {
            i = close + 3;
            if (--depth == 0) return i;
        }
    }
    return s.size();
}

// From "<!" of a declaration: the position of its ">", quoted texts skipped whole.
std::size_t declarationEnd(std::string_view s, std::size_t p) {
    for (std::size_t i = p + 1; i < s.size(); ++i) {
        // A ">" inside quotes does not end the declaration, and an unclosed quote takes in the
        // rest of the text.
        if (s[i] == '"' || s[i] == '\'') {
            auto close = s.find(s[i], i + 1);
            if (close == npos) return s.size();
            i = close;
        } else if (s[i] == '>') {
            return i;
        }
    }
    return s.size();
}

// The next start tag's "<" after `pos`. When `pos` holds "<" of a script start tag the script's
// text is passed over; of a comment, the comment. `insideTag` says the search starts within a
// tag, so that tag's quoted values are passed over too.
std::size_t nextTag(std::string_view s, std::size_t pos, bool insideTag) {
    std::size_t i = skipBlanks(s, pos);
    bool inclusive = false;
    if (i < s.size() && s[i] == '<') {
        std::size_t name = skipBlanks(s, i + 1);
        if (startsNoCase(s, name, "script") &&
            (name + 6 == s.size() || isBlank(s[name + 6]) || s[name + 6] == '>')) {
            auto gt = s.find('>', i);
            if (gt == npos) return npos;
            if (s.substr(i, gt - i).find('/') == npos) {
                i = s.find("</", gt);
                if (i == npos) return npos;
            }
            insideTag = false;
        } else if (s.compare(i, 4, "<!--") == 0) {
            i = skipComment(s, i);
            insideTag = false;
            inclusive = true;  // a tag right after "-->" counts too
        } else {
            // Starting on an ordinary tag, the search first runs through that tag's own
            // attributes, so their quoted values have to be skipped.
            insideTag = true;
        }
    }
    bool inTag = insideTag;
    char previous = 0;
    // Starting one past i keeps a tag at i from being returned again, which would stop the
    // callers' loops from advancing.
    for (std::size_t j = inclusive ? i : i + 1; j < s.size(); ++j) {
        char c = s[j];
        if (c == '<') {
            std::size_t k = skipBlanks(s, j + 1);
            if (k < s.size() && s[k] == '/') {
                inTag = true;  // an end tag: passed over
                previous = '<';
                continue;
            }
            return j;
        }
        if (c == '>') {
            inTag = false;
        } else if ((c == '"' || c == '\'') && inTag && previous == '=') {
            // Only a quote inside a tag and after "=" gets here, so an apostrophe in running text
            // hides nothing. In alt="a<b" the jump to the closing quote keeps "<b" from being
            // taken for a tag.
            auto close = s.find(c, j + 1);
            if (close == npos) return npos;
            j = close;
            previous = c;
            continue;
        }
        // Blanks are not remembered, so in src = "a" the quote still counts as following the "=".
        if (!isBlank(c)) previous = c;
    }
    return npos;
}

bool isBodyTag(std::string_view s, std::size_t p) {
    if (p >= s.size() || s[p] != '<') return false;
    std::size_t name = skipBlanks(s, p + 1);
    if (!startsNoCase(s, name, "body")) return false;
    // The tag name must end here, otherwise "<bodyguard>" would pass as a body tag.
    std::size_t after = name + 4;
    return after == s.size() || isBlank(s[after]) || s[after] == '>' || s[after] == '/';
}

// Text without a body tag, such as a fragment, yields 0 and is searched from its beginning. A "<"
// at position 0 is tested directly because nextTag looks past the tag it starts on.
std::size_t bodyStart(std::string_view s) {
    for (std::size_t p = (!s.empty() && s[0] == '<') ? 0 : nextTag(s, 0, false); p != npos; p = nextTag(s, p, false))
        if (isBodyTag(s, p)) return p;
    return 0;
}

// An attribute written without "=" has found set and hasValue unset; findReferences ignores it as
// a path but accepts it as an empty title.
struct Attribute {
    bool found = false;
    bool hasValue = false;
    std::string value;
};

// The first attribute of that name in the start tag at `p`.
Attribute attributeOf(std::string_view s, std::size_t p, std::string_view wanted) {
    std::size_t i = skipBlanks(s, p + 1);
    while (i < s.size() && !isBlank(s[i]) && s[i] != '>' && s[i] != '/') ++i;
    for (;;) {
        i = skipBlanks(s, i);
        if (i >= s.size() || s[i] == '>' || s[i] == '/' || s[i] == '<') return {};
        std::size_t nameStart = i;
        while (i < s.size() && s[i] != '=' && !isBlank(s[i]) && s[i] != '>' && s[i] != '<') ++i;
        std::string_view name = s.substr(nameStart, i - nameStart);
        Attribute a;
        // j looks across blanks for the "=" while i stays at the end of the name, so after a name
        // without a value the loop goes on with the next attribute.
        std::size_t j = skipBlanks(s, i);
        if (j < s.size() && s[j] == '=') {
            std::size_t k = skipBlanks(s, j + 1);
            a.hasValue = true;
            if (k < s.size() && (s[k] == '"' || s[k] == '\'')) {
                auto close = s.find(s[k], k + 1);
                // An unclosed quote gives the value all the remaining text; i then lies past the
                // end, and the bounds check at the top of the loop stops the walk.
                if (close == npos) close = s.size();
                a.value = std::string(s.substr(k + 1, close - k - 1));
                i = close + 1;
            } else {
                std::size_t e = k;
                // An unquoted value keeps its inner slashes and ends only at a blank, ">" or "/>":
                // src=a/b.gif/> gives a/b.gif.
                while (e < s.size() && !isBlank(s[e]) && s[e] != '>' && !(s[e] == '/' && e + 1 < s.size() && s[e + 1] == '>'))
                    ++e;
                a.value = std::string(s.substr(k, e - k));
                i = e;
            }
        } else if (name.empty()) {
            ++i;  // a stray "=" or the like: step over it
            continue;
        }
        if (!name.empty() && platform::com::iequals(name, wanted)) {
            a.found = true;
            return a;
        }
    }
}

// True when the list holds the value anywhere: its first character exactly, the rest in any case.
bool listContains(std::string_view list, std::string_view value) {
    if (value.empty()) return true;
    for (std::size_t k = list.find(value[0]); k != npos; k = list.find(value[0], k + 1))
        if (list.size() - k >= value.size() && platform::com::iequals(list.substr(k + 1, value.size() - 1), value.substr(1)))
            return true;
    return false;
}

// Makes one pass for one attribute and appends to result. With "|" as delimiter, an existing
// /a.gif titled A followed by an existing /b.gif with neither title nor alt gives
// "/a.gif|A|/b.gif|".
void findReferences(std::string_view s, std::string_view attribute, std::string_view delimiter, std::string& result) {
    std::size_t p = bodyStart(s);
    while (p != npos && p < s.size()) {
        // bodyStart can return 0 for text that does not begin with a tag.
        if (s[p] != '<') {
            p = nextTag(s, p, false);
            continue;
        }
        std::size_t name = skipBlanks(s, p + 1);
        if (name < s.size() && s[name] == '!') {
            if (s.compare(p, 4, "<!--") == 0) {
                p = nextTag(s, p, false);  // passes the comment, a tag right after it included
            } else {
                std::size_t gt = declarationEnd(s, p);
                // The search resumes at the declaration's ">", so a "<" in its quoted texts is not
                // seen. An unclosed declaration ends the pass.
                p = gt < s.size() ? nextTag(s, gt, false) : npos;
            }
            continue;
        }
        Attribute a = attributeOf(s, p, attribute);
        if (a.found && a.hasValue) {
            std::string path = NormalizeFileUrl(a.value);
            // LocalFileExists is asked last because it goes to the file system; the string tests
            // spare that call for empty and already listed paths.
            if (!path.empty() && !listContains(result, path) && LocalFileExists(path)) {
                if (!result.empty()) result += delimiter;
                result += path;
                result += delimiter;
                Attribute title = attributeOf(s, p, "title");
                // A title that is present but empty still wins over alt.
                if (title.found) {
                    result += title.value;
                } else {
                    Attribute alt = attributeOf(s, p, "alt");
                    if (alt.found) result += alt.value;
                }
            }
        }
        // Starting at the tag name and not at its "<" keeps nextTag from applying its script rule,
        // so script text is scanned; passing true makes it skip this tag's quoted values.
        p = nextTag(s, name, true);
    }
}

std::size_t codePointLength(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The UTF-8 lead byte gives the length: 0xC3 gives 2. A byte that cannot start a character
    // counts as 1, and the cap on the next line keeps the step inside the text. The caller must
    // pass i below s.size().
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

// How many bytes of the HTML at `i` the name matches, or npos.
std::size_t matchAt(std::string_view html, std::size_t i, std::string_view name) {
    // An empty name must match nothing: a match of length 0 would leave ReplaceFileReferences at
    // the same position forever.
    if (name.empty() || i >= html.size()) return npos;
    if (isSep(name[0]) && !isSep(html[i])) return npos;
    std::size_t j = i;
    for (std::size_t k = 0; k < name.size();) {
        if (j >= html.size()) return npos;
        std::size_t nk = codePointLength(name, k);
        std::size_t nj = codePointLength(html, j);
        // A separator in the HTML stands for whatever character the name has here, so "a\b.gif"
        // matches the name "a/b.gif". Both sides advance by their own character lengths, so the
        // returned byte count can differ from the name's size.
        if (!isSep(html[j])) {
            if (nk == 1 && nj == 1) {
                if (!asciiEqualNoCase(html[j], name[k])) return npos;
            } else if (html.substr(j, nj) != name.substr(k, nk)) {
                return npos;
            }
        }
        j += nj;
        k += nk;
    }
    return j - i;
}

bool sameName(std::string_view a, std::string_view b) { return platform::com::iequals(a, b); }

// Goes over the input once, so the "&" of a reference just written is not escaped again. The input
// is taken as plain text, not as already escaped HTML.
std::string escapedForAttribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string FindLocalFileList(std::string_view html, std::string_view delimiter) {
    std::string result;
    if (html.empty()) return result;
    // The passes share result, so a file found through src is not listed again for href.
    for (const char* attribute : {"src", "href", "background"}) findReferences(html, attribute, delimiter, result);
    return result;
}

std::string ReplaceFileReferences(std::string_view html, std::string oldName, std::string newName) {
    for (auto& c : oldName)
        if (c == '\\') c = '/';
    for (auto& c : newName)
        if (c == '\\') c = '/';
    // The name lands in attribute values (quoted either way) and text: written so that it stays
    // one value, whatever it holds.
    newName = escapedForAttribute(newName);
    std::string encoded = PercentEncode(oldName);
    // A name that encoding leaves unchanged needs only one search; for "a b.gif" the text is also
    // searched for "a%20b.gif".
    bool useEncoded = !sameName(encoded, oldName);

    std::string out;
    std::size_t start = bodyStart(html);
    out.append(html.substr(0, start));
    std::size_t pos = start;
    for (;;) {
        std::size_t at = npos, length = 0;
        // Stepping by whole characters keeps a match in well-formed text from beginning in the
        // middle of a multi-byte character.
        for (std::size_t i = pos; i < html.size(); i += codePointLength(html, i)) {
            std::size_t n = useEncoded ? matchAt(html, i, encoded) : npos;
            if (n == npos) n = matchAt(html, i, oldName);
            if (n != npos) {
                at = i;
                length = n;
                break;
            }
        }
        if (at == npos) {
            out.append(html.substr(pos));
            return out;
        }
        std::size_t copyEnd = at;
        if (at > pos && isSep(html[at - 1])) {
            // The name follows a folder or a file: prefix: replace the value from its start,
            // never reaching past the attribute value itself.
            for (std::size_t k = at; k > pos; --k) {
                char c = html[k - 1];
                if (c == '"' || c == '\'' || c == '(' || c == '=') {
                    copyEnd = k;
                    break;
                }
                if (isBlank(c) || c == '<' || c == '>') break;
            }
        }
        out.append(html.substr(pos, copyEnd - pos));
        out.append(newName);
        // Continues behind the match in the source text, so a new name that contains the old one
        // is not replaced again.
        pos = at + length;
    }
}

int SameFileContent(const std::string& first, const std::string& second) {
    if (!LocalFileExists(first) || !LocalFileExists(second)) return 0;
    UploadFileRecord a, b;
    a.Open(first);
    b.Open(second);
    // A file can disappear between the existence test and Open, so its absence is checked once
    // more.
    if (a.openError() == UploadFileRecord::NotFound || b.openError() == UploadFileRecord::NotFound) return 0;
    // Differing sizes settle the matter before a checksum is computed. Bytes after the first 4096
    // are not compared, so -1 does not prove that longer files are identical.
    if (a.size() != b.size()) return 0;
    if (a.ExtensionId() != b.ExtensionId()) return 0;
    return a.FileChecksum(4096) == b.FileChecksum(4096) ? -1 : 0;
}

}  // namespace scrivane::upload
