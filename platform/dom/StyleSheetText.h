// StyleSheetText.h - reading the text of a style sheet into its style rules.
//
// The block structure of CSS: comments, strings and escapes are skipped over, at-rules (with
// their blocks) are passed by, the "<!--" and "-->" marks around a STYLE's text are ignored, and a
// rule without its closing brace ends at the end of the text. A grouped selector ("H1, H2") gives
// one rule per selector, each with the group's declarations, as the old browser's rules
// collection listed them. Selector texts have their white space runs made single spaces; the
// declarations are written in the old browser's form (StyleDeclaration::format), unknown property
// names kept, so that an editor's own properties in a rule ("Caption: Note") can be read back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::dom {

struct StyleRule {
    std::string selectorText;
    std::string cssText;  // the declarations

    // The value of a declared property (name in any case), "" when the rule does not declare it.
    std::string getPropertyValue(std::string_view name) const;
};

std::vector<StyleRule> parseStyleSheetText(std::string_view text);

}  // namespace platform::dom
