// Placeholders.h - what keeps an empty line shown: the line break that ends a block and shows no
// line of its own, and the lone no-break space of an empty paragraph or cell.
//
// Internal to platform/dom. A page gives a block without content no height, and a line break at
// the end of a block's content no line: so an edit that leaves a block empty puts a line break
// into it, and a line break put at the end of a block gets a second one that shows its line, as
// the browser engine's own editing does (and a saved page then shows the same lines). What is
// typed or inserted at such a placeholder takes its place.
#pragma once

namespace platform::dom {

class Element;
class Node;
class Range;

// An element with no text of its own, which shows something wherever it stands: a picture, a
// rule, a form field, a line break; or one the writer may not edit (Islands.h), whose text is
// not the writer's. The caret steps over it as over one character.
bool isAtom(const Element& e);
// An element a page never shows (the head, a script, a style): no caret stands in it.
bool isHidden(const Element& e);
// The block whose line the node stands on: the nearest paragraph, list item, cell, quotation,
// form or body around it (null outside the body).
Element* lineBlockOf(Node* node);
// A line break that is the last content of its block, after no other content of it or right
// after another line break.
bool isPlaceholderBreak(const Node& node);
// The element shows nothing: no character of text (spaces that a page collapses are none), no
// element without text of its own (a picture, a rule, a form field, a line break).
bool showsNothing(const Node& node);
// The element shows an empty line: nothing, or only the line break that keeps it shown.
bool showsEmptyLine(const Node& node);
// The block (a paragraph, list item, cell or quotation, never the body) that shows nothing gets a
// line break: in the innermost inline element that is all it holds, so that what is typed there
// keeps that element's format.
void keepLineShown(Element& block);
// A line break at `br` that ends its block gets the second one that shows its line.
void keepBreakShown(Node& br);
// Before content goes in at a collapsed range: the placeholder next to it on its line goes (a
// placeholder break, or the lone no-break space of an empty paragraph or cell); the range ends
// where the content then goes in.
void takePlaceholder(Range& caret);

}  // namespace platform::dom
