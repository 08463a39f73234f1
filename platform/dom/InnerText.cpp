// InnerText.cpp - rendered text of a subtree.
#include "platform/dom/InnerText.h"

#include "platform/dom/CharacterData.h"
#include "platform/dom/DomText.h"
#include "platform/dom/Element.h"
#include "platform/dom/ElementInfo.h"

namespace platform::dom {
namespace {

struct TextBuilder {
    std::string out;
    void lineBreak() {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!out.empty() && !(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)) out += "\r\n";
    }
    void hardBreak() {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\r\n";
    }
    void text(const std::string& data, bool pre) {
        if (pre) {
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

void walk(TextBuilder& b, const Node& node, bool pre) {
    if (node.isText()) {
        b.text(static_cast<const Text&>(node).data(), pre);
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
    for (const auto& child : node.childNodes()) walk(b, *child, pre);
    if (block) b.lineBreak();
}

}  // namespace

std::string innerTextOf(const Node& root, bool trimEdges) {
    TextBuilder b;
    bool pre = preformatted(&root);
    if (root.isText()) {
        b.text(static_cast<const Text&>(root).data(), pre);
    } else {
        for (const auto& child : root.childNodes()) walk(b, *child, pre);
    }
    std::string& s = b.out;
    auto edge = [trimEdges](char c) { return (trimEdges && c == ' ') || c == '\r' || c == '\n'; };
    std::size_t first = 0;
    while (first < s.size() && edge(s[first])) ++first;
    std::size_t last = s.size();
    while (last > first && edge(s[last - 1])) --last;
    return s.substr(first, last - first);
}

}  // namespace platform::dom
