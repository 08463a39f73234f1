// RangeEdit.h - range operations shared by text ranges, the selection and the commands.
//
// Content of a range (clone, delete), inserting nodes at a boundary point, and walking the
// characters of the document's text: a "character" is one UTF-8 character of a Text node that is
// shown (not inside SCRIPT, STYLE, TITLE or HEAD).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom/CharacterData.h"
#include "platform/dom/Range.h"

namespace platform::dom {

class Element;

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
// The point moved by one character forward or back within `root`; false at the end.
bool stepForward(BoundaryPoint& point, const Node& root);
bool stepBackward(BoundaryPoint& point, const Node& root);
// The character after / before the point (0 at the ends).
char32_t charAfter(const BoundaryPoint& point, const Node& root);
char32_t charBefore(const BoundaryPoint& point, const Node& root);

// A character of a word (letters, digits, "_"; every character beyond ASCII but the no-break
// space), and a space between words (the no-break space too).
bool isWordChar(char32_t c);
bool isSpaceChar(char32_t c);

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
