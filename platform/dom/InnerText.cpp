// InnerText.cpp - rendered text of a subtree.
#include "platform/dom/InnerText.h"

#include "platform/dom/CharacterData.h"
#include "platform/dom/DomText.h"
#include "platform/dom/Element.h"
#include "platform/dom/ElementInfo.h"

namespace platform::dom {
namespace {

struct TextBuilder {
    TextForm form = TextForm::Rendered;
    std::string out;
    // Where the last line break a block added ends: one still at the end is not the text's own.
    std::size_t addedBreak = std::string::npos;
    bool rendered() const { return form == TextForm::Rendered; }
    void lineBreak() {
        if (rendered())
            while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && !(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)) {
            out += "\r\n";
            addedBreak = out.size();
        }
    }
    void hardBreak() {
        if (rendered())
            while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\r\n";
    }
    void text(const std::string& data, bool pre) {
        if (pre || !rendered()) {
            out += data;
            return;
        }
        for (char c : data) {
            if (isSpace(c)) {
                if (out.empty() || out.back() == ' ' || out.back() == '\n') continue;
                out.push_back(' ');
            } else {
                out.push_back(c);
            }
        }
    }
};

bool hidden(const Element& e) {
    return e.is("script") || e.is("style") || e.is("title") || e.is("head") || e.is("xml") || e.is("comment");
}

bool preformatted(const Node* n) {
    for (; n; n = n->parentNode())
        if (n->isElement()) {
            auto& e = static_cast<const Element&>(*n);
            if (e.is("pre") || e.is("textarea") || e.is("xmp") || e.is("listing") || e.is("plaintext")) return true;
        }
    return false;
}

bool breaksLine(const Element& e) {
    return info::isBlock(e.localName()) || e.is("tr") || e.is("td") || e.is("th") || e.is("caption") ||
           e.is("body") || e.is("option");
}

// White space alone between two blocks (or a block and its container's edge): the markup's
// layout, which no form of the text shows. At the edge of the root read, what stood beyond it is
// not known, so the white space is text.
bool layoutSpace(const Text& t, const Node& root) {
    for (char c : t.data())
        if (!isSpace(c)) return false;
    auto blockSide = [&](const Node* n) {
        if (!n) return t.parentNode() != &root;
        return n->isElement() && breaksLine(static_cast<const Element&>(*n));
    };
    return blockSide(t.previousSibling()) && blockSide(t.nextSibling());
}

void walk(TextBuilder& b, const Node& root, const Node& node, bool pre) {
    if (node.isText()) {
        auto& t = static_cast<const Text&>(node);
        if (!b.rendered() && !pre && layoutSpace(t, root)) return;
        b.text(t.data(), pre);
        return;
    }
    if (!node.isElement() && node.nodeType() != NodeType::Document && node.nodeType() != NodeType::DocumentFragment)
        return;
    bool block = false;
    if (node.isElement()) {
        auto& e = static_cast<const Element&>(node);
        if (hidden(e)) return;
        if (e.is("br")) {
            b.hardBreak();
            return;
        }
        if (e.is("pre") || e.is("textarea") || e.is("xmp") || e.is("listing") || e.is("plaintext")) pre = true;
        block = breaksLine(e);
    }
    if (block) b.lineBreak();
    // Iterative over siblings, recursive by depth (bounded by the reader's nesting limit).
    for (const auto& child : node.childNodes()) walk(b, root, *child, pre);
    if (block) b.lineBreak();
}

}  // namespace

std::string innerTextOf(const Node& root, TextForm form) {
    TextBuilder b;
    b.form = form;
    bool pre = preformatted(&root);
    if (root.isText()) {
        b.text(static_cast<const Text&>(root).data(), pre);
    } else {
        for (const auto& child : root.childNodes()) walk(b, root, *child, pre);
    }
    std::string& s = b.out;
    if (form == TextForm::Held) {
        // Only the break a block added at the end goes; the text's own characters stay.
        if (b.addedBreak == s.size()) s.resize(s.size() - 2);
        return s;
    }
    auto edge = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    std::size_t first = 0;
    while (first < s.size() && edge(s[first])) ++first;
    std::size_t last = s.size();
    while (last > first && edge(s[last - 1])) --last;
    return s.substr(first, last - first);
}

}  // namespace platform::dom
