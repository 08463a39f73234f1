// HtmlElement.h - what the editor's text helpers use of an element of the edited document.
//
// The attribute collection and the modHtmlElem routines read an element's markup and write its
// attributes; they reach the element only through this face, which the editing surface implements
// over its document model. Names are those of the browser's DOM.
#pragma once

#include <string>

namespace scrivane {

class IHTMLElement {
public:
    virtual ~IHTMLElement() = default;
    virtual std::string tagName() const = 0;
    virtual std::string outerHTML() const = 0;
    virtual std::string innerHTML() const = 0;
    // children.length: the number of child elements.
    virtual long childElementCount() const = 0;
    // The DOM's setAttribute / removeAttribute with flags 0 (names compared without regard to case).
    // A bare (Boolean) attribute is set with setBooleanAttribute.
    virtual void setAttribute(const std::string& name, const std::string& value) = 0;
    virtual void setBooleanAttribute(const std::string& name, bool value) = 0;
    virtual void removeAttribute(const std::string& name) = 0;
    virtual void setStyleCssText(const std::string& cssText) = 0;
    virtual void setClassName(const std::string& className) = 0;
};

}  // namespace scrivane
