// MarkupAsRead.cpp - the unchanged start and end of an XML document taken from the text as read.
#include "editor/customtags/xml/MarkupAsRead.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/dom/Entities.h"

namespace scrivane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A piece of the document: a tag, a comment, an instruction, a declaration or a run of text (a
// run of blanks alone between two pieces is no piece); `key` is what it means.
struct Piece {
    std::size_t begin = 0, end = 0;
    std::string key;
};

// The end of the markup at `at` ("<"), after its ">"; the text's end when it has none.
std::size_t MarkupEnd(std::string_view x, std::size_t at) {
    auto after = [&](std::string_view close, std::size_t from) {
        const std::size_t e = x.find(close, from);
        return e == std::string_view::npos ? x.size() : e + close.size();
    };
    if (x.compare(at, 4, "<!--") == 0) return after("-->", at + 4);
    if (x.compare(at, 9, "<![CDATA[") == 0) return after("]]>", at + 9);
    if (x.compare(at, 2, "<?") == 0) return after("?>", at + 2);
    // A tag or a declaration: quotes and a document type's internal subset hold ">" of their own.
    char quote = 0;
    int subset = 0;
    for (std::size_t i = at + 1; i < x.size(); ++i) {
        const char c = x[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' && x[at + 1] == '!') {
            ++subset;
        } else if (c == ']' && subset > 0) {
            --subset;
        } else if (c == '>' && subset == 0) {
            return i + 1;
        }
    }
    return x.size();
}

std::string Decoded(std::string_view raw, bool attribute) {
    std::string out;
    platform::dom::entities::decodeInto(out, raw, attribute);
    return out;
}

// A tag's meaning: start, end or empty, its name, and its attributes by name.
std::string TagKey(std::string_view tag) {
    std::size_t i = 1;
    char kind = 's';
    if (i < tag.size() && tag[i] == '/') {
        kind = 'e';
        ++i;
    }
    std::size_t last = tag.size() >= 2 ? tag.size() - 2 : tag.size();
    if (kind == 's' && last < tag.size() && tag[last] == '/') kind = 'x';
    const std::size_t nameStart = i;
    while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>' && tag[i] != '/') ++i;
    std::string key(1, kind);
    key.append(tag.substr(nameStart, i - nameStart));
    std::vector<std::string> attributes;
    while (i < tag.size()) {
        while (i < tag.size() && (IsBlank(tag[i]) || tag[i] == '/' || tag[i] == '>')) ++i;
        if (i >= tag.size()) break;
        const std::size_t name = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
        std::string attribute(tag.substr(name, i - name));
        while (i < tag.size() && IsBlank(tag[i])) ++i;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && IsBlank(tag[i])) ++i;
            std::size_t from = i, to = i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char q = tag[i];
                from = i + 1;
                to = tag.find(q, from);
                if (to == std::string_view::npos) to = tag.size();
                i = std::min(tag.size(), to + 1);
            } else {
                while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != '>') ++i;
                to = i;
            }
            attribute += '=';
            attribute += Decoded(tag.substr(from, to - from), true);
        }
        if (attribute.empty()) {
            ++i;
            continue;
        }
        attributes.push_back(std::move(attribute));
    }
    std::sort(attributes.begin(), attributes.end());
    for (const std::string& a : attributes) {
        key.push_back('\0');
        key += a;
    }
    return key;
}

// Text means its characters, its blanks each run one blank.
std::string TextKey(std::string_view text) {
    std::string decoded = Decoded(text, false), key;
    bool blank = true;
    for (char c : decoded) {
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !key.empty()) key.push_back(' ');
        blank = false;
        key.push_back(c);
    }
    return "t" + key;
}

std::vector<Piece> Pieces(std::string_view x) {
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < x.size();) {
        Piece p;
        p.begin = at;
        std::size_t next = at;
        if (x[at] == '<') {
            p.end = next = MarkupEnd(x, at);
            const std::string_view markup = x.substr(at, p.end - at);
            const bool tag = markup.size() > 1 && markup[1] != '!' && markup[1] != '?';
            p.key = tag ? TagKey(markup) : "m" + std::string(markup);
        } else {
            p.end = next = std::min(x.size(), x.find('<', at));
            const std::string_view text = x.substr(at, p.end - at);
            if (std::all_of(text.begin(), text.end(), IsBlank)) {
                at = p.end;
                continue;
            }
            p.key = TextKey(text);
            // Its blanks at either end are the blanks between the pieces.
            while (IsBlank(x[p.begin])) ++p.begin;
            while (IsBlank(x[p.end - 1])) --p.end;
        }
        pieces.push_back(std::move(p));
        at = next;
    }
    return pieces;
}

}  // namespace

std::string MarkupAsRead(std::string_view read, std::string_view written) {
    const std::vector<Piece> r = Pieces(read), w = Pieces(written);
    if (r.empty() || w.empty()) return std::string(written);
    const std::size_t a = r.size(), b = w.size();
    std::size_t p = 0;
    while (p < a && p < b && r[p].key == w[p].key) ++p;
    if (p == a && p == b) return std::string(read);
    std::size_t s = 0;
    while (s < a - p && s < b - p && r[a - 1 - s].key == w[b - 1 - s].key) ++s;
    // The read start with its blanks up to the first piece that differs; the written stretch
    // from there (with the written blanks before it where the read text has nothing left); the
    // read end from its first unchanged piece, with the read blanks before it and after the last.
    std::string out(read.substr(0, p < a ? r[p].begin : r[a - 1].end));
    if (b - s > p) {
        const std::size_t from = p < a ? w[p].begin : w[p - 1].end;
        out.append(written.substr(from, w[b - s - 1].end - from));
        out.append(read.substr(s == 0 ? r[a - 1].end : a - s > 0 ? r[a - s - 1].end : 0));
    } else {
        out.append(read.substr(s > 0 ? r[a - s].begin : r[a - 1].end));
    }
    return out;
}

}  // namespace scrivane
