// RangeEdit.h - range operations shared by text ranges, the selection and the commands.
//
// Content of a range (clone, delete), inserting nodes at a boundary point, and walking the
// characters of the document's text: a "character" is one UTF-8 character of a Text node that is
// shown (not inside SCRIPT, STYLE, TITLE or HEAD).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom/CharacterData.h"
#include "platform/dom/Range.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {

class Element;

// One node of what a range covers, as its copy holds it: a node wholly inside the range, the
// covered bytes [from, to) of a text (or other character data), or an element the range enters
// or leaves, of which only the part `inside` is covered.
struct RangePart {
    enum class Kind { Whole, Cut, Entered };
    Kind kind;
    const Node* node;
    std::size_t from, to;
    Range inside;
};
// The nodes the range covers, in document order: the top level of its copy, read in place.
std::vector<RangePart> rangeParts(const Range& range);
// Copies of the nodes the range covers, partly covered elements cut down to the covered part.
std::vector<NodePtr> cloneContents(const Range& range);
// Where deleting the range's content begins: its start, or, where that stands right before a
// block, inside the block (a list's first item, a quotation's first block), which the deletion
// keeps (`block`, when given, is set to it).
BoundaryPoint deletionStart(const Range& range, Element** block = nullptr);
// Removes what the range covers and collapses it to its start. With `mergeBlocks`, a range that
// ran from one block into the next leaves the two joined, as typing over such a selection does.
void deleteContents(Range& range, bool mergeBlocks = true);
// Inserts the nodes at the point (splitting a Text node there); answers the point after them.
BoundaryPoint insertNodesAt(const BoundaryPoint& point, const std::vector<NodePtr>& nodes);
// Puts a pasted or inserted fragment in at the range, its content deleted first and a placeholder
// there taken (Placeholders.h): where the nodes hold blocks and the range stands in a paragraph,
// the paragraph is split around them, what precedes the first block (or a first plain paragraph's
// content, where something stands before the range on its line) joining its first part and what
// follows the last (or a last plain paragraph's content, where something stands after) its second
// part, and a part left with nothing to show goes. In a list item pasted lists give their items
// to its list, and other blocks stay inside the item, as in a cell. The range ends after what
// went in, at the end of the last block's text. `lines`: the nodes are a text's lines as
// paragraphs, which always join the text around them and take the kind of its block.
void insertFragment(Range& range, const std::vector<NodePtr>& nodes, bool lines = false);

bool isShownText(const Node& node);
// The next / previous shown Text node in document order inside `root`.
Text* nextTextNode(const Node* from, const Node* root);
Text* previousTextNode(const Node* from, const Node* root);
// The point moved by one character forward or back within `root` (false at the end), and the
// character after / before the point (0 at the ends), below. The ...Across forms do it from a
// point at a text's edge or outside a text: a word move's steps mostly stay inside the text
// they start in, and the inline forms take them there without a call.
bool stepForwardAcross(BoundaryPoint& point, const Node& root);
bool stepBackwardAcross(BoundaryPoint& point, const Node& root);
char32_t charAfterAcross(const BoundaryPoint& point, const Node& root);
char32_t charBeforeAcross(const BoundaryPoint& point, const Node& root);

// A character of a word (letters, digits, "_"; every character beyond ASCII but the no-break
// space), and a space between words (the no-break space too).
inline bool isWordChar(char32_t c) {
    if (c == 0) return false;
    if (c < 128) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return c != 0xA0;
}
inline bool isSpaceChar(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

// A word move forward from byte `at` of a text's data where the text alone decides it: over the
// word's characters (or one other character) to `wordEnd`, then over the blanks after it to
// `next`, the start of the next word. Null where the move would reach the text's end (what
// follows the text decides there) or finds no character to move over. The walks by word go
// through it first and step character by character only where it answers null.
struct WordInText {
    std::size_t wordEnd, next;
};
std::optional<WordInText> wordInText(const std::string& data, std::size_t at);

// Where the blanks after a point in a text end, across texts: the point before the first
// character after it that is not a blank (isSpaceChar), inside the shown text that holds it, where
// the character steps over the blanks reach it. Null where the text of `root` ends first, or
// where a node on the way holds anything but blanks (a text of other characters, shown or not, a
// comment): read as text, that stretch could hold more than blanks. A walk by words passes from
// the end of one paragraph into the next with it.
std::optional<BoundaryPoint> afterBlanks(const BoundaryPoint& point, const Node& root);

// Where the character that ends at byte `offset` (above 0) of the data begins.
inline std::size_t previousCharStart(const std::string& data, std::size_t offset) {
    std::size_t off = offset - 1;
    while (off > 0 && (static_cast<unsigned char>(data[off]) & 0xC0) == 0x80) --off;
    return off;
}

// The character at byte `at` of the data (below its size), `at` moved past it; ASCII read in place.
inline char32_t nextChar(const std::string& data, std::size_t& at) {
    const auto c = static_cast<unsigned char>(data[at]);
    if (c < 0x80) {
        ++at;
        return c;
    }
    return vb::utf8::next(data, at);
}

inline bool stepForward(BoundaryPoint& point, const Node& root) {
    if (point.node->isText()) {
        const std::string& d = static_cast<const Text&>(*point.node).data();
        if (point.offset < d.size()) {
            nextChar(d, point.offset);
            return true;
        }
    }
    return stepForwardAcross(point, root);
}

inline bool stepBackward(BoundaryPoint& point, const Node& root) {
    if (point.node->isText() && point.offset > 0) {
        point.offset = previousCharStart(static_cast<const Text&>(*point.node).data(), point.offset);
        return true;
    }
    return stepBackwardAcross(point, root);
}

inline char32_t charAfter(const BoundaryPoint& point, const Node& root) {
    if (point.node->isText()) {
        const std::string& d = static_cast<const Text&>(*point.node).data();
        if (point.offset < d.size()) {
            std::size_t off = point.offset;
            return nextChar(d, off);
        }
    }
    return charAfterAcross(point, root);
}

inline char32_t charBefore(const BoundaryPoint& point, const Node& root) {
    if (point.node->isText() && point.offset > 0) {
        const std::string& d = static_cast<const Text&>(*point.node).data();
        std::size_t off = previousCharStart(d, point.offset);
        return nextChar(d, off);
    }
    return charBeforeAcross(point, root);
}

// The nearest element that holds the node (the node itself when it is one).
Element* elementOf(Node* node);
// Every shown Text node that the range touches, split so that each lies wholly inside it; the
// range is adjusted to start and end at the edges of those nodes.
std::vector<std::shared_ptr<Text>> splitTextsInRange(Range& range);

}  // namespace platform::dom

namespace platform::dom {

// Splits `ancestor` at the point inside it: the content after the point moves into a shallow
// copy of each element on the way, the copy of `ancestor` going right after it; answers that copy
// (null, changing nothing, when the point is not inside `ancestor` or `ancestor` has no parent).
ElementPtr splitAt(Element& ancestor, BoundaryPoint point);
// Replaces the element by its children (which keep their identity).
void unwrap(Element& element);
// The element's name is one of `names`.
bool isNamed(const Element& e, std::initializer_list<std::string_view> names);
// The nearest ancestor of the node (below the body) whose name is one of `names`.
Element* ancestorNamed(Node* node, std::initializer_list<std::string_view> names);

}  // namespace platform::dom
