// StyleDeclaration.h - the style object of an element: the declarations of its style attribute.
//
// A view over the element's "style" attribute: every read parses the attribute, every write
// rewrites it. Property names compare without regard to case; the text written back uses the old
// browser's form, upper-case names and "; " between declarations ("COLOR: red; FONT-SIZE: 10pt"),
// which the editor's style texts (the spell checker's mark style, inline-style removal) expect.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::dom {

class Element;

class StyleDeclaration {
public:
    explicit StyleDeclaration(Element& element) : element_(element) {}

    // The declarations in order, names as written, values trimmed.
    static std::vector<std::pair<std::string, std::string>> parse(std::string_view cssText);
    static std::string format(const std::vector<std::pair<std::string, std::string>>& declarations);
    // The value of the first declaration of that name (any case) in a declaration text; "" when
    // there is none.
    static std::string valueIn(std::string_view cssText, std::string_view name);

    std::string cssText() const;
    void setCssText(std::string_view text);
    // Empty when the property is not set.
    std::string getPropertyValue(std::string_view name) const;
    // An empty value removes the property.
    void setProperty(std::string_view name, std::string_view value);
    void removeProperty(std::string_view name) { setProperty(name, {}); }

private:
    Element& element_;
};

}  // namespace platform::dom
