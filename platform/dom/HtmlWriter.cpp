// HtmlWriter.cpp - markup in the old browser's form (rules in HtmlWriter.h).
#include "platform/dom/HtmlWriter.h"

#include <algorithm>
#include <array>

#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"

namespace platform::dom {
namespace {

bool safeUnquoted(std::string_view v) {
    if (v.empty()) return false;
    for (char c : v) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.' || c == '_' || c == ':' || c == '#' || c == '+';
        if (!ok) return false;
    }
    return true;
}

// The bytes appendEscaped may write otherwise: the rest is copied a run at a time.
constexpr auto kMayEscape = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("&<>\"'\xC2")) t[c] = true;
    return t;
}();
inline bool mayEscape(char c) { return kMayEscape[static_cast<unsigned char>(c)]; }

void appendEscaped(std::string& out, std::string_view text, char quote) {
    std::size_t plain = 0;  // where the run of bytes written as they are began
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!mayEscape(c)) continue;
        std::string_view escape;
        if (c == '&') escape = "&amp;";
        else if (quote == 0 && c == '<') escape = "&lt;";
        // In a quoted value "<%" opens a server block that the reader reads to its "%>", past the
        // closing quote: one without an end is written as the text it is.
        else if (c == '<' && i + 1 < text.size() && text[i + 1] == '%' && text.find("%>", i + 2) == std::string_view::npos)
            escape = "&lt;";
        else if (quote == 0 && c == '>') escape = "&gt;";
        else if (quote == '"' && c == '"') escape = "&quot;";
        else if (quote == '\'' && c == '\'') escape = "&#39;";
        else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') escape = "&nbsp;";
        else continue;
        out.append(text.substr(plain, i - plain));
        out.append(escape);
        if (c == '\xC2') ++i;
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

void writeAttr(std::string& out, const AttrView& a) {
    out.push_back(' ');
    out += a.name;
    if (a.quoting == AttrQuoting::Bare) return;
    out.push_back('=');
    bool quote = a.quoting == AttrQuoting::Quoted || !safeUnquoted(a.value);
    if (!quote) {
        out += a.value;
        return;
    }
    char q = (a.value.find('"') != std::string_view::npos && a.value.find('\'') == std::string_view::npos) ? '\'' : '"';
    out.push_back(q);
    appendEscaped(out, a.value, q);
    out.push_back(q);
}

// The tag name as tagName() gives it, without a string of its own.
void appendTagName(std::string& out, const Element& e) {
    out += e.isKnown() ? info::upperName(e.nameInfo().id) : std::string_view(e.writtenName());
}

void appendStartTag(std::string& out, const Element& e) {
    out.push_back('<');
    appendTagName(out, e);
    const auto& attrs = e.attributes();
    // A long list gets room for its text at once (its names and values, and a blank, "=" and two
    // quotes each), so that the text is not moved, read and written whole, each time it outgrows
    // its room.
    constexpr std::size_t kRoomFrom = 64;
    if (attrs.size() >= kRoomFrom) out.reserve(out.size() + attrs.textSize() + attrs.size() * 4 + 16);
    for (const auto& a : attrs) writeAttr(out, a);
    // A Boolean attribute whose name ends in "/" keeps a blank before ">", which would else read
    // as the empty-element mark "/>".
    if (out.back() == '/') out.push_back(' ');
    out += (!e.isKnown() && e.selfClosing() && !e.hasChildNodes()) ? " />" : ">";
}

bool rawParent(const Node& text) {
    const Element* p = text.parentElement();
    // Raw text that decodes no references (TEXTAREA's and TITLE's do) is written as it stands.
    return p && p->nameInfo().has(info::RawText) && !p->nameInfo().has(info::DecodesText);
}

// An element the reader made up, inside the tree being written: its children only.
bool tagless(const Node& n, const Node& root) {
    if (&n == &root || !n.isElement()) return false;
    auto& e = static_cast<const Element&>(n);
    return e.implied() && e.attributes().empty();
}

// Iterative walk: an explicit stack of open elements, so depth costs no call stack.
void writeTree(std::string& out, const Node& root, bool includeRoot) {
    auto open = [&](const Node& n) -> bool {  // true when the node's children follow
        switch (n.nodeType()) {
        case NodeType::Element: {
            auto& e = static_cast<const Element&>(n);
            if (tagless(e, root)) return true;
            appendStartTag(out, e);
            if (e.isVoid()) return false;
            if (!e.isKnown() && e.selfClosing() && !e.hasChildNodes()) return false;
            return true;
        }
        case NodeType::Text:
            if (rawParent(n)) out += static_cast<const Text&>(n).data();
            else appendEscaped(out, static_cast<const Text&>(n).data(), 0);
            return false;
        case NodeType::Comment:
            out += "<!--";
            out += static_cast<const Comment&>(n).data();
            out += "-->";
            return false;
        case NodeType::ProcessingInstruction:
        case NodeType::DocumentType:
            out += static_cast<const CharacterData&>(n).data();
            return false;
        default:
            return true;
        }
    };
    auto close = [&](const Node& n) {
        if (!n.isElement()) return;
        auto& e = static_cast<const Element&>(n);
        if (e.isVoid() || e.beyondNesting() || tagless(e, root) || (!e.isKnown() && e.selfClosing() && !e.hasChildNodes()))
            return;
        out += "</";
        appendTagName(out, e);
        out.push_back('>');
    };
    if (includeRoot && !open(root)) return;
    const Node* n = root.firstChild();
    while (n) {
        bool descend = open(*n);
        if (descend && n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        if (descend) close(*n);
        // Climb while there is no next sibling, closing the elements left.
        while (n && n != &root && !n->nextSibling()) {
            n = n->parentNode();
            if (n && n != &root) close(*n);
        }
        if (!n || n == &root) break;
        n = n->nextSibling();
    }
    if (includeRoot) close(root);
}

}  // namespace

std::string HtmlWriter::startTag(const Element& e) {
    std::string out;
    appendStartTag(out, e);
    return out;
}

void HtmlWriter::write(std::string& out, const Node& node) { writeTree(out, node, true); }

std::string HtmlWriter::outerHTML(const Node& node) {
    std::string out;
    writeTree(out, node, true);
    return out;
}

std::string HtmlWriter::innerHTML(const Node& node) {
    std::string out;
    writeTree(out, node, false);
    return out;
}

std::string HtmlWriter::documentHTML(const Document& document) { return innerHTML(document); }

std::string HtmlWriter::escapeText(std::string_view text) {
    std::string out;
    appendEscaped(out, text, 0);
    return out;
}

}  // namespace platform::dom
