// StyleSheet.cpp - rules of STYLE text and of script, titles, disabling.
#include "platform/dom/StyleSheet.h"

#include "platform/com/ComError.h"
#include "platform/dom/Document.h"
#include "platform/dom/StyleDeclaration.h"

namespace platform::dom {
namespace {

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// "sel { decls } sel2 { ... }" without comments, HTML comment marks and at-rules.
std::vector<StyleRule> parseRules(std::string text) {
    for (std::size_t c; (c = text.find("/*")) != std::string::npos;) {
        std::size_t e = text.find("*/", c + 2);
        text.erase(c, e == std::string::npos ? std::string::npos : e + 2 - c);
    }
    for (const char* mark : {"<!--", "-->"})
        for (std::size_t c; (c = text.find(mark)) != std::string::npos;) text.erase(c, std::string(mark).size());
    std::vector<StyleRule> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find('{', i);
        if (open == std::string::npos) break;
        std::size_t close = text.find('}', open);
        if (close == std::string::npos) close = text.size();
        std::string selector = trim(text.substr(i, open - i));
        std::string body = text.substr(open + 1, close - open - 1);
        if (!selector.empty() && selector[0] != '@')
            out.push_back({selector, StyleDeclaration::format(StyleDeclaration::parse(body))});
        i = close + 1;
    }
    return out;
}

}  // namespace

void StyleSheet::setTitle(const std::string& title) { owner_->setAttribute("title", title); }

void StyleSheet::setDisabled(bool disabled) {
    if (disabled == this->disabled()) return;
    if (!disabled) {
        owner_->removeAttribute("disabled");
        return;
    }
    // Rebuilt with "disabled" first: the order the old browser wrote.
    std::vector<Attr> attrs = owner_->attributes();
    for (const auto& a : attrs) owner_->removeAttribute(a.name);
    owner_->setBooleanAttribute("disabled", true);
    for (auto& a : attrs) owner_->setAttribute(a);
}

std::string StyleSheet::href() const { return owner_->is("link") ? owner_->attribute("href") : styleHref_; }

void StyleSheet::setHref(const std::string& href) {
    if (owner_->is("link")) owner_->setAttribute("href", href);
    else styleHref_ = href;
}

std::vector<StyleRule> StyleSheet::rules() const {
    std::vector<StyleRule> out;
    if (owner_->is("style")) out = parseRules(owner_->textContent());
    out.insert(out.end(), added_.begin(), added_.end());
    return out;
}

void StyleSheet::addRule(const std::string& selector, const std::string& style, long index) {
    if (trim(selector).empty())
        throw platform::com::ComError(platform::com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    StyleRule rule{trim(selector), StyleDeclaration::format(StyleDeclaration::parse(style))};
    if (index < 0 || static_cast<std::size_t>(index) >= added_.size()) added_.push_back(rule);
    else added_.insert(added_.begin() + index, rule);
    if (auto d = owner_->ownerDocument()) d->attributeChanged();
}

void StyleSheet::removeRule(long index) {
    if (index >= 0 && static_cast<std::size_t>(index) < added_.size()) added_.erase(added_.begin() + index);
}

std::string StyleSheet::cssText() const {
    std::string out;
    for (const auto& r : rules()) {
        if (!out.empty()) out += "\r\n";
        out += r.selectorText + " { " + r.cssText + " }";
    }
    return out;
}

}  // namespace platform::dom
