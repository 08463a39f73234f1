// Attribute.cpp - CAttribute.
#include "editor/foundation/Attribute.h"

#include "editor/foundation/ParseHtml.h"
#include "platform/vb/Strings.h"

namespace scrivane {

// Builds one attribute's text for a start tag, in an HTML and an XHTML form. Neither form looks at
// a bare attribute's value, so a caller must test that for "True" before asking for the text.
std::string CAttribute::toHtml() const {
    if (name_.empty() || (hasHtmlValue_ && value_.empty())) return "";
    if (hasHtmlValue_) return modParseHtml::FormatAttribute(name_, value_);
    return " " + name_;
}

std::string CAttribute::toXhtml() const {
    if (name_.empty() || (hasHtmlValue_ && value_.empty())) return "";
    if (hasHtmlValue_) return modParseHtml::FormatAttribute(name_, value_);
    std::string lower = platform::vb::LCase(name_);
    return modParseHtml::FormatAttribute(lower, lower);
}

}  // namespace scrivane
