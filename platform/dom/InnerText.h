// InnerText.h - the rendered text of a subtree, as the browser's innerText gave it.
//
// In the rendered form white space runs collapse to one blank (not inside PRE, TEXTAREA, XMP,
// LISTING, PLAINTEXT); BR gives CR LF; a block element starts and ends a line (CR LF, never two in a row); the content
// of SCRIPT, STYLE, TITLE, HEAD and comments is not text. Leading and trailing white space and
// line breaks are dropped.
#pragma once

#include <string>

namespace platform::dom {

class Node;
class Range;

enum class TextForm {
    // As innerText: white space runs collapsed, blanks and line breaks at the two ends dropped.
    Rendered,
    // The characters the text nodes hold, every blank kept; only the line breaks of blocks and BR
    // are added, and white space that merely stands between blocks (the markup's layout) is not
    // text. The text of a range, so that a text put into the document reads back as it was put.
    Held,
};

std::string innerTextOf(const Node& root, TextForm form = TextForm::Rendered);
// The text of what the range covers, as innerTextOf gives it for a copy of that (cloneContents
// in an element of its own), read in place.
std::string innerTextOf(const Range& range, TextForm form);
// No element around the node leaves its content out of the text (as SCRIPT's is): the text of a
// range that starts inside a text so read begins with the characters it covers there.
bool isReadAsText(const Node& node);

}  // namespace platform::dom
