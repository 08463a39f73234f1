// StyleSheet.h - the style sheets of a document: one per STYLE element and per LINK to a sheet.
//
// Document::styleSheets lists them in document order; Document::createStyleSheet adds a STYLE
// (no href) or a LINK (with one) at the end of the head or at a position among the sheets. The
// rules of a STYLE are those of its text plus those added by addRule; the rules of a LINK are
// those of the file its href names, taken against the document's base URL (a path or a "file:"
// URL). The model reads no network: the rules of a sheet at a web address (or at a relative
// address with no local base) cannot be read, and asking for them raises ComError
// err::AccessDenied, as the old browser refused a sheet of another site; a missing file has no
// rules. The text is read again when it changed, and rules removed by removeRule stay removed
// while it has not. Added and removed rules live in the sheet object only, as in the old browser,
// so a sheet made and filled by script writes back as an empty STYLE
// ("<STYLE disabled title=SPAN.nvMisspelled></STYLE>" once disabled). Rule texts use the old
// browser's declaration form ("COLOR: red; FONT-SIZE: 10pt"); see StyleSheetText.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dom/Element.h"
#include "platform/dom/StyleSheetText.h"

namespace platform::dom {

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
    // Raises err::AccessDenied where the rules cannot be read (see above).
    std::vector<StyleRule> rules() const;
    // index -1 (or past the end) appends. An empty selector raises ComError 5.
    void addRule(const std::string& selector, const std::string& style, long index = -1);
    // Removes the rule at the index of rules(); an index outside them raises ComError 5.
    void removeRule(long index);
    // "SELECTOR { DECLARATIONS }" per rule, one a line; "" when the rules cannot be read.
    std::string cssText() const;

private:
    // The text the rules come from, read afresh; raises where it cannot be read.
    std::string sourceText() const;

    ElementPtr owner_;
    std::vector<StyleRule> added_;
    std::string styleHref_;
    // The rules of the source text as last read, less those removed since.
    mutable std::string parsedFrom_;
    mutable std::vector<StyleRule> textRules_;
    mutable bool parsed_ = false;
};

}  // namespace platform::dom
