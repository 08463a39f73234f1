// BlockEdit.h - block and list edits that the block commands and the editing keys share.
//
// Internal to platform/dom.
#pragma once

namespace platform::dom {

class Document;
class Element;
class Node;
class Range;

// OL, UL, DIR or MENU.
bool isList(const Node* node);
// The list the item stands in; null when its parent is no list.
Element* listOf(Element* item);
// The neighbouring items from `first` to `last` of one list leave it, the list split once around
// them (once per run, not per item: splitting for each item would move the rest of the list each
// time). Each becomes a P; in a list nested in an item they become items after that item, in
// their order, with what followed them in that item nested under the last; in a list nested
// directly in a list they stay items of the outer list. Answers the first of them where it now
// stands (null when nothing moved).
Element* liftListItems(Document& document, Element* first, Element* last);

// Splits the paragraph at the range (its content deleted first) in two, as Enter does; text
// standing in the body or a cell becomes a paragraph first. The second part is an element of the
// same kind, except after the end of a heading, where the text that follows is no heading: it is
// a new element named `separator` ("p" or "div"). A part left empty keeps its line shown
// (Placeholders.h). The range ends at the start of the second part, inside the inline elements
// it begins with. False when there is no paragraph there.
bool splitParagraph(Document& document, Range& range, const char* separator);

}  // namespace platform::dom
