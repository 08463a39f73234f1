// StyleSheetText.cpp - the rules of a style sheet's text.
#include "platform/dom/StyleSheetText.h"

#include <algorithm>

#include "platform/dom/StyleDeclaration.h"

namespace platform::dom {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Reads a sheet's text one significant piece at a time; comments never reach the caller.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return i_ >= text_.size(); }
    char peek() const { return text_[i_]; }
    bool startsWith(std::string_view s) const { return text_.substr(i_, s.size()) == s; }
    void skip(std::size_t n) { i_ = std::min(text_.size(), i_ + n); }

    // Skips a comment at the position; false when there is none.
    bool skipComment() {
        if (!startsWith("/*")) return false;
        std::size_t end = text_.find("*/", i_ + 2);
        i_ = end == std::string_view::npos ? text_.size() : end + 2;
        return true;
    }

    // Appends the next character, or the whole string or escape that starts there, to `out`.
    void takeOne(std::string& out) {
        char c = text_[i_];
        if (c == '\\') {
            out.append(text_.substr(i_, 2));
            skip(2);
        } else if (c == '"' || c == '\'') {
            std::size_t j = i_ + 1;
            while (j < text_.size() && text_[j] != c && text_[j] != '\n') j += text_[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, text_.size());
            out.append(text_.substr(i_, j - i_));
            i_ = j;
        } else {
            out.push_back(c);
            ++i_;
        }
    }

    // The text up to (not including) the first of `stops` outside strings, parentheses and
    // brackets, comments left out. The stop character is not consumed.
    std::string until(std::string_view stops) {
        std::string out;
        int depth = 0;
        while (!atEnd()) {
            if (skipComment()) {
                out.push_back(' ');
                continue;
            }
            char c = peek();
            if (depth == 0 && stops.find(c) != std::string_view::npos) break;
            if (c == '(' || c == '[') ++depth;
            if ((c == ')' || c == ']') && depth > 0) --depth;
            takeOne(out);
        }
        return out;
    }

    // After a "{": the block's content up to its matching "}", which is consumed.
    std::string block() {
        std::string out;
        int depth = 0;
        while (!atEnd()) {
            if (skipComment()) {
                out.push_back(' ');
                continue;
            }
            char c = peek();
            if (c == '}' && depth == 0) {
                ++i_;
                break;
            }
            if (c == '{') ++depth;
            if (c == '}') --depth;
            takeOne(out);
        }
        return out;
    }

private:
    std::string_view text_;
    std::size_t i_ = 0;
};

// White space runs become one space; none at the ends.
std::string collapse(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (isSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space) out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

// The selectors of a group, split at the commas outside strings, parentheses and brackets.
std::vector<std::string> splitGroup(const std::string& prelude) {
    std::vector<std::string> out;
    Scanner s(prelude);
    while (!s.atEnd()) {
        std::string one = collapse(s.until(","));
        if (!one.empty()) out.push_back(one);
        if (!s.atEnd()) s.skip(1);
    }
    return out;
}

}  // namespace

std::string StyleRule::getPropertyValue(std::string_view name) const {
    return StyleDeclaration::valueIn(cssText, name);
}

std::vector<StyleRule> parseStyleSheetText(std::string_view text) {
    std::vector<StyleRule> out;
    Scanner s(text);
    while (!s.atEnd()) {
        if (s.skipComment()) continue;
        if (isSpace(s.peek()) || s.peek() == '}' || s.peek() == ';') {
            s.skip(1);
            continue;
        }
        if (s.startsWith("<!--") || s.startsWith("-->")) {
            s.skip(s.startsWith("<!--") ? 4 : 3);
            continue;
        }
        const bool atRule = s.peek() == '@';
        std::string prelude = s.until(atRule ? "{;" : "{");
        if (s.atEnd()) break;  // a selector without its block declares nothing
        if (s.peek() == ';') {
            s.skip(1);
            continue;
        }
        s.skip(1);
        std::string body = s.block();
        if (atRule) continue;
        const std::string declarations = StyleDeclaration::format(StyleDeclaration::parse(body));
        for (auto& selector : splitGroup(prelude)) out.push_back({std::move(selector), declarations});
    }
    return out;
}

}  // namespace platform::dom
