// EditingKeys.h - what the editing component's own keys do at the selection: Enter, Backspace,
// Delete and Tab, as a writer expects them of an editor.
//
// Backspace at the start of a block joins it to the block before, and Delete at the end of a
// block joins the next one to it: only the boundary goes, every character stays, and the caret
// stays where the two meet (a line break that ended the block before goes with the boundary,
// an empty block or a rule before or after goes instead, and so does the caret's empty line
// before a list, whose item stays one). Inside a block they remove the character, or the
// element without text of its own (a picture, a line break, a rule, a form field), before or
// after the caret. Backspace at the start of a list's first item takes the item out of the list.
// They never cross the edge of a table cell and never join with a table. A selection is deleted
// whole.
// Enter splits the block at the caret (BlockEdit.h's splitParagraph: after a heading's end the
// new block is a `separator`, "p" or "div"); in an empty list item it ends the list there (the
// item leaves the list as a `separator` block, or as an item of the list around it); Shift+Enter
// puts a line break (with the one that shows its line, at a block's end). Tab and Shift+Tab
// select the content of the next and the previous cell of the table; Tab in its last cell adds
// a row of empty cells like the last one and puts the caret into its first cell (not in a table
// that says whether it may be edited, TableEditing.h's rowAfter), Shift+Tab in its first cell
// leaves the selection as it is; outside a table they do nothing.
//
// Each answers whether it handled the key (changed the document or the range).
#pragma once

namespace platform::dom {

class Document;
class Range;

namespace keys {

bool enter(Document& document, bool lineBreak, const char* separator = "p");
// With `word` (Ctrl held) the keys take a word: the spaces next to the caret and the word
// beyond them; at a block's edge they join as without it. A block a key leaves empty keeps its
// line shown (Placeholders.h).
bool backspace(Document& document, bool word = false);
bool deleteForward(Document& document, bool word = false);
bool tab(Document& document, bool backwards);

// Backspace and Delete at a caret (`caret` collapsed; the selection's range or any other): the
// range ends where the caret then stands.
bool deleteBefore(Document& document, Range& caret);
bool deleteAfter(Document& document, Range& caret);
bool deleteWordBefore(Document& document, Range& caret);
bool deleteWordAfter(Document& document, Range& caret);

}  // namespace keys
}  // namespace platform::dom
