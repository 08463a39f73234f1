// TextRange.cpp - the text range members over the live range.
#include "platform/dom/TextRange.h"

#include <algorithm>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/dom/Document.h"
#include "platform/dom/DocumentCommands.h"
#include "platform/dom/DomText.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/HtmlReader.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/InnerText.h"
#include "platform/dom/Islands.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace com = platform::com;
namespace utf8 = platform::vb::utf8;
namespace {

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
    // Inside a text both characters are that text's.
    if (p.node->isText() && p.offset > 0 && p.offset < p.node->nodeLength()) return false;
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
    if (p.node->isText())
        if (const auto word = wordInText(static_cast<const Text&>(*p.node).data(), p.offset)) {
            p.offset = word->next;
            return true;
        }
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

std::string TextRange::htmlText() const { return htmlTextWithin(document_->body()); }

std::string TextRange::htmlTextWithin(const Node* body) const {
    Range r = *range_;
    if (r.collapsed()) return {};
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
    // Within one text the copy would be a text of its own, written with its characters escaped.
    if (r.start.node == r.end.node && r.start.node->isText())
        return HtmlWriter::escapeText(
            static_cast<const Text&>(*r.start.node).substringData(r.start.offset, r.end.offset - r.start.offset));
    std::string out;
    for (auto& n : cloneContents(r)) HtmlWriter::write(out, *n);
    return out;
}

namespace {

// The characters of the texts among the parts, all of them, as a copy's textContent gives them.
void appendTexts(std::string& out, const std::vector<RangePart>& parts) {
    for (const auto& part : parts) {
        if (part.kind == RangePart::Kind::Entered) {
            appendTexts(out, rangeParts(part.inside));
        } else if (part.node->isText()) {
            const std::string& data = static_cast<const Text&>(*part.node).data();
            if (part.kind == RangePart::Kind::Whole) out += data;
            else if (part.from < data.size()) out.append(data, part.from, part.to - part.from);
        } else if (part.kind == RangePart::Kind::Whole) {
            out += part.node->textContent();
        }
    }
}

}  // namespace

// What the range covers is read in place rather than copied first: a walk word by word reads a
// range or two for every word of the page.
std::string TextRange::text() const {
    const BoundaryPoint& s = range_->start;
    if (range_->collapsed()) return {};
    if (s.node && s.node == range_->end.node && s.node->isText())
        return static_cast<const Text&>(*s.node).substringData(s.offset, range_->end.offset - s.offset);
    // Keep the text of a range inside PRE as it is.
    if (Element* e = elementOf(range_->commonAncestor()); e && (e->is("pre") || e->is("textarea"))) {
        std::string out;
        appendTexts(out, rangeParts(*range_));
        return out;
    }
    return innerTextOf(*range_, TextForm::Held);
}

namespace {

// A line of text as nodes: its text, a tab in an element that keeps it shown (as the engine
// writes it, where white space would collapse it to one space).
std::vector<NodePtr> lineNodes(Document& d, const std::string& line, bool tabsShown) {
    std::vector<NodePtr> out;
    std::size_t from = 0;
    for (std::size_t tab; tabsShown && (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
        if (tab > from) out.push_back(d.createTextNode(line.substr(from, tab - from)));
        auto shown = d.createElement("span");
        shown->setAttribute("style", "white-space: pre;");
        shown->appendChild(d.createTextNode("\t"));
        out.push_back(shown);
    }
    if (from < line.size()) out.push_back(d.createTextNode(line.substr(from)));
    return out;
}

}  // namespace

void TextRange::setText(std::string_view text) { putText(text, false); }

void TextRange::pasteText(std::string_view text) { putText(text, true); }

void TextRange::putText(std::string_view text, bool shown) {
    Document::Batch batch(*document_);
    std::string clean = HtmlReader::cleanInput(text);
    std::vector<NodePtr> nodes;
    // The lines of a text of several become paragraphs, outside preformatted text (where the text
    // goes in once the selection is deleted: a selection that begins before a block, in it).
    bool preformatted = false;
    for (Node* n = deletionStart(*range_).node.get(); n && !preformatted; n = n->parentNode())
        preformatted = n->isElement() && (static_cast<Element*>(n)->is("pre") || static_cast<Element*>(n)->is("textarea"));
    std::vector<Text*> texts;
    auto keep = [&](const std::vector<NodePtr>& line) {
        for (const auto& n : line)
            if (n->isText()) texts.push_back(static_cast<Text*>(n.get()));
    };
    if (!preformatted && clean.find('\n') != std::string::npos) {
        std::size_t from = 0;
        for (;;) {
            std::size_t end = clean.find('\n', from);
            std::string line = clean.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto p = document_->createElement("p");
            std::vector<NodePtr> content = lineNodes(*document_, line, shown);
            keep(content);
            for (const auto& n : content) p->appendChild(n);
            // An empty line shows by a line break, but for the first, which joins the line at
            // the range's start.
            if (content.empty() && !nodes.empty()) p->appendChild(document_->createElement("br"));
            nodes.push_back(p);
            if (end == std::string::npos) break;
            from = end + 1;
        }
    } else if (!clean.empty()) {
        nodes = lineNodes(*document_, clean, shown && !preformatted);
        keep(nodes);
    }
    std::vector<NodePtr> held(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) held[i] = texts[i]->self();
    insertFragment(*range_, nodes, true);
    // Its spaces show as typed ones do: a run of several, or one at a line's edge, is spelt with
    // no-break spaces.
    for (Text* t : texts) {
        if (!shown || !t->parentNode()) continue;
        const bool caretHere = range_->collapsed() && range_->start.node.get() == t;
        std::size_t caret = caretHere ? range_->start.offset : t->length();
        spellTypedSpaces(*t, 0, caret);
        if (caretHere) range_->start = range_->end = {t->self(), caret};
    }
}

void TextRange::pasteHTML(std::string_view html) {
    Document::Batch batch(*document_);
    Element* context = elementOf(range_->start.node.get());
    pasteNodes(HtmlReader::readFragment(*document_, context ? context->localName() : "body", html));
}

void TextRange::pasteNodes(const std::vector<NodePtr>& nodes) {
    Document::Batch batch(*document_);
    insertFragment(*range_, nodes);
}

void TextRange::moveToElementText(Element& element) { range_->selectNodeContents(element); }

void TextRange::collapse(bool toStart) { range_->collapse(toStart); }

void TextRange::select() { document_->selection().setRange(range_->start, range_->end); }

bool TextRange::findText(std::string_view needle, long count, long flags) {
    if (needle.empty()) return false;
    const bool matchCase = (flags & 4) != 0, wholeWord = (flags & 2) != 0;
    const std::string want = matchCase ? std::string(needle) : lower(needle);
    return findAlong(want, matchCase, wholeWord, !(count < 0 && range_->collapsed()));
}

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The character on the far side of the point, reading down (the one after it) or up (the one
// before it); none where a line ends there, since a line's end ends a word.
char32_t charBeyond(const BoundaryPoint& p, const Node& root, bool down) {
    if (lineBreakAt(p, root)) return 0;
    return down ? charAfter(p, root) : charBefore(p, root);
}

// Whether the character next to index `at` of the text read is part of a word: the one that
// ends at `at` (`behind`) or the one that starts there. Read up, the text stands byte for byte
// reversed, so a character's bytes are gathered and put back in order first.
bool wordCharNextTo(const std::string& read, std::size_t at, bool behind, bool down) {
    std::string c;
    if (down && behind) {
        std::size_t p = at - 1;
        while (p > 0 && continuationByte(read[p])) --p;
        c = read.substr(p, at - p);
    } else if (down) {
        std::size_t p = at + 1;
        while (p < read.size() && continuationByte(read[p])) ++p;
        c = read.substr(at, p - at);
    } else if (behind) {
        // The lead byte stands last in reading order, its continuation bytes before it.
        std::size_t p = at - 1;
        c += read[p];
        while (p > 0 && continuationByte(read[p - 1]) && c.size() < 4) c += read[--p];
    } else {
        std::size_t p = at;
        while (p + 1 < read.size() && continuationByte(read[p]) && c.size() < 3) c += read[p++];
        c += read[p];
        std::reverse(c.begin(), c.end());
    }
    std::size_t q = 0;
    return isWordChar(utf8::next(c, q));
}

// The shown texts met walking from a point, one stretch at a time: down to the end of the body
// (or the limit), or up to its start. Texts of two lines - two blocks, or a BR between them - come
// with the line's end between them.
class TextWalk {
public:
    struct Stretch {
        Text* text;
        std::size_t begin, end;  // the bytes of the text read
        bool newLine;            // a line ends between it and the stretch before
    };

    TextWalk(const BoundaryPoint& from, const Node& root, bool down, const BoundaryPoint* limit)
        : root_(root), down_(down), limit_(limit) {
        node_ = from.node.get();
        if (node_->isText()) {
            edge_ = std::min(from.offset, node_->nodeLength());
            inFirst_ = true;
        } else if (down && from.offset < node_->childNodes().size()) {
            node_ = node_->childNodes()[from.offset].get();
        } else if (down) {
            Node* last = node_;
            while (last->lastChild()) last = last->lastChild();
            node_ = last == &root || !root.contains(last) ? nullptr : last->nextInTree(&root);
        } else if (from.offset > 0) {
            node_ = node_->childNodes()[std::min(from.offset, node_->childNodes().size()) - 1].get();
            while (node_->lastChild()) node_ = node_->lastChild();
        } else {
            // At the very start of the body nothing lies before the point.
            node_ = node_ == &root ? nullptr : step(node_);
        }
    }

    bool next(Stretch& out) {
        bool lineEnds = false;
        for (; node_; node_ = step(node_), inFirst_ = false) {
            if (node_->isElement() && static_cast<Element*>(node_)->is("br")) lineEnds = true;
            if (!isShownText(*node_)) continue;
            // The text of what the writer may not edit is not found (nor replaced): it ends the
            // words beside it as a line's end does.
            if (islandAround(node_)) {
                lineEnds = true;
                continue;
            }
            auto* text = static_cast<Text*>(node_);
            std::size_t begin = 0, end = text->length();
            if (inFirst_) (down_ ? begin : end) = edge_;
            bool last = false;
            if (limit_) {
                if (limit_->node.get() == text) {
                    end = std::min(end, limit_->offset);
                    last = true;
                } else if (comparePoints(BoundaryPoint{text->shared_from_this(), begin}, *limit_) >= 0) {
                    node_ = nullptr;
                    return false;
                }
            }
            if (begin >= end) continue;
            out = {text, begin, end, last_ && (lineEnds || enclosingBlock(last_) != enclosingBlock(text))};
            last_ = text;
            node_ = last ? nullptr : step(node_);
            inFirst_ = false;
            return true;
        }
        return false;
    }

private:
    Node* step(Node* n) const {
        if (down_) return n->nextInTree(&root_);
        Node* p = n->previousInTree();
        return p == &root_ ? nullptr : p;
    }
    const Node& root_;
    bool down_;
    const BoundaryPoint* limit_;
    Node* node_ = nullptr;
    std::size_t edge_ = 0;   // where the text the walk starts in is cut
    bool inFirst_ = false;   // node_ is that text
    Text* last_ = nullptr;   // the last text read
};

}  // namespace

// Reads the body's text from the range's start only as far as the first occurrence, down or up,
// so that a series of searches through the document (Replace All) reads it once, not once per
// occurrence. Read up, the text is gathered in reading order - its bytes reversed - and the
// reversed find text is sought in it, so both directions take the same steps and find the same
// occurrences.
bool TextRange::findAlong(const std::string& want, bool matchCase, bool wholeWord, bool down) {
    Node& root = bodyOf(*document_);
    const BoundaryPoint from = range_->start, limit = range_->end;
    TextWalk walk(from, root, down, down && !range_->collapsed() ? &limit : nullptr);
    const std::string sought = down ? want : std::string(want.rbegin(), want.rend());
    // The character on the other side of the start: a whole word cannot begin right after a word's.
    const char32_t behind = charBeyond(from, root, !down);
    // Where each stretch's bytes begin in `read`.
    struct Placed {
        TextWalk::Stretch stretch;
        std::size_t at;
    };
    std::vector<Placed> placed;
    std::string read;
    bool ended = false;
    std::size_t next = 0;  // the first index not yet tried as a start
    // The document's point before (or after) the byte at an index of `read`. A line's end between
    // two texts belongs to neither: it maps to the end of the one that stands first.
    auto point = [&](std::size_t index, bool after) -> BoundaryPoint {
        auto it = std::upper_bound(placed.begin(), placed.end(), index,
                                   [](std::size_t i, const Placed& p) { return i < p.at; });
        const std::size_t k = static_cast<std::size_t>(it - placed.begin()) - 1;
        const TextWalk::Stretch& s = placed[k].stretch;
        const std::size_t i = index - placed[k].at;
        if (i >= s.end - s.begin) {
            const TextWalk::Stretch& first = down ? s : placed[k + 1].stretch;
            return {first.text->shared_from_this(), first.end};
        }
        return {s.text->shared_from_this(), (down ? s.begin + i : s.end - 1 - i) + (after ? 1 : 0)};
    };
    auto accept = [&](std::size_t at, bool& undecided) {
        undecided = false;
        if (!wholeWord) return true;
        const bool startsWord = at == 0 ? !isWordChar(behind) : !wordCharNextTo(read, at, true, down);
        if (!startsWord) return false;
        const std::size_t end = at + sought.size();
        if (end < read.size()) return !wordCharNextTo(read, end, false, down);
        if (!ended) {
            undecided = true;
            return false;
        }
        // Beyond the last text read: the occurrence's far edge in the reading direction.
        return !isWordChar(charBeyond(point(end - 1, down), root, down));
    };
    for (;;) {
        // Try every start the text read so far allows; one that the next text decides waits for it.
        bool waiting = false;
        for (;;) {
            const std::size_t at = read.find(sought, next);
            if (at == std::string::npos) break;
            if (accept(at, waiting)) {
                const std::size_t last = at + sought.size() - 1;
                range_->start = point(down ? at : last, false);
                range_->end = point(down ? last : at, true);
                return true;
            }
            if (waiting) {
                next = at;
                break;
            }
            next = at + 1;
        }
        if (!waiting && read.size() + 1 >= sought.size()) next = std::max(next, read.size() + 1 - sought.size());
        if (ended) return false;
        TextWalk::Stretch s{};
        if (!walk.next(s)) {
            ended = true;
            continue;
        }
        // The line's end between two texts, which no search text matches and which ends a word.
        if (s.newLine) read += '\n';
        placed.push_back({s, read.size()});
        std::string part = s.text->data().substr(s.begin, s.end - s.begin);
        if (!matchCase) part = lower(part);
        if (!down) std::reverse(part.begin(), part.end());
        read += part;
    }
}

std::shared_ptr<TextRange> TextRange::duplicate() const {
    auto r = document_->createLiveRange();
    *r = *range_;
    return std::make_shared<TextRange>(document_, r);
}

namespace {

enum class Unit { Character, Word, TextEdit };

// The unit a move names; "sentence" moves as "word". Any other name is refused.
Unit unitOf(std::string_view unit) {
    if (namedAs(unit, "character")) return Unit::Character;
    if (namedAs(unit, "word") || namedAs(unit, "sentence")) return Unit::Word;
    if (namedAs(unit, "textedit")) return Unit::TextEdit;
    refuse();
}

// The two end points a comparison or a setting names ("StartToEnd": this range's start, the
// other's end); true for a start.
struct EndPoints {
    bool mine, theirs;
};
EndPoints endPointsOf(std::string_view how) {
    // The callers' own spelling first, each compared whole.
    if (how == "StartToStart") return {true, true};
    if (how == "StartToEnd") return {true, false};
    if (how == "EndToStart") return {false, true};
    if (how == "EndToEnd") return {false, false};
    if (namedAs(how, "starttostart")) return {true, true};
    if (namedAs(how, "starttoend")) return {true, false};
    if (namedAs(how, "endtostart")) return {false, true};
    if (namedAs(how, "endtoend")) return {false, false};
    refuse();
}

}  // namespace

long TextRange::moveEdge(bool startEdge, std::string_view unitName, long count) {
    const Unit unit = unitOf(unitName);
    Node& root = bodyOf(*document_);
    // The edge moves where it stands; the other follows it where the two would cross.
    BoundaryPoint& p = startEdge ? range_->start : range_->end;
    long moved = 0;
    if (unit == Unit::TextEdit) {
        if (count > 0) p = {root.shared_from_this(), root.nodeLength()}, moved = 1;
        else if (count < 0) p = {root.shared_from_this(), 0}, moved = -1;
    } else {
        bool word = unit == Unit::Word;
        for (long i = 0; i < (count < 0 ? -count : count); ++i) {
            bool ok = count > 0 ? (word ? wordForward(p, root) : stepForward(p, root))
                                : (word ? wordBackward(p, root) : stepBackward(p, root));
            if (!ok) break;
            moved += count > 0 ? 1 : -1;
        }
    }
    if (comparePoints(range_->start, range_->end) > 0) (startEdge ? range_->end : range_->start) = p;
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

bool TextRange::expand(std::string_view unitName) {
    const Unit unit = unitOf(unitName);
    Node& root = bodyOf(*document_);
    if (unit == Unit::TextEdit) {
        range_->selectNodeContents(root);
        return true;
    }
    if (unit == Unit::Character) {
        if (!range_->collapsed()) return false;
        BoundaryPoint e = range_->start;
        if (!stepForward(e, root)) return false;
        range_->end = e;
        return true;
    }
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
    const EndPoints ends = endPointsOf(how);
    return comparePoints(ends.mine ? range_->start : range_->end, ends.theirs ? other.range_->start : other.range_->end);
}

void TextRange::setEndPoint(std::string_view how, const TextRange& other) {
    const EndPoints ends = endPointsOf(how);
    (ends.mine ? range_->start : range_->end) = ends.theirs ? other.range_->start : other.range_->end;
    if (comparePoints(range_->start, range_->end) > 0) {
        if (ends.mine) range_->end = range_->start;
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
