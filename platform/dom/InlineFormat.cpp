// InlineFormat.cpp - wrapping texts in a format element and taking them out of one.
#include "platform/dom/InlineFormat.h"

#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/Placeholders.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"

namespace platform::dom {
namespace {

Element* formatAncestor(Node* node, const std::vector<std::string>& names) {
    for (Node* n = node; n; n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto* e = static_cast<Element*>(n);
        if (e->is("body") || e->is("html") || e->is("td") || e->is("th")) return nullptr;
        for (auto& name : names)
            if (e->is(name)) return e;
    }
    return nullptr;
}

bool shownTextsIn(const Range& range, std::vector<Text*>& out) {
    Node* common = range.commonAncestor();
    if (!common) return false;
    for (Node* n = common; n; n = n->nextInTree(common))
        if (n->isText() && isShownText(*n) && n->nodeLength() > 0) {
            auto* t = static_cast<Text*>(n);
            BoundaryPoint a{t->shared_from_this(), 0}, b{t->shared_from_this(), t->length()};
            if (range.start.node.get() == t) a.offset = range.start.offset;
            if (range.end.node.get() == t) b.offset = range.end.offset;
            if (a.offset < b.offset && comparePoints(range.start, b) < 0 && comparePoints(a, range.end) < 0)
                out.push_back(t);
        }
    return true;
}

}  // namespace

std::vector<std::shared_ptr<Text>> selectedTexts(Range& range) { return splitTextsInRange(range); }

void selectTexts(Range& range, const std::vector<std::shared_ptr<Text>>& texts) {
    if (texts.empty()) return;
    range.start = {texts.front(), 0};
    range.end = {texts.back(), texts.back()->length()};
}

bool inlineState(Document& document, Range& range, const InlineFormat& format) {
    if (range.collapsed()) {
        auto& pending = document.selection().pendingFormats();
        auto& off = document.selection().pendingOff();
        if (&range == &document.selection().range()) {
            if (std::find(pending.begin(), pending.end(), format.write) != pending.end()) return true;
            if (std::find(off.begin(), off.end(), format.counts) != off.end()) return false;
        }
        return formatAncestor(range.start.node.get(), format.counts) != nullptr;
    }
    std::vector<Text*> texts;
    shownTextsIn(range, texts);
    if (texts.empty()) return formatAncestor(range.start.node.get(), format.counts) != nullptr;
    return std::all_of(texts.begin(), texts.end(), [&](Text* t) { return formatAncestor(t, format.counts); });
}

void applyInline(Document& document, Range& range, const InlineFormat& format) {
    auto texts = selectedTexts(range);
    Element* last = nullptr;
    for (auto& t : texts) {
        if (formatAncestor(t.get(), format.counts)) {
            last = nullptr;
            continue;
        }
        if (last && t->previousSibling() == last) {
            last->appendChild(t);
            continue;
        }
        auto wrapper = document.createElement(format.write);
        for (const auto& [name, value] : format.attributes) wrapper->setAttribute(name, value);
        t->parentNode()->insertBefore(wrapper, t.get());
        wrapper->appendChild(t);
        last = wrapper.get();
    }
    selectTexts(range, texts);
}

void removeInline(Document& document, Range& range, const std::vector<std::string>& names) {
    (void)document;
    auto texts = selectedTexts(range);
    // Runs of texts under one format element are taken out together.
    for (int guard = 0; guard < 64; ++guard) {
        bool any = false;
        for (std::size_t i = 0; i < texts.size();) {
            Element* a = formatAncestor(texts[i].get(), names);
            if (!a) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < texts.size() && formatAncestor(texts[j + 1].get(), names) == a) ++j;
            NodePtr keep = a->shared_from_this();
            ElementPtr after = splitAt(*a, pointAfter(*texts[j]));
            ElementPtr middle = splitAt(*a, pointBefore(*texts[i]));
            if (after && !after->hasChildNodes()) after->remove();
            if (!a->hasChildNodes()) a->remove();
            if (middle) unwrap(*middle);
            any = true;
            i = j + 1;
        }
        if (!any) break;
    }
    selectTexts(range, texts);
}

void takeOutOf(Node& node, const std::vector<std::string>& names) {
    NodePtr keep = node.self();
    while (Element* a = formatAncestor(node.parentNode(), names)) {
        NodePtr keepFormat = a->shared_from_this();
        ElementPtr after = splitAt(*a, pointAfter(node));
        ElementPtr middle = splitAt(*a, pointBefore(node));
        if (after && showsNothing(*after)) after->remove();
        if (showsNothing(*a)) a->remove();
        if (!middle) break;
        unwrap(*middle);
    }
}

void toggleInline(Document& document, Range& range, const InlineFormat& format) {
    bool on = inlineState(document, range, format);
    if (range.collapsed()) {
        // At the caret the format is switched for what is typed next.
        if (&range != &document.selection().range()) return;
        auto& pending = document.selection().pendingFormats();
        auto& off = document.selection().pendingOff();
        auto it = std::find(pending.begin(), pending.end(), format.write);
        auto offIt = std::find(off.begin(), off.end(), format.counts);
        if (it != pending.end()) pending.erase(it);
        else if (offIt != off.end()) off.erase(offIt);
        else if (on) off.push_back(format.counts);
        else pending.push_back(format.write);
        return;
    }
    if (on) removeInline(document, range, format.counts);
    else applyInline(document, range, format);
}

}  // namespace platform::dom
