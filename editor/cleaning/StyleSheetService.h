// StyleSheetService.h - CStyleSheetService, the service "CStyleSheetService": the rules of the
// editing document's style sheets, read once per sheet into rule collections and kept.
//
// A linked sheet's collection is kept under its href; a sheet whose rules the document will not
// give (a sheet at a web address) is read from a local copy and pointed back at its own address
// afterwards. Each record carries the rule's selector, its declarations and the editor's own
// properties written in them (Caption, LocaleRef, Visible, equivClass, IsStyleInternal).
//
// Sheets without an href (STYLE blocks, the sheets of inline rules) each keep a collection of
// their own, tied to the sheet's element, so that the second STYLE of a page lists its own rules
// and a removal reaches the sheet it was meant for; a document read anew brings new elements and
// so fresh collections. FindCachedRules("inlinestyles") answers the first such collection built.
// A direct BuildSheetRules of a sheet without an href adds its rules not yet kept to its
// collection.
//
// No member reports a failure: a sheet, rule or property that cannot be read leaves its value
// empty or its collection without it. The waits for rules process the window's events through the
// hub's loop, and Unregistration ends every wait in progress.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/Service.h"

namespace scrivane {

class CFramework;

class CStyleSheetService : public CServiceBase, public IStyleSheetService {
public:
    // The hub gives the window's loop the waits process; none: a wait polls without processing.
    explicit CStyleSheetService(CFramework* framework = nullptr) : framework_(framework) {}
    ~CStyleSheetService() override;

    bool Init() { return true; }

    // IStyleSheetService.
    std::shared_ptr<StyleSheetRules> GetSheetRules(platform::dom::StyleSheet& sheet) override;
    std::shared_ptr<StyleSheetRules> FindCachedRules(const std::string& key) override;
    std::shared_ptr<StyleSheetRules> BuildSheetRules(platform::dom::StyleSheet& sheet, const std::string& key) override;
    // Removes record `number` (from 1) and the sheet's rule that the record stands for (the first
    // of its selector: rule number - 1 when the sheet has no repeated selectors); each of the two
    // is tried even when the other fails.
    void RemoveRule(platform::dom::StyleSheet& sheet, std::int32_t number) override;
    // For a sheet that has no rules yet: polls its rule count, processing events after each
    // poll, until the count has stayed the same for 10,000 polls (100 once it has changed), or
    // until the service stops.
    void WaitForRules(platform::dom::StyleSheet& sheet) override;
    std::string LocalSheetCopy(const std::string& url) override;

    // IService.
    void Registration(CConfigStore* config, CLocale* locale, CPath* path) override;
    // Stops the waits in progress and returns once they have ended (at most ten seconds).
    void Unregistration() override;
    std::string ServiceName() const override;
    using CServiceBase::ServiceName;

    // Builds under "inlinestyles" over the service's life.
    std::int32_t InlineBuilds() const { return inlineBuilds_; }
    std::int32_t WaitsInProgress() const { return waits_; }

    static constexpr const char* kInlineKey = "inlinestyles";

private:
    void DoEvents();

    CFramework* framework_ = nullptr;
    CPath* path_ = nullptr;
    bool stopping_ = false;
    std::int32_t waits_ = 0;
    std::int32_t inlineBuilds_ = 0;
    std::map<std::string, std::shared_ptr<StyleSheetRules>, platform::com::NoCaseLess> linked_;
    std::map<std::weak_ptr<platform::dom::Element>, std::shared_ptr<StyleSheetRules>,
             std::owner_less<std::weak_ptr<platform::dom::Element>>>
        inline_;
    std::shared_ptr<StyleSheetRules> firstInline_;
};

}  // namespace scrivane
