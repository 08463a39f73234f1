// Attribute.h - CAttribute: one HTML attribute with its HTML and XHTML texts.
//
// An attribute written name=value has an HTML value; a bare one (nowrap) has none and is present
// when its value is exactly "True". Both texts begin with a space so they can follow a tag name.
#pragma once

#include <string>

namespace scrivane {

class CAttribute {
public:
    void Init(std::string attributeName, std::string attributeValue, bool hasHtmlValue) {
        name_ = std::move(attributeName);
        value_ = std::move(attributeValue);
        hasHtmlValue_ = hasHtmlValue;
    }
    bool HasHtmlValue() const { return hasHtmlValue_; }
    const std::string& nodeValue() const { return value_; }
    void nodeValue(std::string v) { value_ = std::move(v); }
    const std::string& NodeName() const { return name_; }

    // "" for no name, or an HTML value that is empty; a valued attribute as
    // modParseHtml::FormatAttribute; a bare one as " " + its name as written.
    std::string toHtml() const;
    // As toHtml, but a bare attribute as FormatAttribute(lower name, lower name): nowrap="nowrap".
    std::string toXhtml() const;

private:
    std::string name_;
    std::string value_;
    bool hasHtmlValue_ = false;
};

}  // namespace scrivane
