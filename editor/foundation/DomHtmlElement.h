// DomHtmlElement.h - an element of the document model seen through the editor's IHTMLElement face.
#pragma once

#include "editor/foundation/HtmlElement.h"
#include "platform/dom/Element.h"

namespace scrivane {

// Lets code written against IHTMLElement, such as the attribute collection used by the font
// filter, read and change a live document element. Calls are forwarded to the held element, so
// changes show in the document at once and nothing is cached. The pointer is not checked, so it
// must not be null when a member is called.
class DomHtmlElement : public IHTMLElement {
public:
    explicit DomHtmlElement(platform::dom::ElementPtr element) : element_(std::move(element)) {}
    std::string tagName() const override { return element_->tagName(); }
    std::string outerHTML() const override { return element_->outerHTML(); }
    std::string innerHTML() const override { return element_->innerHTML(); }
    long childElementCount() const override { return static_cast<long>(element_->children().size()); }
    void setAttribute(const std::string& name, const std::string& value) override { element_->setAttribute(name, value); }
    void setBooleanAttribute(const std::string& name, bool value) override { element_->setBooleanAttribute(name, value); }
    void removeAttribute(const std::string& name) override { element_->removeAttribute(name); }
    void setStyleCssText(const std::string& cssText) override { element_->style().setCssText(cssText); }
    // An empty name removes the attribute, so that no empty class attribute is left in the markup.
    void setClassName(const std::string& className) override {
        if (className.empty()) element_->removeAttribute("class");
        else element_->setAttribute("class", className);
    }

private:
    platform::dom::ElementPtr element_;
};

}  // namespace scrivane
