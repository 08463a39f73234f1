// InnerText.h - the rendered text of a subtree, as the browser's innerText gave it.
//
// White space runs collapse to one blank (not inside PRE, TEXTAREA, XMP, LISTING, PLAINTEXT);
// BR gives CR LF; a block element starts and ends a line (CR LF, never two in a row); the content
// of SCRIPT, STYLE, TITLE, HEAD and comments is not text. Leading and trailing white space and
// line breaks are dropped.
#pragma once

#include <string>

namespace platform::dom {

class Node;

// `trimEdges` off keeps blanks at the two ends (the text of a range that ends after a word's space).
std::string innerTextOf(const Node& root, bool trimEdges = true);

}  // namespace platform::dom
