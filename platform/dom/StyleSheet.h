// StyleSheet.h - the style sheets of a document: one per STYLE element and per LINK to a sheet.
//
// Document::styleSheets lists them in document order; Document::createStyleSheet adds a STYLE
// (no href) or a LINK (with one) at the end of the head or at a position among the sheets. The
// rules of a STYLE are those of its text plus those added by addRule; added rules live in the
// sheet object only, as in the old browser, so a sheet made and filled by script writes back as
// an empty STYLE ("<STYLE disabled title=SPAN.nvMisspelled></STYLE>" once disabled). Rule texts
// use the old browser's declaration form ("COLOR: red; FONT-SIZE: 10pt").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dom/Element.h"

namespace platform::dom {

struct StyleRule {
    std::string selectorText;
    std::string cssText;  // the declarations
};

class StyleSheet {
public:
    explicit StyleSheet(ElementPtr owner) : owner_(std::move(owner)) {}

    const ElementPtr& owningElement() const { return owner_; }
    std::string title() const { return owner_->attribute("title"); }
    void setTitle(const std::string& title);
    bool disabled() const { return owner_->hasAttribute("disabled"); }
    // A disabled sheet carries a bare "disabled" ahead of its other attributes.
    void setDisabled(bool disabled);
    std::string href() const;
    void setHref(const std::string& href);
    std::vector<StyleRule> rules() const;
    // index -1 (or past the end) appends. An empty selector raises ComError 5.
    void addRule(const std::string& selector, const std::string& style, long index = -1);
    void removeRule(long index);
    // "SELECTOR { DECLARATIONS }" per rule, one a line.
    std::string cssText() const;

private:
    ElementPtr owner_;
    std::vector<StyleRule> added_;
    std::string styleHref_;
};

}  // namespace platform::dom
