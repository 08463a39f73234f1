// StyleSheet.cpp - rules of STYLE text and of script, titles, disabling.
#include "platform/dom/StyleSheet.h"


#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/dom/Document.h"
#include "platform/dom/StyleDeclaration.h"
#include "platform/fso/WholeFile.h"
#include "platform/xml/Access.h"

namespace platform::dom {
namespace {

std::string withoutOuterSpace(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

[[noreturn]] void accessDenied() {
    throw platform::com::ComError(platform::com::err::AccessDenied, "Access is denied.");
}

// A base that local addresses can be taken against: a path or a "file:" or web URL.
bool usableBase(const std::string& base) {
    namespace loc = platform::xml::location;
    if (base.empty()) return false;
    if (loc::isNetwork(base) || base.front() == '/' || base.front() == '\\') return true;
    return base.size() >= 5 && platform::com::asciiLowerCopy(base.substr(0, 5)) == "file:";
}

// A sheet that cannot be read (no regular file, too large to edit) has no rules.
std::string readFile(const std::string& path) {
    std::string bytes, error;
    if (!platform::fso::ReadWholeFile(path, bytes, error, platform::fso::kLargestEditable)) return {};
    return bytes;
}

}  // namespace

void StyleSheet::setTitle(const std::string& title) { owner_->setAttribute("title", title); }

void StyleSheet::setDisabled(bool disabled) {
    if (disabled == this->disabled()) return;
    if (!disabled) {
        owner_->removeAttribute("disabled");
        return;
    }
    // Rebuilt with "disabled" first: the order the old browser wrote. All at once, since taking
    // the attributes off one by one costs each time as much as the whole list.
    AttrList attrs;
    attrs.reserve(owner_->attributes().size() + 1, owner_->attributes().textSize() + 8);
    attrs.push_back(AttrView("disabled", {}, AttrQuoting::Bare));
    for (const AttrView a : owner_->attributes()) attrs.push_back(a);
    owner_->setAttributes(std::move(attrs));
}

std::string StyleSheet::href() const { return owner_->is("link") ? owner_->attribute("href") : styleHref_; }

void StyleSheet::setHref(const std::string& href) {
    if (owner_->is("link")) owner_->setAttribute("href", href);
    else styleHref_ = href;
}

std::string StyleSheet::sourceText() const {
    if (owner_->is("style")) return owner_->textContent();
    namespace loc = platform::xml::location;
    const std::string address = withoutOuterSpace(href());
    if (address.empty()) return {};
    std::string base;
    if (auto d = owner_->ownerDocument()) base = d->baseURL();
    // An address from the site's root ("/sheets/site.css") lies on the site where the document
    // is read against a web address, not on this disk: the page reads it, as a browser would.
    if (loc::isNetwork(base) && address.front() == '/') accessDenied();
    const bool anchored = loc::isNetwork(address) || address.front() == '/' || address.front() == '\\' ||
                          platform::com::asciiLowerCopy(address.substr(0, 5)) == "file:";
    if (!anchored && !usableBase(base)) accessDenied();
    const std::string where = anchored ? address : loc::resolve(address, base);
    if (loc::isNetwork(where)) accessDenied();
    return readFile(loc::normalize(where));
}

std::vector<StyleRule> StyleSheet::rules() const {
    std::string text = sourceText();
    if (!parsed_ || text != parsedFrom_) {
        textRules_ = parseStyleSheetText(text);
        parsedFrom_ = std::move(text);
        parsed_ = true;
    }
    std::vector<StyleRule> out = textRules_;
    out.insert(out.end(), added_.begin(), added_.end());
    return out;
}

void StyleSheet::addRule(const std::string& selector, const std::string& style, long index) {
    if (withoutOuterSpace(selector).empty())
        throw platform::com::ComError(platform::com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    StyleRule rule{withoutOuterSpace(selector), StyleDeclaration::format(StyleDeclaration::parse(style))};
    if (index < 0 || static_cast<std::size_t>(index) >= added_.size()) added_.push_back(rule);
    else added_.insert(added_.begin() + index, rule);
    if (auto d = owner_->ownerDocument()) d->attributeChanged();
}

void StyleSheet::removeRule(long index) {
    rules();  // the text's rules as they stand now
    const long fromText = static_cast<long>(textRules_.size());
    if (index < 0 || index >= fromText + static_cast<long>(added_.size()))
        throw platform::com::ComError(platform::com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    if (index < fromText) textRules_.erase(textRules_.begin() + index);
    else added_.erase(added_.begin() + (index - fromText));
    if (auto d = owner_->ownerDocument()) d->attributeChanged();
}

std::string StyleSheet::cssText() const {
    std::string out;
    std::vector<StyleRule> all;
    try {
        all = rules();
    } catch (const platform::com::ComError&) {
        return {};
    }
    for (const auto& r : all) {
        if (!out.empty()) out += "\r\n";
        out += r.selectorText + " { " + r.cssText + " }";
    }
    return out;
}

}  // namespace platform::dom
