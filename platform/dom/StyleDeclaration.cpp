// StyleDeclaration.cpp - the declarations of a style attribute.
#include "platform/dom/StyleDeclaration.h"

#include "platform/dom/Element.h"
#include "platform/dom/ElementInfo.h"

namespace platform::dom {
namespace {

// Converts declaration text to ordered name and value pairs and back. The instance methods put the
// element's style attribute through the same parse and format pair that callers may use on any
// other declaration text. Names keep their case through parse and are raised only by format, so
// lookups must compare them without case.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

// Repeated names stay as separate pairs, in order. A piece with no colon or no name is dropped:
// "color:red; ;x" gives one pair.
std::vector<std::pair<std::string, std::string>> StyleDeclaration::parse(std::string_view css) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    while (i < css.size()) {
        // A declaration runs to the next ";" outside quotes and parentheses (url(...;...)).
        std::size_t j = i;
        char quote = 0;
        int depth = 0;
        // A quote or parenthesis left open hides each later ";", so that declaration takes the
        // rest of the text.
        for (; j < css.size(); ++j) {
            char c = css[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && depth > 0) {
                --depth;
            } else if (c == ';' && depth == 0) {
                break;
            }
        }
        std::string_view decl = css.substr(i, j - i);
        // Only the first colon divides, so "a: b:c" gives "a" and "b:c".
        std::size_t colon = decl.find(':');
        if (colon != std::string_view::npos) {
            std::string name = trim(decl.substr(0, colon));
            if (!name.empty()) out.emplace_back(name, trim(decl.substr(colon + 1)));
        }
        // Steps over the ";"; after the last declaration this passes the end and stops the loop.
        i = j + 1;
    }
    return out;
}

std::string StyleDeclaration::format(const std::vector<std::pair<std::string, std::string>>& declarations) {
    std::string out;
    for (const auto& [name, value] : declarations) {
        if (!out.empty()) out += "; ";
        out += upper(name) + ": " + value;
    }
    return out;
}

std::string StyleDeclaration::cssText() const { return format(parse(element_.attribute("style"))); }

void StyleDeclaration::setCssText(std::string_view text) {
    std::string formatted = format(parse(text));
    // Text that yields no declarations takes the attribute away instead of leaving it empty.
    if (formatted.empty()) element_.removeAttribute("style");
    else element_.setAttribute("style", formatted);
}

std::string StyleDeclaration::valueIn(std::string_view cssText, std::string_view name) {
    for (const auto& [n, v] : parse(cssText))
        if (info::sameName(n, name)) return v;
    return {};
}

std::string StyleDeclaration::getPropertyValue(std::string_view name) const {
    return valueIn(element_.attribute("style"), name);
}

// Gives the first match the new value in its place and erases later duplicates: setting color to
// blue in "color:red; top:1px; COLOR:green" writes "COLOR: blue; TOP: 1px".
void StyleDeclaration::setProperty(std::string_view name, std::string_view value) {
    auto decls = parse(element_.attribute("style"));
    bool found = false;
    for (auto it = decls.begin(); it != decls.end();) {
        if (info::sameName(it->first, name)) {
            if (value.empty() || found) {
                // erase returns the following entry, so the increment must be skipped or that
                // entry would go unchecked.
                it = decls.erase(it);
                continue;
            }
            it->second = trim(value);
            found = true;
        }
        ++it;
    }
    if (!found && !value.empty()) decls.emplace_back(std::string(name), trim(value));
    std::string formatted = format(decls);
    if (formatted.empty()) element_.removeAttribute("style");
    else element_.setAttribute("style", formatted);
}

}  // namespace platform::dom
