// EdgeSpaces.h - ordinary spaces at the edges of markup put into the document.
//
// A space stays a space where it shows. It is lost to the reader only where white space stands
// beside it or where nothing shows on that side within its line: at the start or end of a block
// (a paragraph, a cell, a list item, the body) or beside a line break. These questions look at the
// document around a point; keepEdgeSpaces makes a leading or trailing space of markup about to be
// put between two points a no-break space ("&nbsp;") only where it would be lost there. Inside
// preformatted text no space is lost.
#pragma once

#include <string>

#include "platform/dom/CharacterData.h"
#include "platform/dom/Range.h"

namespace platform::dom {

class Element;

// True when a space put at `point` would be lost because of what comes before it: white space,
// or nothing that shows before it in its line.
bool whiteOrEdgeBefore(const BoundaryPoint& point);
// The same for what comes after it.
bool whiteOrEdgeAfter(const BoundaryPoint& point);
// The character at `offset` of the text shows: it is no white space that the page collapses
// away (one after other white space or at its line's start, or with only white space after it
// to its line's end).
bool spaceShows(const Text& text, std::size_t offset);
// `html` is about to replace what lies between `before` and `after`: its first character, when a
// space, becomes "&nbsp;" where whiteOrEdgeBefore(before) holds, and its last likewise with
// whiteOrEdgeAfter(after).
void keepEdgeSpaces(std::string& html, const BoundaryPoint& before, const BoundaryPoint& after);

// Text was typed into `text` between `from` and `caret`: when it holds a space, each run of spaces
// (plain or no-break) touching it is spelt so that every space shows, as the engine spells typed
// spaces: a lone space stays plain between words and is no-break at a line's edge; a longer run
// alternates, beginning no-break, and ends no-break at a line's end. Letters typed at a line's end
// after a run of several spaces spell that run again, as now between words. `caret` follows.
void spellTypedSpaces(Text& text, std::size_t from, std::size_t& caret);
// Letters were typed at the end of `text`, from `from` on, where white space or the line's edge
// stood before them: the spaces that begin the next text of the line, spelt to show beside that
// white space or edge, stand between words now and are spelt again (as spellTypedSpaces does for
// spaces after the letters in their own text).
void spellSpacesAfterTyped(Text& text, std::size_t from);
// Text was taken away at `caret`: the run of spaces around it is spelt so that every space
// shows as the engine spells it after a deletion: plain and no-break in turn, beginning plain
// but at the line's start, and ending no-break at its end.
void spellSpacesAround(Text& text, std::size_t& caret);
// A deletion brought `next` beside the end of `text`: the spaces that end the one and begin the
// other are one run, spelt as spellSpacesAround spells it; each text keeps its own spaces, and
// a text whose spelling stays is left untouched.
void spellSpacesBetween(Text& text, Text& next);
// A block was split in two (Enter): the spaces that ended the first part's line, now at its
// end, keep showing, spelt as typed ones.
void spellSplitSpaces(Element& first);

}  // namespace platform::dom
