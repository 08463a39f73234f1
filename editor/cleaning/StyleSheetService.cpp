// StyleSheetService.cpp - the rule collections of the document's style sheets.
#include "editor/cleaning/StyleSheetService.h"

#include <exception>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/HttpGetFile.h"
#include "editor/foundation/Path.h"
#include "platform/com/PassedOver.h"
#include "platform/ui/MessageLoop.h"

namespace scrivane {

namespace {

std::string HrefOf(const platform::dom::StyleSheet& sheet) {
    try {
        return sheet.href();
    } catch (const std::exception&) {
        return {};
    }
}

// The rule count, or -1 when the sheet gives no rules.
long RuleCount(const platform::dom::StyleSheet& sheet) {
    try {
        return static_cast<long>(sheet.rules().size());
    } catch (const std::exception&) {
        return -1;
    }
}

// Each property read on its own: one that cannot be read stays empty.
template <typename Read>
std::string Field(Read&& read) {
    try {
        return read();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

CStyleSheetService::~CStyleSheetService() { path_ = nullptr; }

std::string CStyleSheetService::ServiceName() const {
    std::string name = CServiceBase::ServiceName();
    return name.empty() ? "CStyleSheetService" : name;
}

void CStyleSheetService::Registration(CConfigStore*, CLocale*, CPath* path) {
    path_ = path;
    stopping_ = false;
}

void CStyleSheetService::Unregistration() {
    // A wait in progress lies below this call on the stack and can only end after it returns; it
    // holds the service alive and ends at its next poll, so there is nothing to wait for here.
    stopping_ = true;
}

void CStyleSheetService::DoEvents() {
    if (framework_ && framework_->Loop()) framework_->Loop()->DoEvents();
}

std::shared_ptr<StyleSheetRules> CStyleSheetService::GetSheetRules(platform::dom::StyleSheet& sheet) {
    try {
        const std::string href = HrefOf(sheet);
        if (!href.empty()) {
            if (auto cached = FindCachedRules(href)) return cached;
            return BuildSheetRules(sheet, href);
        }
        auto found = inline_.find(sheet.owningElement());
        if (found != inline_.end()) return found->second;
        return BuildSheetRules(sheet, kInlineKey);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<StyleSheetRules> CStyleSheetService::FindCachedRules(const std::string& key) {
    try {
        if (key == kInlineKey) return firstInline_;
        auto found = linked_.find(key);
        return found == linked_.end() ? nullptr : found->second;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<StyleSheetRules> CStyleSheetService::BuildSheetRules(platform::dom::StyleSheet& sheet, const std::string& key) {
    const bool isInline = key.empty() || key == kInlineKey;
    bool pointedAtCopy = false;
    if (isInline) {
        ++inlineBuilds_;
    } else if (HrefOf(sheet) == key && RuleCount(sheet) < 0) {
        // The document keeps this sheet's rules from us: read them from a copy of our own.
        try {
            sheet.setHref(LocalSheetCopy(key));
            pointedAtCopy = true;
        } catch (const std::exception&) {
            platform::com::passOver("the rules are read from the sheet itself");
        }
        WaitForRules(sheet);
    }

    std::shared_ptr<StyleSheetRules> target;
    std::weak_ptr<platform::dom::Element> owner;
    try {
        owner = sheet.owningElement();
        if (isInline) {
            auto found = inline_.find(owner);
            if (found != inline_.end()) target = found->second;
        }
        if (!target) target = std::make_shared<StyleSheetRules>();
    } catch (const std::exception&) {
        return nullptr;
    }

    std::vector<platform::dom::StyleRule> rules;
    bool present = true;
    try {
        rules = sheet.rules();
    } catch (const std::exception&) {
        present = false;
    }
    if (present) {
        for (const auto& rule : rules) {
            StyleSheetRulesInfoType record;
            record.selectorText = Field([&] { return rule.selectorText; });
            record.Style.cssText = Field([&] { return rule.cssText; });
            record.Style.Visible = Field([&] { return rule.getPropertyValue("Visible"); });
            record.Style.LocaleRef = Field([&] { return rule.getPropertyValue("LocaleRef"); });
            record.Style.Caption = Field([&] { return rule.getPropertyValue("Caption"); });
            record.Style.IsStyleInternal = Field([&] { return rule.getPropertyValue("IsStyleInternal"); });
            record.Style.equivClass = Field([&] { return rule.getPropertyValue("equivClass"); });
            target->Add(std::move(record));
        }
    }

    try {
        if (!isInline) {
            linked_.emplace(key, target);  // an entry already there is kept
        } else if (inline_.emplace(owner, target).second && !firstInline_) {
            firstInline_ = target;
        }
    } catch (const std::exception&) {
        platform::com::passOver("the sheet is not noted for later reads");
    }
    if (pointedAtCopy) {
        try {
            sheet.setHref(key);
        } catch (const std::exception&) {
            platform::com::passOver("the sheet keeps pointing at its local copy");
        }
    }
    return target;
}

void CStyleSheetService::RemoveRule(platform::dom::StyleSheet& sheet, std::int32_t number) {
    std::string selector;
    bool haveSelector = false;
    try {
        if (auto rules = GetSheetRules(sheet)) {
            if (number >= 1 && static_cast<std::size_t>(number) <= rules->size()) {
                selector = (*rules)[static_cast<std::size_t>(number - 1)].selectorText;
                haveSelector = true;
            }
            rules->Remove(number);
        }
    } catch (const std::exception&) {
        platform::com::passOver("the rule is kept in the list");
    }
    try {
        // The collection keeps one record per selector, so its numbers run ahead of the sheet's
        // after a repeated selector: the sheet loses the rule the record was read from.
        long index = number - 1;
        if (haveSelector) {
            const auto rules = sheet.rules();
            for (std::size_t i = 0; i < rules.size(); ++i)
                if (platform::com::iequals(rules[i].selectorText, selector)) {
                    index = static_cast<long>(i);
                    break;
                }
        }
        sheet.removeRule(index);
    } catch (const std::exception&) {
        platform::com::passOver("the rule stays in the sheet");
    }
}

void CStyleSheetService::WaitForRules(platform::dom::StyleSheet& sheet) {
    if (stopping_ || RuleCount(sheet) != 0) return;
    // Events processed below may release the service from the registry; the wait keeps it.
    std::shared_ptr<CServiceBase> keep;
    try {
        keep = shared_from_this();
    } catch (const std::exception&) {
        platform::com::passOver("the wait goes on without holding the service");
    }
    ++waits_;
    try {
        long last = 0;
        long equal = 0;
        bool changed = false;
        while (!stopping_) {
            const long count = static_cast<long>(sheet.rules().size());
            DoEvents();
            if (count == last) {
                ++equal;
            } else {
                last = count;
                changed = true;
                equal = 0;
            }
            if (equal >= (changed ? 100 : 10000)) break;
        }
    } catch (const std::exception&) {
        platform::com::passOver("the rules read so far serve");
    }
    --waits_;
}

std::string CStyleSheetService::LocalSheetCopy(const std::string& url) {
    try {
        CHttpGetFile downloader;
        CConfigStore store;
        // The store only borrows the path object for the call.
        if (path_) store.Path(std::shared_ptr<CPath>(std::shared_ptr<CPath>(), path_));
        std::string source = url;
        return store.MakeAvailableFilePathEx(source, &downloader, false, true);
    } catch (const std::exception&) {
        return url;
    }
}

}  // namespace scrivane
