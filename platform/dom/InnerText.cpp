// InnerText.cpp - rendered text of a subtree.
#include "platform/dom/InnerText.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/dom/CharacterData.h"
#include "platform/dom/DomText.h"
#include "platform/dom/Element.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/RangeEdit.h"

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
    void text(std::string_view data, bool pre) {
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
// not known, so the white space is text. `before` and `after` are the text's siblings, `atRoot`
// whether its parent is the root read.
bool allSpace(std::string_view data) {
    for (char c : data)
        if (!isSpace(c)) return false;
    return true;
}
bool betweenBlocks(const Node* before, const Node* after, bool atRoot) {
    auto blockSide = [&](const Node* n) {
        if (!n) return !atRoot;
        return n->isElement() && breaksLine(static_cast<const Element&>(*n));
    };
    return blockSide(before) && blockSide(after);
}

// `root` is null where the node lies below a node of the root's (a part of a range).
void walk(TextBuilder& b, const Node* root, const Node& node, bool pre) {
    if (node.isText()) {
        const std::string& data = static_cast<const Text&>(node).data();
        if (!b.rendered() && !pre && allSpace(data) &&
            betweenBlocks(node.previousSibling(), node.nextSibling(), node.parentNode() == root))
            return;
        b.text(data, pre);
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

// As walk, over the parts of a range's copy at one level: their siblings are the parts beside
// them, and `atRoot` tells the copy's top level.
void walkParts(TextBuilder& b, const std::vector<RangePart>& parts, bool atRoot, bool pre) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const RangePart& part = parts[i];
        const Node& node = *part.node;
        if (node.isText()) {
            const std::string& data = static_cast<const Text&>(node).data();
            const std::string_view held = part.kind == RangePart::Kind::Cut
                                              ? std::string_view(data).substr(std::min(part.from, data.size()), part.to - part.from)
                                              : std::string_view(data);
            const Node* before = i > 0 ? parts[i - 1].node : nullptr;
            const Node* after = i + 1 < parts.size() ? parts[i + 1].node : nullptr;
            if (!b.rendered() && !pre && allSpace(held) && betweenBlocks(before, after, atRoot)) continue;
            b.text(held, pre);
            continue;
        }
        if (part.kind != RangePart::Kind::Entered) {
            walk(b, nullptr, node, pre);
            continue;
        }
        auto& e = static_cast<const Element&>(node);
        if (hidden(e)) continue;
        if (e.is("br")) {
            b.hardBreak();
            continue;
        }
        bool inner = pre || e.is("pre") || e.is("textarea") || e.is("xmp") || e.is("listing") || e.is("plaintext");
        const bool block = breaksLine(e);
        if (block) b.lineBreak();
        walkParts(b, rangeParts(part.inside), false, inner);
        if (block) b.lineBreak();
    }
}

std::string finished(TextBuilder& b) {
    std::string& s = b.out;
    if (b.form == TextForm::Held) {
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

}  // namespace

bool isReadAsText(const Node& node) {
    for (const Node* n = node.parentNode(); n; n = n->parentNode())
        if (n->isElement() && hidden(static_cast<const Element&>(*n))) return false;
    return true;
}

std::string innerTextOf(const Node& root, TextForm form) {
    TextBuilder b;
    b.form = form;
    bool pre = preformatted(&root);
    if (root.isText()) {
        b.text(static_cast<const Text&>(root).data(), pre);
    } else {
        for (const auto& child : root.childNodes()) walk(b, &root, *child, pre);
    }
    return finished(b);
}

std::string innerTextOf(const Range& range, TextForm form) {
    TextBuilder b;
    b.form = form;
    walkParts(b, rangeParts(range), true, false);
    return finished(b);
}

}  // namespace platform::dom
