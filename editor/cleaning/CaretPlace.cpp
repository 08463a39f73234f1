// CaretPlace.cpp - the caret's place in the page's text, measured and found again.
#include "editor/cleaning/CaretPlace.h"

#include <algorithm>
#include <vector>

#include "platform/com/Ascii.h"
#include "platform/dom/Document.h"
#include "platform/dom/HtmlReader.h"
#include "platform/dom/Range.h"
#include "platform/dom/Selection.h"

namespace scrivane {

namespace dom = platform::dom;

namespace {

// The length of the blank at `at` (a space, a line break, a tab, a no-break space), 0 for none.
std::size_t BlankAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') return 1;
    // In UTF-8 the no-break space is the two bytes C2 A0. C2 also opens other characters, so the
    // second byte decides, and the size check keeps that read inside the text. The result counts
    // bytes: callers add it to their index to land after the whole blank.
    if (c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0') return 2;
    return 0;
}

bool HasText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t blank = BlankAt(text, i);
        if (!blank) return true;
        i += blank;
    }
    return false;
}

// The text read so far, without its blanks, and whether it ended in one.
struct Reading {
    TextPlace place;
    void add(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            if (const std::size_t blank = BlankAt(text, i)) {
                // The mark outlives one call of add, so a blank at the end of one text node still
                // counts when the next node is empty. Reading "a b " leaves "ab" in before and the
                // mark set.
                place.afterBlank = true;
                i += blank;
                continue;
            }
            place.before.push_back(text[i++]);
            place.afterBlank = false;
        }
    }
};

// The walk ends as soon as act returns false. It begins at the root's first child, so a root that
// is itself a text node is not handed to act.
template <typename Act>
void ForEachText(const dom::Node& root, Act act) {
    for (const dom::Node* n = root.firstChild(); n; n = n->nextInTree(&root))
        if (n->isText() && !act(static_cast<const dom::Text&>(*n))) return;
}

// The deepest last node before the point (node, offset) that is no element.
bool TextJustBefore(const dom::Node& node, std::size_t offset) {
    if (offset == 0) return false;
    // In an element the offset counts child nodes, so what stands before the point is child offset
    // - 1, followed down its last children.
    const dom::Node* n = node.childNodes()[offset - 1].get();
    while (n->lastChild()) n = n->lastChild();
    return n->isText() && HasText(static_cast<const dom::Text&>(*n).data());
}

}  // namespace

std::optional<TextPlace> PlaceOfCaret(dom::Document& document) {
    dom::Element* body = document.body();
    if (!body) return std::nullopt;
    const dom::BoundaryPoint start = document.selection().range().start;
    if (!start.node || !body->contains(start.node.get())) return std::nullopt;
    Reading reading;
    ForEachText(*body, [&](const dom::Text& t) {
        if (&t == start.node.get()) {
            reading.add(std::string_view(t.data()).substr(0, std::min(start.offset, t.length())));
            return false;
        }
        // When the selection starts in an element, no text node equals its node; the walk then
        // stops at the first text that ends after the point.
        if (dom::comparePlaces(&t, t.length(), start.node.get(), start.offset) > 0) return false;
        reading.add(t.data());
        return true;
    });
    if (start.node->isText())
        reading.place.startOfText =
            !HasText(std::string_view(static_cast<const dom::Text&>(*start.node).data()).substr(0, start.offset));
    else
        reading.place.startOfText = !TextJustBefore(*start.node, start.offset);
    return reading.place;
}

