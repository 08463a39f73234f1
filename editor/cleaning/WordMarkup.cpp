// WordMarkup.cpp - Mso classes, mso- style properties and Word's language spans out of the body.
#include "editor/cleaning/WordMarkup.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Ascii.h"
#include "platform/dom/Document.h"
#include "platform/dom/Element.h"

namespace scrivane::modWordFilter {

namespace dom = platform::dom;

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// The class names that are not Word's, in their order; `dropped` tells whether Word had any.
std::string WithoutMsoClasses(std::string_view value, bool& dropped) {
    dropped = false;
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && value[i] == ' ') ++i;
        std::size_t end = value.find(' ', i);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view name = value.substr(i, end - i);
        if (!name.empty() && platform::com::startsWithNoCase(name, 0, "mso")) {
            dropped = true;
        } else if (!name.empty()) {
            if (!out.empty()) out.push_back(' ');
            out.append(name);
        }
        i = end;
    }
    return out;
}

// The declarations that are not Word's, each as written; ";" inside quotes stays inside its value.
// `dropped` tells whether Word had any.
std::string WithoutMsoProperties(std::string_view style, bool& dropped) {
    dropped = false;
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= style.size(); ++i) {
        const char c = i < style.size() ? style[i] : ';';
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        else if (c == ';') {
            const std::string_view declaration = Trim(style.substr(start, i - start));
            if (platform::com::startsWithNoCase(declaration, 0, "mso-")) dropped = true;
            else if (!declaration.empty()) kept.push_back(declaration);
            start = i + 1;
        }
    }
    std::string out;
    for (const auto& d : kept) {
        if (!out.empty()) out.push_back(';');
        out.append(d);
    }
    return out;
}

void Rewrite(dom::Element& e, std::string_view name, const std::string& value) {
    if (value.empty()) e.removeAttribute(name);
    else e.setAttribute(name, value);
}

bool HasMsoClass(const dom::Element& e) {
    auto cls = e.getAttribute("class");
    bool dropped = false;
    if (cls) WithoutMsoClasses(*cls, dropped);
    return dropped;
}

bool HasMsoProperty(const dom::Element& e) {
    auto style = e.getAttribute("style");
    bool dropped = false;
    if (style) WithoutMsoProperties(*style, dropped);
    return dropped;
}

// Word's markers out of one element; in Word's content, with `languages`, its spans' language
// marks too.
void TakeOut(dom::Element& e, bool word, bool languages) {
    if (languages) {
        if (word && e.is("span")) e.removeAttribute("lang");
        return;
    }
    // An attribute without Word's names stays as written, its spacing and last ";" too.
    bool dropped = false;
    if (auto cls = e.getAttribute("class")) {
        const std::string kept = WithoutMsoClasses(*cls, dropped);
        if (dropped) Rewrite(e, "class", kept);
    }
    if (auto style = e.getAttribute("style")) {
        const std::string kept = WithoutMsoProperties(*style, dropped);
        if (dropped) Rewrite(e, "style", kept);
    }
}

// Word's content is what carries one of its markers or stands inside an element that does:
// there, and only there, a span's language mark is Word's and a span left bare is unwrapped.
// Children are visited before the span they are in is unwrapped.
void Walk(dom::Element& body, bool languages) {
    struct Visit {
        dom::ElementPtr element;
        bool word;
        bool done;  // its children have been visited
    };
    std::vector<Visit> stack{{std::static_pointer_cast<dom::Element>(body.self()), false, false}};
    while (!stack.empty()) {
        Visit& top = stack.back();
        dom::ElementPtr e = top.element;
        if (!top.done) {
            top.done = true;
            const bool word = top.word || HasMsoClass(*e) || HasMsoProperty(*e);
            top.word = word;
            TakeOut(*e, word, languages);
            const std::vector<dom::ElementPtr> kids = e->children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, word, false});
            continue;
        }
        const bool word = top.word;
        stack.pop_back();
        dom::Node* parent = e->parentNode();
        if (!word || !e->is("span") || !e->attributes().empty() || !parent || e.get() == &body) continue;
        while (dom::Node* child = e->firstChild()) parent->insertBefore(child->self(), e.get());
        parent->removeChild(e.get());
    }
}

}  // namespace

void TakeOutWordLanguageMarks(dom::Element& body) { Walk(body, true); }
void TakeOutWordMarkup(dom::Element& body) { Walk(body, false); }

}  // namespace scrivane::modWordFilter
