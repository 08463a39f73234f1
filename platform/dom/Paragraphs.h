// Paragraphs.h - the paragraphs a range touches, for the block commands.
//
// Internal to platform/dom. A paragraph is the nearest P, H1-H6, PRE, ADDRESS, DIV, LI, DT or DD
// around a text; text standing directly in the body, a cell or a quotation gets a P made around
// its run of inline content first, as the old browser did before formatting it.
#pragma once

#include <string>
#include <vector>

namespace platform::dom {

class Document;
class Element;
class Node;
class Range;

bool isParagraphName(const std::string& name);
std::vector<Element*> paragraphsOf(Document& document, Range& range);
// The paragraph that holds the node, null when none does (no P is made).
Element* paragraphOf(Node* node);
// A new element named `name` in place of `element`, with its attributes and children.
Element* renameElement(Document& document, Element& element, const std::string& name);

}  // namespace platform::dom
