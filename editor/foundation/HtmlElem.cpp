// HtmlElem.cpp - modHtmlElem.
#include "editor/foundation/HtmlElem.h"

namespace scrivane::modHtmlElem {

std::string SplitNamespacePrefix(std::string_view name, std::string& prefix) {
    std::size_t c = name.find(':');
    if (c == std::string_view::npos) {
        prefix.clear();
        return std::string(name);
    }
    prefix = std::string(name.substr(0, c));
    return std::string(name.substr(c + 1));
}

long ChildElementCount(const IHTMLElement* element) {
    if (!element) return 0;
    try {
        return element->childElementCount();
    } catch (...) {
        return 0;
    }
}

void ElementInnerHTML(const IHTMLElement& element, std::string& html) { html = element.innerHTML(); }
void ElementOuterHTML(const IHTMLElement& element, std::string& html) { html = element.outerHTML(); }

}  // namespace scrivane::modHtmlElem
