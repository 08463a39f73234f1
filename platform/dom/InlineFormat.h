// InlineFormat.h - applying and removing an inline format element over a range.
//
// Internal to platform/dom; the inline commands and RemoveFormat use it. A format is the element
// the command writes and the names that count as the format when met.
#pragma once

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace platform::dom {

class Document;
class Element;
class Node;
class Range;
class Text;

struct InlineFormat {
    std::string write;                // element made by the command ("strong")
    std::vector<std::string> counts;  // elements that count as the format ("b", "strong")
    std::vector<std::pair<std::string, std::string>> attributes = {};  // given to each element made
};

// The formats of the inline commands (Bold, Italic, ...), each with its command's name.
struct NamedFormat {
    const char* command;
    InlineFormat format;
};
const std::vector<NamedFormat>& inlineFormats();
// The node stands in the format (inside an element that counts as it, in its cell).
bool inFormat(Node* node, const InlineFormat& format);
// The first shown text of a non-collapsed range that the range covers a character of.
Text* firstSelectedText(const Range& range);
// Takes the format elements (and FONT, SPAN and links) around the node, up to its block, that a
// deletion left showing nothing: the page shows no trace of them, and a writer could not reach
// them. `kept` and what holds it stay (a link whose text is being typed over).
void pruneEmptied(Node& node, const Node* kept = nullptr);

// Latched: a caret inside the format (or with it pending); a selection whose every text is
// inside it.
bool inlineState(Document& document, Range& range, const InlineFormat& format);
// Switches the format on for the range when it is off, off when it is on; the range then covers
// the same text as before.
void toggleInline(Document& document, Range& range, const InlineFormat& format);
void applyInline(Document& document, Range& range, const InlineFormat& format);
void removeInline(Document& document, Range& range, const std::vector<std::string>& names);
// Takes the node out of every element around it, up to its cell or the body, that counts as one
// of `names`: each is split around the node, and the parts left without content go.
void takeOutOf(Node& node, const std::vector<std::string>& names);
// An element of an inline format (without attributes) that touches another of the same format
// becomes one with it, and so do the elements of a format that then touch inside it.
void joinTouching(Element& element);
// The texts of a non-collapsed range, split to its edges; the range is set to cover them.
std::vector<std::shared_ptr<Text>> selectedTexts(Range& range);
void selectTexts(Range& range, const std::vector<std::shared_ptr<Text>>& texts);

}  // namespace platform::dom