TextPlace PlaceInSource(dom::Document& document, std::string_view source, std::size_t caret) {
    std::string_view before = source.substr(0, std::min(caret, source.size()));
    // A caret inside a tag stands before it.
    if (const std::size_t lt = before.rfind('<'); lt != std::string_view::npos) {
        const std::size_t gt = before.rfind('>');
        if (gt == std::string_view::npos || gt < lt) before = before.substr(0, lt);
    }
    // Of a whole document only the body counts.
    const std::string lower = platform::com::asciiLowerCopy(source.substr(0, std::min(source.size(), before.size() + 6)));
    std::size_t from = 0;
    for (std::size_t at = lower.find("<body"); at != std::string::npos; at = lower.find("<body", at + 1)) {
        const char next = at + 5 < lower.size() ? lower[at + 5] : '>';
        if (next != '>' && next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '/') continue;
        const std::size_t gt = before.find('>', at);
        if (gt == std::string_view::npos) return TextPlace{{}, false, true};
        from = gt + 1;
        break;
    }
    before = before.substr(std::min(from, before.size()));
    Reading reading;
    const std::vector<dom::NodePtr> nodes = dom::HtmlReader::readFragment(document, "body", before);
    const dom::Node* last = nullptr;
    for (const dom::NodePtr& node : nodes) {
        last = node.get();
        // ForEachText looks only below the node it gets, so a text node at the top level has to be
        // added here.
        if (node->isText()) reading.add(static_cast<const dom::Text&>(*node).data());
        ForEachText(*node, [&](const dom::Text& t) {
            reading.add(t.data());
            return true;
        });
    }
    while (last && last->lastChild()) last = last->lastChild();
    // This mirrors TextJustBefore, so that places from the source and from the selection agree:
    // the last node read must be a text with more than blanks. An empty element or no node at all
    // counts as a start.
    reading.place.startOfText = !last || !last->isText() || !HasText(static_cast<const dom::Text&>(*last).data());
    return reading.place;
}

bool TextBeforeUnchanged(dom::Document& document, const TextPlace& place) {
    dom::Element* body = document.body();
    if (!body) return false;
    Reading reading;
    ForEachText(*body, [&](const dom::Text& t) {
        reading.add(t.data());
        // Reading stops once there is enough text to compare. For "ab", a body "abc" passes and a
        // body "a" fails; an empty place passes with any body.
        return reading.place.before.size() < place.before.size();
    });
    return reading.place.before.compare(0, place.before.size(), place.before) == 0 &&
           reading.place.before.size() >= place.before.size();
}

bool PutCaretAt(dom::Document& document, const TextPlace& place) {
    dom::Element* body = document.body();
    if (!body) return false;
    const std::size_t need = place.before.size();
    // A place at the start of a text is at the start of the next text that has any; one after
    // text right after it (and its blank).
    const bool atStart = place.startOfText || need == 0;
    // Bytes that are no blanks are counted, the same measure as before.size().
    std::size_t count = 0;
    const dom::Text* found = nullptr;
    std::size_t foundAt = 0;
    const dom::Text* lastText = nullptr;
    ForEachText(*body, [&](const dom::Text& t) {
        const std::string& data = t.data();
        lastText = &t;
        // The count is tested before the node's own bytes are added, so only a text that begins
        // exactly after the wanted text is taken. Texts of blanks alone are passed over.
        if (atStart && count == need && HasText(data)) {
            found = &t;
            foundAt = 0;
            return false;
        }
        for (std::size_t i = 0; i < data.size();) {
            if (const std::size_t blank = BlankAt(data, i)) {
                i += blank;
                continue;
            }
            ++i;
            if (++count != need) continue;
            while (i < data.size() && (static_cast<unsigned char>(data[i]) & 0xC0) == 0x80) ++i;
            std::size_t at = i;
            if (!atStart && place.afterBlank) at += BlankAt(data, at);
            // For a place at a start this is only a fallback, and the walk goes on. With need 3
            // and the texts "abc" and "def", offset 3 in "abc" is noted first, then offset 0 in
            // "def" replaces it. If more text follows in the same node, count passes need and the
            // fallback stays.
            found = &t;
            foundAt = at;
            if (!atStart) return false;
        }
        return true;
    });
    if (!found && lastText) {
        found = lastText;
        foundAt = lastText->length();
    }
    if (!found) return false;
    dom::NodePtr node = const_cast<dom::Text*>(found)->self();
    // Both ends are the same point, which makes the selection a caret.
    document.selection().setRange(dom::BoundaryPoint{node, foundAt}, dom::BoundaryPoint{node, foundAt});
    return true;
}

}  // namespace scrivane
