// HtmlElem.h - modHtmlElem: reading an element of the edited document and qualified names.
#pragma once

#include <string>
#include <string_view>

#include "editor/foundation/HtmlElement.h"

namespace scrivane::modHtmlElem {

// The part after the first ":", with the part before it in `prefix`; without ":" the whole name
// and an empty prefix.
std::string SplitNamespacePrefix(std::string_view qualifiedName, std::string& prefix);
// The element's number of child elements; 0 on any failure.
long ChildElementCount(const IHTMLElement* element);
void ElementInnerHTML(const IHTMLElement& element, std::string& html);
void ElementOuterHTML(const IHTMLElement& element, std::string& html);

}  // namespace scrivane::modHtmlElem
