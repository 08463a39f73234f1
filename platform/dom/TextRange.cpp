// TextRange.cpp - the text range members over the live range.
#include "platform/dom/TextRange.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/dom/Document.h"
#include "platform/dom/DocumentCommands.h"
#include "platform/dom/DomText.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/HtmlReader.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/InnerText.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace com = platform::com;
namespace utf8 = platform::vb::utf8;
namespace {

bool isWordChar(char32_t c) {
    if (c == 0) return false;
    if (c < 128) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return c != 0xA0;
}

bool isSpaceChar(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

Node& bodyOf(Document& d) {
    if (Element* b = d.body()) return *b;
    return d;
}

const Element* enclosingBlock(const Node* n) {
    for (n = n->parentNode(); n; n = n->parentNode())
        if (n->isElement()) {
            auto* e = static_cast<const Element*>(n);
            if (info::isBlock(e->localName()) || e->is("td") || e->is("th") || e->is("body")) return e;
        }
    return nullptr;
}

// The characters on either side of the point lie in different blocks, or a line break stands
// between them: a word ends there, as it does at a space.
bool lineBreakAt(const BoundaryPoint& p, const Node& root) {
    BoundaryPoint before = p, after = p;
    if (!stepBackward(before, root) || !stepForward(after, root)) return false;
    const Node* a = before.node.get();
    const Node* b = after.node.get();
    if (a == b) return false;
    if (enclosingBlock(a) != enclosingBlock(b)) return true;
    for (const Node* n = a->nextInTree(&root); n && n != b; n = n->nextInTree(&root))
        if (n->isElement() && static_cast<const Element*>(n)->is("br")) return true;
    return false;
}

// At a line break, the point stands at the start of the next line's text rather than at the end
// of the last line's.
void toLineStart(BoundaryPoint& p, const Node& root) {
    if (!lineBreakAt(p, root)) return;
    BoundaryPoint q = p;
    if (stepForward(q, root) && stepBackward(q, root)) p = q;
}

// Moves the point forward to the start of the next word (over the rest of this word and the
// spaces after it); false at the end.
bool wordForward(BoundaryPoint& p, const Node& root) {
    char32_t c = charAfter(p, root);
    if (c == 0) return false;
    if (isWordChar(c)) {
        while (isWordChar(charAfter(p, root))) {
            stepForward(p, root);
            if (lineBreakAt(p, root)) break;
        }
    } else if (!isSpaceChar(c)) {
        stepForward(p, root);
    }
    // The blanks after a word run on over a line's end (the white space between two paragraphs),
    // so that every move goes on to the next word.
    while (isSpaceChar(charAfter(p, root))) stepForward(p, root);
    toLineStart(p, root);
    return true;
}

bool wordBackward(BoundaryPoint& p, const Node& root) {
    if (charBefore(p, root) == 0) return false;
    while (isSpaceChar(charBefore(p, root))) stepBackward(p, root);
    if (isWordChar(charBefore(p, root))) {
        while (isWordChar(charBefore(p, root))) {
            stepBackward(p, root);
            if (lineBreakAt(p, root)) break;
        }
    } else if (charBefore(p, root) != 0) {
        stepBackward(p, root);
    }
    toLineStart(p, root);
    return true;
}

// The shown text of the body, with the position of every byte.
struct TextMap {
    std::string text;
    std::vector<std::pair<Text*, std::size_t>> where;  // one per byte of text
    void build(const Node& root) {
        for (Node* n = root.firstChild(); n; n = n->nextInTree(&root))
            if (isShownText(*n)) {
                auto* t = static_cast<Text*>(n);
                for (std::size_t i = 0; i < t->length(); ++i) where.emplace_back(t, i);
                text += t->data();
            }
    }
    // Index of the first byte at or after the point.
    std::size_t indexOf(const BoundaryPoint& p) const {
        // A point in a shown text: the text's bytes stand together, found by identity.
        if (p.node && p.node->isText())
            for (std::size_t k = 0; k < where.size(); ++k)
                if (where[k].first == p.node.get()) return k + std::min(p.offset, p.node->nodeLength());
        std::size_t lo = 0;
        for (; lo < where.size(); ++lo) {
            BoundaryPoint q{where[lo].first->shared_from_this(), where[lo].second};
            if (comparePoints(p, q) <= 0) break;
        }
        return lo;
    }
    BoundaryPoint pointAt(std::size_t index) const {
        if (index < where.size()) return {where[index].first->shared_from_this(), where[index].second};
        auto& last = where.back();
        return {last.first->shared_from_this(), last.second + 1};
    }
};

}  // namespace

TextRange::TextRange(std::shared_ptr<Document> document, std::shared_ptr<Range> range)
    : document_(std::move(document)), range_(std::move(range)) {}

ElementPtr TextRange::parentElement() const {
    Node* common = range_->commonAncestor();
    // A range that starts right before an element and ends right after it has that element.
    if (common && !common->isText() && range_->start.node.get() == common && range_->end.node.get() == common &&
        range_->end.offset == range_->start.offset + 1) {
        Node* only = common->childNodes()[range_->start.offset].get();
        if (only->isElement()) return std::static_pointer_cast<Element>(only->shared_from_this());
    }
    Element* e = elementOf(common);
    if (!e || e->is("html") || e->is("head")) e = document_->body();
    return e ? std::static_pointer_cast<Element>(e->shared_from_this()) : nullptr;
}

std::string TextRange::htmlText() const {
    Range r = *range_;
    if (r.collapsed()) return {};
    Element* body = document_->body();
    // Widen over the edges of elements whose content the range covers from its start or to its end.
    auto atStart = [](const BoundaryPoint& p) { return p.offset == 0; };
    auto atEnd = [](const BoundaryPoint& p) { return p.offset == p.node->nodeLength(); };
    for (bool moved = true; moved;) {
        moved = false;
        Node* s = r.start.node.get();
        Node* e = r.end.node.get();
        if (s == e && s != body && s->parentNode() && atStart(r.start) && atEnd(r.end)) {
            r.start = pointBefore(*s);
            r.end = pointAfter(*s);
            moved = true;
            continue;
        }
        if (s != body && s->parentNode() && atStart(r.start) && !s->contains(e)) {
            r.start = pointBefore(*s);
            moved = true;
        }
        if (e != body && e->parentNode() && atEnd(r.end) && !e->contains(s)) {
            r.end = pointAfter(*e);
            moved = true;
        }
    }
    std::string out;
    for (auto& n : cloneContents(r)) HtmlWriter::write(out, *n);
    return out;
}

std::string TextRange::text() const {
    auto holder = document_->createElement("div");
    for (auto& n : cloneContents(*range_)) holder->appendChild(n);
    // Keep the text of a range inside PRE as it is.
    if (Element* e = elementOf(range_->commonAncestor()); e && (e->is("pre") || e->is("textarea"))) {
        return holder->textContent();
    }
    return innerTextOf(*holder, TextForm::Held);
}

void TextRange::setText(std::string_view text) {
    Document::Batch batch(*document_);
    deleteContents(*range_);
    std::vector<NodePtr> nodes;
    if (!text.empty()) nodes.push_back(document_->createTextNode(HtmlReader::cleanInput(text)));
    BoundaryPoint after = insertNodesAt(range_->start, nodes);
    range_->start = range_->end = after;
}

void TextRange::pasteHTML(std::string_view html) {
    Document::Batch batch(*document_);
    deleteContents(*range_);
    Element* context = elementOf(range_->start.node.get());
    auto nodes = HtmlReader::readFragment(*document_, context ? context->localName() : "body", html);
    BoundaryPoint after = insertNodesAt(range_->start, nodes);
    range_->start = range_->end = after;
}

void TextRange::moveToElementText(Element& element) { range_->selectNodeContents(element); }

void TextRange::collapse(bool toStart) { range_->collapse(toStart); }

void TextRange::select() { document_->selection().setRange(range_->start, range_->end); }

bool TextRange::findText(std::string_view needle, long count, long flags) {
    if (needle.empty()) return false;
    const bool matchCase = (flags & 4) != 0, wholeWord = (flags & 2) != 0;
    const std::string want = matchCase ? std::string(needle) : lower(needle);
    if (count < 0 && range_->collapsed()) return findBackward(want, matchCase, wholeWord);
    return findForward(want, matchCase, wholeWord);
}

namespace {

bool wordBefore(const std::string& hay, std::size_t at) {
    std::size_t p = at - 1;
    while (p > 0 && (static_cast<unsigned char>(hay[p]) & 0xC0) == 0x80) --p;
    return isWordChar(utf8::next(hay, p));
}

bool wordAt(const std::string& hay, std::size_t at) {
    std::size_t q = at;
    return isWordChar(utf8::next(hay, q));
}

}  // namespace

// Reads the body's text from the range's start only as far as the first occurrence, so that a
// series of searches through the document (Replace All) reads it once, not once per occurrence.
bool TextRange::findForward(const std::string& want, bool matchCase, bool wholeWord) {
    Node& root = bodyOf(*document_);
    const bool bounded = !range_->collapsed();
    const BoundaryPoint from = range_->start, limit = range_->end;
    // Where each text's bytes begin in `hay`.
    struct Stretch {
        Text* text;
        std::size_t offset;  // the first byte of the text read
        std::size_t at;      // its index in hay
    };
    std::vector<Stretch> stretches;
    std::string hay;
    // The first node at or after the start point, and the offset in it when it is a text.
    Node* node = from.node.get();
    std::size_t offset = 0;
    if (node->isText()) {
        offset = std::min(from.offset, node->nodeLength());
    } else if (from.offset < node->childNodes().size()) {
        node = node->childNodes()[from.offset].get();
    } else {
        Node* last = node;
        while (last->lastChild()) last = last->lastChild();
        node = last == &root || !root.contains(last) ? nullptr : last->nextInTree(&root);
    }
    const char32_t before = lineBreakAt(from, root) ? 0 : charBefore(from, root);
    bool ended = false;
    std::size_t next = 0;  // the first index not yet tried as a start
    auto point = [&](std::size_t index, bool after) -> BoundaryPoint {
        auto it = std::upper_bound(stretches.begin(), stretches.end(), index,
                                   [](std::size_t i, const Stretch& p) { return i < p.at; });
        const Stretch& p = *(it - 1);
        // (A line break between two texts belongs to neither: it maps to the end of the first.)
        const std::size_t at = std::min(p.offset + (index - p.at) + (after ? 1 : 0), p.text->length());
        return {p.text->shared_from_this(), at};
    };
    auto accept = [&](std::size_t at, bool& undecided) {
        undecided = false;
        if (!wholeWord) return true;
        const bool startsWord = at == 0 ? !isWordChar(before) : !wordBefore(hay, at);
        if (!startsWord) return false;
        const std::size_t end = at + want.size();
        if (end < hay.size()) return !wordAt(hay, end);
        if (!ended) {
            undecided = true;
            return false;
        }
        return !isWordChar(charAfter(point(end - 1, true), root));
    };
    for (;;) {
        // Try every start the text read so far allows; one that the next text decides waits for it.
        bool waiting = false;
        for (;;) {
            const std::size_t at = hay.find(want, next);
            if (at == std::string::npos) break;
            if (accept(at, waiting)) {
                range_->start = point(at, false);
                range_->end = point(at + want.size() - 1, true);
                return true;
            }
            if (waiting) {
                next = at;
                break;
            }
            next = at + 1;
        }
        if (!waiting && hay.size() + 1 >= want.size()) next = std::max(next, hay.size() + 1 - want.size());
        if (ended) return false;
        // The next shown text, up to the limit. Texts of two lines read with a line break between
        // them, which no search text matches and which ends a word.
        bool lineEnds = false;
        for (; node; node = node->nextInTree(&root), offset = 0) {
            if (node->isElement() && static_cast<Element*>(node)->is("br")) lineEnds = true;
            if (!isShownText(*node)) continue;
            auto* text = static_cast<Text*>(node);
            std::size_t end = text->length();
            if (bounded) {
                if (limit.node.get() == text) {
                    end = std::min(end, limit.offset);
                } else if (comparePoints(BoundaryPoint{text->shared_from_this(), offset}, limit) >= 0) {
                    node = nullptr;
                    break;
                }
            }
            if (offset >= end) continue;
            if (!stretches.empty() && (lineEnds || enclosingBlock(stretches.back().text) != enclosingBlock(text))) hay += '\n';
            stretches.push_back({text, offset, hay.size()});
            const std::string part = text->data().substr(offset, end - offset);
            hay += matchCase ? part : lower(part);
            node = limit.node.get() == text && bounded ? nullptr : node->nextInTree(&root);
            offset = 0;
            break;
        }
        if (!node) ended = true;
    }
}

// Searching up: the last occurrence before the collapsed range, in the body's whole text.
bool TextRange::findBackward(const std::string& want, bool matchCase, bool wholeWord) {
    TextMap map;
    map.build(bodyOf(*document_));
    if (map.where.empty()) return false;
    const std::string hay = matchCase ? map.text : lower(map.text);
    const std::size_t limit = map.indexOf(range_->start);
    auto accept = [&](std::size_t at) {
        if (!wholeWord) return true;
        const std::size_t end = at + want.size();
        return (at == 0 || !wordBefore(hay, at)) && (end >= hay.size() || !wordAt(hay, end));
    };
    std::size_t at = limit >= want.size() ? hay.rfind(want, limit - want.size()) : std::string::npos;
    while (at != std::string::npos && !accept(at)) at = at == 0 ? std::string::npos : hay.rfind(want, at - 1);
    if (at == std::string::npos) return false;
    range_->start = map.pointAt(at);
    auto& last = map.where[at + want.size() - 1];
    range_->end = {last.first->shared_from_this(), last.second + 1};
    return true;
}

std::shared_ptr<TextRange> TextRange::duplicate() const {
    auto r = document_->createLiveRange();
    *r = *range_;
    return std::make_shared<TextRange>(document_, r);
}

long TextRange::moveEdge(bool startEdge, std::string_view unit, long count) {
    std::string u = lower(unit);
    Node& root = bodyOf(*document_);
    BoundaryPoint p = startEdge ? range_->start : range_->end;
    long moved = 0;
    if (u == "textedit") {
        if (count > 0) p = {root.shared_from_this(), root.nodeLength()}, moved = 1;
        else if (count < 0) p = {root.shared_from_this(), 0}, moved = -1;
    } else if (u == "character" || u == "word" || u == "sentence") {
        bool word = u != "character";
        for (long i = 0; i < (count < 0 ? -count : count); ++i) {
            bool ok = count > 0 ? (word ? wordForward(p, root) : stepForward(p, root))
                                : (word ? wordBackward(p, root) : stepBackward(p, root));
            if (!ok) break;
            moved += count > 0 ? 1 : -1;
        }
    } else {
        refuse();
    }
    if (startEdge) {
        range_->start = p;
        if (comparePoints(range_->start, range_->end) > 0) range_->end = p;
    } else {
        range_->end = p;
        if (comparePoints(range_->start, range_->end) > 0) range_->start = p;
    }
    return moved;
}

long TextRange::moveStart(std::string_view unit, long count) { return moveEdge(true, unit, count); }
long TextRange::moveEnd(std::string_view unit, long count) { return moveEdge(false, unit, count); }

long TextRange::move(std::string_view unit, long count) {
    range_->collapse(count < 0);
    long moved = moveEdge(true, unit, count);
    range_->collapse(true);
    return moved;
}

bool TextRange::expand(std::string_view unit) {
    std::string u = lower(unit);
    Node& root = bodyOf(*document_);
    if (u == "textedit") {
        range_->selectNodeContents(root);
        return true;
    }
    if (u == "character") {
        if (!range_->collapsed()) return false;
        BoundaryPoint e = range_->start;
        if (!stepForward(e, root)) return false;
        range_->end = e;
        return true;
    }
    if (u != "word" && u != "sentence") refuse();
    BoundaryPoint s = range_->start, e = range_->end;
    while (!lineBreakAt(s, root) && isWordChar(charBefore(s, root))) stepBackward(s, root);
    toLineStart(s, root);
    while (isWordChar(charAfter(e, root))) {
        stepForward(e, root);
        if (lineBreakAt(e, root)) break;
    }
    while (!lineBreakAt(e, root) && charAfter(e, root) == ' ') stepForward(e, root);
    bool changed = !(s == range_->start && e == range_->end);
    range_->start = s;
    range_->end = e;
    return changed;
}

void TextRange::scrollIntoView(bool alignToTop) { document_->scrollRequested.raise(*range_, alignToTop); }

long TextRange::compareEndPoints(std::string_view how, const TextRange& other) const {
    std::string h = lower(how);
    const BoundaryPoint* mine = nullptr;
    const BoundaryPoint* theirs = nullptr;
    if (h == "starttostart") mine = &range_->start, theirs = &other.range_->start;
    else if (h == "starttoend") mine = &range_->start, theirs = &other.range_->end;
    else if (h == "endtostart") mine = &range_->end, theirs = &other.range_->start;
    else if (h == "endtoend") mine = &range_->end, theirs = &other.range_->end;
    else refuse();
    return comparePoints(*mine, *theirs);
}

void TextRange::setEndPoint(std::string_view how, const TextRange& other) {
    std::string h = lower(how);
    if (h == "starttostart") range_->start = other.range_->start;
    else if (h == "starttoend") range_->start = other.range_->end;
    else if (h == "endtostart") range_->end = other.range_->start;
    else if (h == "endtoend") range_->end = other.range_->end;
    else refuse();
    if (comparePoints(range_->start, range_->end) > 0) {
        if (h.rfind("start", 0) == 0) range_->end = range_->start;
        else range_->start = range_->end;
    }
}

bool TextRange::isEqual(const TextRange& other) const {
    return comparePoints(range_->start, other.range_->start) == 0 && comparePoints(range_->end, other.range_->end) == 0;
}

bool TextRange::inRange(const TextRange& other) const {
    return comparePoints(range_->start, other.range_->start) <= 0 && comparePoints(other.range_->end, range_->end) <= 0;
}

bool TextRange::execCommand(std::string_view name, bool showUI, const com::Variant& value) {
    return commands::exec(*document_, *range_, name, showUI, value);
}
bool TextRange::queryCommandEnabled(std::string_view name) { return commands::enabled(*document_, *range_, name); }
bool TextRange::queryCommandState(std::string_view name) { return commands::state(*document_, *range_, name); }
com::Variant TextRange::queryCommandValue(std::string_view name) { return commands::value(*document_, *range_, name); }

}  // namespace platform::dom
