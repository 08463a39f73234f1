// DhtmlEditStyles.cpp - the style sheets of the edited document: inline rules and linked sheets
// added by title, sheets found, enabled, disabled and described, rules and inline styles removed,
// and the style population before a publish read.
//
// Rules are read through the style-sheet service's cache; without the service the operations that
// need it do nothing.
#include "editor/control/DhtmlEdit.h"

#include <filesystem>
#include <system_error>

#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using steps::Try;

using platform::com::Variant;

namespace {
// A ComError carries its own description text, which is preferred; other exceptions give what().
// The methods below return this text as their result.
std::string ErrorDescription(const std::exception& e) {
    if (auto* com = dynamic_cast<const platform::com::ComError*>(&e)) return com->description();
    return e.what();
}

bool Blank(const std::string& s) { return platform::vb::Trim(s).empty(); }

// The local file a URL names: a file URL without its scheme, anything else as it is.
std::string LocalPath(const std::string& url) {
    if (platform::vb::LCase(platform::vb::Left(url, 7)) == "file://") return url.substr(7);
    return url;
}
}  // namespace

// The first sheet whose title matches exactly, case included, with its index from 0. No document,
// no match and an error while reading all give a null sheet and -1, so callers need only test the
// pointer.
std::pair<std::shared_ptr<platform::dom::StyleSheet>, long> CDhtmlEdit::FindStyleSheet(const std::string& title) {
    auto doc = HtmlDocument();
    if (!doc) return {nullptr, -1};
    long index = 0;
    try {
        for (const auto& sheet : doc->styleSheets()) {
            if (sheet->title() == title) return {sheet, index};
            ++index;
        }
    } catch (...) {
        platform::com::passOver("the style sheet is taken as missing");
    }
    return {nullptr, -1};
}

// The selector doubles as the title of the sheet that holds its rule, so a later call for the same
// selector finds that sheet again instead of creating another. The result is empty on success, and
// also when there is no component or document; otherwise it is the error's text.
std::string CDhtmlEdit::AddInlineStyle(const std::string& selector, const std::string& style) {
    if (!component_) return {};
    auto doc = HtmlDocument();
    if (!doc) return {};
    try {
        // The old rules go first, from the other sheets too, so that the new declaration replaces
        // them rather than joining them.
        RemoveStyleRules(selector);
        auto sheet = FindStyleSheet(selector).first;
        if (!sheet) {
            sheet = doc->createStyleSheet("", -1);
            sheet->setTitle(selector);
        } else {
            // A sheet found again may have been switched off through DisableStyleSheet or
            // ToggleStyleSheet, and its new rule has to take effect.
            sheet->setDisabled(false);
        }
        sheet->addRule(selector, style);
        // The sheet's cached rules learn the new one, so that a sheet of the editor's own (the
        // spell checker's, added again after each check) is still known as its own.
        if (IStyleSheetService* service = framework_ ? framework_->StyleSheetService() : nullptr)
            if (sheet->href().empty()) service->BuildSheetRules(*sheet, "");
    } catch (const std::exception& e) {
        return ErrorDescription(e);
    }
    return {};
}

// The URL as given is the sheet's title and cache key, while the qualified form is used for
// measuring and copying the file. A returned text means that qualifying the URL failed or the file
// is empty; an empty result does not prove that the later steps went through.
std::string CDhtmlEdit::LinkStyleSheet(const std::string& url) {
    if (!component_) return {};
    std::string qualified;
    try {
        if (!HtmlDocument()) return {};
        qualified = framework_ ? framework_->FullPath(url) : url;
    } catch (const std::exception& e) {
        return ErrorDescription(e);
    }
    // A URL that is no local file cannot be measured: it is linked all the same.
    std::error_code ec;
    const auto size = std::filesystem::file_size(LocalPath(qualified), ec);
    if (!ec && size == 0) return "FILE NOT FOUND: " + qualified;
    Try([&] {
        IStyleSheetService* service = framework_ ? framework_->StyleSheetService() : nullptr;
        auto doc = HtmlDocument();
        if (!service || !doc) return;
        // Read from a local copy so that the rules can be read and cached, then pointed back.
        auto sheet = FindStyleSheet(url).first;
        if (!sheet) {
            sheet = doc->createStyleSheet(service->LocalSheetCopy(qualified), -1);
            sheet->setTitle(url);
        } else {
            sheet->setDisabled(false);
            sheet->setHref(service->LocalSheetCopy(qualified));
        }
        // The rules must have arrived before they are read into the cache. Changing the href below
        // loads the sheet anew, hence the second wait.
        service->WaitForRules(*sheet);
        // Rules already cached under this URL are kept and not built again.
        if (!service->FindCachedRules(url)) service->BuildSheetRules(*sheet, url);
        sheet->setHref(url);
        service->WaitForRules(*sheet);
    });
    return {};
}

std::string CDhtmlEdit::ApplyConfiguredStyleSheet() {
    if (!component_) return {};
    std::string result;
    if (!Blank(styleSheet_)) result = LinkStyleSheet(styleSheet_);
    // The event is raised whether or not a sheet was configured or could be linked; the link error
    // is only handed back afterwards.
    RaiseEvent("DocRestore");
    return result;
}

void CDhtmlEdit::DisableStyleSheet(const std::string& title, bool disabled) {
    if (!component_) return;
    Try([&] {
        auto sheet = FindStyleSheet(title).first;
        if (sheet && disabled) {
            sheet->setDisabled(true);
            // Disabling also empties the href, and the enabling branch does not put it back.
            // LinkStyleSheet with the same title sets it again.
            sheet->setHref("");
        } else if (sheet) {
            sheet->setDisabled(false);
        }
    });
}

void CDhtmlEdit::DisableAllStyleSheets() {
    // The list comes joined with a comma and a space, so "a, b" splits into "a" and " b", and the
    // second needs the trim to match its title. Internal sheets are not in the list and stay
    // enabled.
    for (const auto& title : platform::vb::Split(EnabledStyleSheetTitles(), ","))
        DisableStyleSheet(platform::vb::Trim(title), true);
}

void CDhtmlEdit::ToggleStyleSheet(const std::string& title) {
    Try([&] {
        // Only the flag changes here and the href stays, so a second toggle brings the sheet back
        // as it was.
        if (auto sheet = FindStyleSheet(title).first) sheet->setDisabled(!sheet->disabled());
    });
}

std::string CDhtmlEdit::StyleSheetCssText(const std::string& title) {
    if (!component_) return {};
    std::string text;
    Try([&] {
        if (auto sheet = FindStyleSheet(title).first) text = sheet->cssText();
    });
    return text;
}

std::string CDhtmlEdit::EnabledStyleSheetTitles() {
    if (!component_) return {};
    std::string titles;
    Try([&] {
        auto doc = HtmlDocument();
        if (!doc) return;
        for (const auto& sheet : doc->styleSheets()) {
            if (sheet->disabled() || IsStyleInternal(*sheet)) continue;
            if (!Blank(titles)) titles += ", ";
            titles += sheet->title();
        }
    });
    return titles;
}

// The sheet's first rule alone decides, through its IsStyleInternal property. Without the service,
// without rules, or with a value that CBool cannot convert, the sheet counts as not internal.
bool CDhtmlEdit::IsStyleInternal(platform::dom::StyleSheet& sheet) {
    try {
        IStyleSheetService* service = framework_ ? framework_->StyleSheetService() : nullptr;
        if (!service) return false;
        auto rules = service->GetSheetRules(sheet);
        if (!rules || rules->empty()) return false;
        return platform::vb::CBool(Variant(rules->front().Style.IsStyleInternal));
    } catch (...) {
        return false;
    }
}

// Removes the selector's rules from the sheets, comparing case exactly. A sheet whose rules cannot
// be had ends the whole walk, not just its own turn.
void CDhtmlEdit::RemoveStyleRules(const std::string& selector) {
    auto doc = HtmlDocument();
    IStyleSheetService* service = nullptr;
    Try([&] { service = framework_ ? framework_->StyleSheetService() : nullptr; });
    if (!doc || !service) return;
    for (const auto& sheet : doc->styleSheets()) {
        auto rules = service->GetSheetRules(*sheet);
        if (!rules) return;
        // Rule numbers start at 1, and counting down keeps the numbers still to be visited valid
        // after a removal.
        for (auto n = static_cast<std::int32_t>(rules->size()); n >= 1; --n) {
            // The nested call may have shortened this list. With matches at 2 and 5 of five rules,
            // removing 5 starts a call that removes 2; three rules are left, so 4 is skipped and 3
            // to 1 are checked.
            if (n > static_cast<std::int32_t>(rules->size())) continue;
            if ((*rules)[static_cast<std::size_t>(n - 1)].selectorText != selector) continue;
            service->RemoveRule(*sheet, n);
            // The sheets changed under the walk: start over, then go on where it was.
            RemoveStyleRules(selector);
        }
    }
}

std::string CDhtmlEdit::DescribeStyleSheets() {
    if (!component_) return {};
    std::string text;
    try {
        auto doc = HtmlDocument();
        if (!doc) return {};
        for (const auto& sheet : doc->styleSheets()) {
            if (sheet->disabled() || IsStyleInternal(*sheet)) continue;
            text += "\r\nStylesheet: " + sheet->title() + ", ";
            const std::string css = sheet->cssText();
            text += Blank(css) ? Localize("styNoRules", "No Active Rules") : "cssText: " + css;
        }
    } catch (...) {
        // An error drops the descriptions gathered so far, so a caller gets the full text or none.
        return {};
    }
    return text;
}

void CDhtmlEdit::RemoveInlineStyles() {
    if (!component_) return;
    Try([&] {
        // The inner Try is per element, so that one that refuses the change does not keep the rest
        // from losing their styles.
        if (auto all = AllElements())
            for (const auto& element : *all) Try([&] { element->removeAttribute("style"); });
    });
}

// Picks between a direct pass and one inside the progress dialog by the length of the document
// text. With the default of 1024, a text of 1024 characters is done directly and one of 1025 goes
// through ExecuteLongTask, which comes back through ExecuteTask. A setting that is not numeric
// leaves the default in force.
bool CDhtmlEdit::PopulateTagsWithStyles() {
    try {
        CConfigStore* config = framework_ ? framework_->Config() : nullptr;
        if (!config) return false;
        long threshold = 1024;
        config->Feature("features");
        const std::string size = config->OptionAttribute("showonsize", "1024", "clean");
        if (platform::vb::IsNumeric(Variant(size))) threshold = platform::vb::CLng(Variant(size));
        if (platform::vb::Len(ReadDocumentHtml()) <= threshold) PopulateStyleInformation(false);
        else framework_->ExecuteLongTask(*this);
        return styleInformation_;
    } catch (...) {
        return false;
    }
}

void CDhtmlEdit::ExecuteTask() {
    if (framework_) Try([&] { framework_->MsgDlgUpdate(); });
    PopulateStyleInformation(true);
}

void CDhtmlEdit::PopulateStyleInformation(bool showProgress) {
    if (!component_) return;
    if (showProgress && framework_) Try([&] { framework_->MsgDlgUpdate(); });
    auto all = AllElements();
    if (!all) return;
    // Set as soon as the elements are at hand, before a rule is applied: it stays true when the
    // service is missing or the pass ends early, and PopulateTagsWithStyles returns it.
    styleInformation_ = true;
    if (showProgress && framework_) Try([&] { framework_->MsgDlgStatus(Localize("popStyle", "Populating style information...")); });
    IStyleSheetService* service = nullptr;
    Try([&] { service = framework_ ? framework_->StyleSheetService() : nullptr; });
    auto doc = HtmlDocument();
    if (!service || !doc) return;
    try {
        const auto sheets = doc->styleSheets();
        for (const auto& element : *all) {
            // The key is the tag name plus the whole class attribute: a P of class "note" looks
            // for "P.note", one without a class for "P". Selectors written in another form or case
            // do not match.
            std::string key = element->tagName();
            if (!element->className().empty()) key += "." + element->className();
            for (const auto& sheet : sheets) {
                auto rules = service->GetSheetRules(*sheet);
                // Unreadable rules end the pass for all remaining elements, even when the sheet is
                // disabled, because this test comes first.
                if (!rules) return;
                if (sheet->disabled()) continue;
                for (const auto& rule : *rules)
                    if (rule.selectorText == key) {
                        ApplyStyleRule(*element, rule);
                        // A selector occurs once in the cached rules, so there is no second match
                        // to look for in this sheet. The following sheets are still searched, and
                        // their rules are applied later.
                        break;
                    }
            }
            if (showProgress && framework_) Try([&] { framework_->MsgDlgUpdate(); });
        }
    } catch (...) {
        platform::com::passOver("the style rules are applied as far as they went");
    }
}

}  // namespace scrivane
