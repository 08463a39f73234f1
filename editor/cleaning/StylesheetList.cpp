// StylesheetList.cpp - the apply-style helper's catalogues, the style list and the captions.
#include "editor/cleaning/Stylesheet.h"

#include <exception>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

namespace {

// "false" in any case, or a number equal to 0; anything else (also "") counts as visible.
bool ReadsFalse(const std::string& text) {
    const std::string t = vb::Trim(text);
    if (vb::LCase(t) == "false") return true;
    // Numbers are compared by value, so "0" and "0.0" both hide a rule while "1" shows it. Text
    // that fails to convert counts as visible.
    try {
        platform::com::Variant v(t);
        return vb::IsNumeric(v) && vb::CDbl(v) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The upper-case property names of a declaration text, less the editor's own. The text is read
// once from start to end (":" and ";" are single bytes), so a rule of many declarations costs no
// more per declaration than one of few.
void AddAttributeNames(std::string_view css, CSet& names) {
    // Each pass takes the name before the colon and then skips past the value: "color: red;
    // font-size: 12px" adds COLOR, goes on behind the semicolon and adds FONT-SIZE.
    for (std::size_t colon; (colon = css.find(':')) != std::string_view::npos;) {
        const std::string name = vb::UCase(vb::Trim(css.substr(0, colon)));
        css.remove_prefix(colon + 1);
        // The angle brackets make only whole names match: a property called LOCALE is kept
        // although LOCALEREF is on the list.
        if (vb::InStr("<CAPTION><VISIBLE><ISSTYLEINTERNAL><LOCALEREF><EQUIVCLASS>", "<" + name + ">") == 0)
            names.Add(name);
        const std::size_t semicolon = css.find(';');
        if (semicolon != std::string_view::npos) css.remove_prefix(semicolon + 1);
    }
}

// The names of the start tags in selected HTML: the text between each "<" and the next ">",
// cut before its first space, unless empty or holding a "/" (end tags). Read once from start to
// end, as above.
void AddStartTagNames(std::string_view html, CSet& tags) {
    for (std::size_t from = 0;;) {
        const std::size_t open = html.find('<', from);
        if (open == std::string_view::npos) break;
        const std::size_t close = html.find('>', open);
        if (close == std::string_view::npos) break;
        std::string_view name = html.substr(open + 1, close - open - 1);
        // The cut comes before the test for a slash, so a slash in an attribute behind the first
        // space does not make a start tag look like an end tag.
        if (const std::size_t space = name.find(' '); space != std::string_view::npos) name = name.substr(0, space);
        if (!name.empty() && name.find('/') == std::string_view::npos) tags.Add(std::string(name));
        if (close + 1 >= html.size()) break;
        from = close;
    }
}

// The registered service may implement the interface itself or hand out an object that does; null
// when neither is the case.
IStyleSheetService* SheetService(CFramework& framework) {
    auto service = framework.ServiceClass("CStyleSheetService");
    if (!service) return nullptr;
    if (auto* face = dynamic_cast<IStyleSheetService*>(service.get())) return face;
    auto object = service->ServiceObject();
    return dynamic_cast<IStyleSheetService*>(object.get());
}

}  // namespace

// Processing events can bring a second call in while the first is still at work. That call leaves
// taken_ false even if the flag clears during its wait, so its destructor does not touch the flag
// and its caller returns without doing the work.
CStylesheet::Busy::Busy(CStylesheet& owner, bool& flag) : flag_(flag) {
    if (!flag_) {
        flag_ = taken_ = true;
        return;
    }
    for (int i = 0; i < 9999; ++i) owner.DoEvents();
}

// Without a hub or a loop this does nothing, and the wait in Busy merely counts to its end.
void CStylesheet::DoEvents() {
    if (framework_ && framework_->Loop()) Try([&] { framework_->Loop()->DoEvents(); });
}

std::string CStylesheet::Localize(const std::string& key, const std::string& fallback) const {
    return Localized(framework_ ? framework_->Locale() : nullptr, key, fallback);
}

// The hub is kept first because Localize reads the locale through it. If the configuration cannot
// be read on a first call, the equivalence mode stays empty, which ClassesEquivalent treats as a
// plain comparison of property names.
void CStylesheet::Init(CFramework& framework) {
    framework_ = &framework;
    Try([&] { editor_ = framework.Editor(); });
    Try([&] {
        CConfigStore* config = framework.Config();
        if (!config) return;
        config->Feature("features/standard");
        // The current feature is checked before its options are read, so that those of another
        // feature are not taken for the standard one's.
        if (config->Feature() != "standard") return;
        equivMode_ = config->OptionAttribute("equivClass", "strict", "style", false);
        wrapWithDiv_ = config->OptionSwitch("wrapstylewithdiv", false, "style");
    });
    // SetClassOrWrap looks for these tags in the selected HTML: one from either list rules out a
    // SPAN, and one from the second list rules out a DIV too.
    blockList_ = vb::Split("P,DL,DIV,CENTER,NOSCRIPT,NOFRAME,BLOCKQUOTE,FORM,ISINDEX,HR,TABLE,FIELDSET,ADDRESS,"
                           "H1,H2,H3,H4,H5,H6,UL,OL,DIR,MENU,PRE",
                           ",");
    subBlockList_ = vb::Split("CAPTION,THEAD,TFOOT,TBODY,COLGROUP,COL,TR,TH,TD,DT,DD,LI", ",");
    noStyleCaption_ = Localize("mnuDS", "(Apply Style)");
}

// With the editor pointer gone, ApplyStyle returns at once and the catalogues are no longer
// rebuilt, until Init is called again.
void CStylesheet::TerminateReferences() {
    lastElement_.reset();
    editor_ = nullptr;
    framework_ = nullptr;
    tagCatalogue_.Clear();
    lastTagSet_.Clear();
    classCatalogue_.Clear();
}

// Positions count from 1, and 0 means not found. In "DIV P.note:hover" the point is at 6, which
// leaves "note:hover", cut at its colon to "note"; "DIV P" is cut behind its last space to "P".
// The result is (P, note).
std::pair<std::string, std::string> CStylesheet::ParseSelector(const std::string& selector) {
    const long point = vb::InStr(selector, ".");
    if (point == 0) return {};
    std::string cls = vb::Mid(selector, point + 1);
    if (const long colon = vb::InStr(cls, ":")) cls = vb::Left(cls, colon - 1);
    std::string tag = vb::Left(selector, point - 1);
    if (const long space = vb::InStrRev(tag, " ")) tag = vb::Mid(tag, space + 1);
    return {tag, cls};
}

// Methods that need current catalogues call this first; it costs little when no change is flagged,
// as it then returns before reading any sheet.
void CStylesheet::RebuildStyleCatalogue() {
    Busy busy(*this, rebuildBusy_);
    if (!busy.Taken() || !editor_ || !framework_) return;
    try {
        if (!editor_->StyleSheetsChanged()) return;
        // Cleared before the sheets are read, so a change flagged while WaitForRules processes
        // events stays set for the next call.
        editor_->StyleSheetsChanged(false);
        tagCatalogue_.Clear();
        classCatalogue_.Clear();
        auto doc = editor_->HtmlDocument();
        if (!doc) return;
        const auto sheets = doc->styleSheets();
        IStyleSheetService* service = SheetService(*framework_);
        if (!service) return;
        for (const auto& sheet : sheets) {
            if (!sheet) return;
            auto rules = service->GetSheetRules(*sheet);
            if (!rules) return;
            service->WaitForRules(*sheet);
            bool disabled = false;
            Try([&] { disabled = sheet->disabled(); });
            if (disabled || editor_->IsStyleInternal(*sheet)) continue;
            for (const auto& rule : *rules) {
                const auto [tag, cls] = ParseSelector(rule.selectorText);
                if (cls.empty() || ReadsFalse(rule.Style.Visible)) continue;
                // A LocaleRef takes precedence over Caption. If it yields no text, the class name
                // is used, not the Caption.
                std::string caption =
                    rule.Style.LocaleRef.empty() ? rule.Style.Caption : Localize(rule.Style.LocaleRef, "");
                if (caption.empty()) caption = cls;
                auto css = std::make_shared<CSetElementCSS>();
                css->Class = cls;
                css->ClassCaption = caption;
                if (tag.empty()) {
                    // Group and property names are filled in only for classes without a tag, since
                    // ClassesEquivalent looks nowhere else.
                    css->ClassEquivTo = rule.Style.equivClass;
                    AddAttributeNames(rule.Style.cssText, css->ClassAttributes());
                    classCatalogue_.Add(std::static_pointer_cast<ISetElement>(css));
                    continue;
                }
                // Rules for one tag share an entry: P.note and P.warn give a single P with two
                // classes.
                auto entry = SetElementAs<CSetElementTag>(tagCatalogue_.Item(tag));
                if (!entry) {
                    entry = std::make_shared<CSetElementTag>();
                    entry->TagName = tag;
                    tagCatalogue_.Add(std::static_pointer_cast<ISetElement>(entry));
                }
                entry->Classes().Add(std::static_pointer_cast<ISetElement>(css));
            }
        }
    } catch (const std::exception&) {
        platform::com::passOver("the classes listed so far serve");
    }
}

// With selected HTML, the tags come from the selection's element, its ancestors below BODY and the
// start tags inside the HTML, and the list is filled each time. With a caret, they come from
// `element` up to and including BODY, and the list is filled only when something changed.
void CStylesheet::RefreshStyleList(const platform::dom::ElementPtr& element) {
    const std::string html = SelRawHTML();
    if (!html.empty()) {
        CSet tags;
        Try([&] {
            platform::dom::ElementPtr el = SelElement();
            for (platform::dom::Element* e = el.get(); e; e = e->parentElement()) {
                tags.Add(e->tagName());
                if (!e->parentElement() || e->parentElement()->is("body")) break;
            }
        });
        Try([&] { AddStartTagNames(html, tags); });
        FillStyleDropDown(tags);
        lastTagSet_ = std::move(tags);
        return;
    }
    // Sheets that changed since the list was filled (a document read after the first fill) refill
    // it too, or a caret that stays where it was would keep the old list.
    bool sheetsChanged = false;
    // Read before FillStyleDropDown, because the rebuild in there clears the flag.
    Try([&] { sheetsChanged = editor_ && editor_->StyleSheetsChanged(); });
    if (element == lastElement_ && !sheetsChanged) return;
    CSet tags;
    Try([&] {
        for (platform::dom::Element* e = element.get(); e; e = e->parentElement()) {
            tags.Add(e->tagName());
            if (e->is("body")) break;
        }
    });
    // A caret that moves from one P to another under the same kinds of ancestors gives equal sets,
    // so the list stays and only lastElement_ moves on.
    if (sheetsChanged || !lastTagSet_.IsEqual(&tags) || !tags.IsEqual(&lastTagSet_)) {
        FillStyleDropDown(tags);
        lastTagSet_ = std::move(tags);
    }
    lastElement_ = element;
}

// Offers the no-style caption, the classes without a tag and the classes for tags in `tagSet`. The
// old entries are cleared only after the rebuild, once the tags to list are known.
void CStylesheet::FillStyleDropDown(const CSet& tagSet) {
    Busy busy(*this, fillBusy_);
    if (!busy.Taken() || !framework_) return;
    try {
        CTBCreator* menus = framework_->Menus();
        auto item = menus ? menus->CommandItem("cmdselstyle") : nullptr;
        if (!item || !item->IsValid()) return;
        RebuildStyleCatalogue();
        // Intersect narrows the set it is called on, so it works on a duplicate and the catalogue
        // keeps its other tags.
        CSet tags = tagCatalogue_.duplicate();
        tags.Intersect(tagSet);
        item->Clear();
        // Being a set, it lists a caption shared by P.note and TD.note once; ClassesForCaption
        // later turns it back into a class for each tag.
        CSet captions;
        captions.Add(noStyleCaption_);
        bool strikeDisabled = true;
        // Classes without a tag may have to be applied through the strike-through command, so they
        // are offered only while it is available. Starting from true leaves them out when the
        // query fails.
        Try([&] { strikeDisabled = editor_ && editor_->QueryDocCommandStatus("StrikeThrough") == 1; });
        if (!strikeDisabled)
            Try([&] {
                for (const auto& entry : classCatalogue_)
                    captions.Add(SetElementAs<CSetElementCSS>(entry.item)->ClassCaption);
            });
        Try([&] {
            for (const auto& entry : tags)
                for (const auto& css : SetElementAs<CSetElementTag>(entry.item)->Classes())
                    captions.Add(SetElementAs<CSetElementCSS>(css.item)->ClassCaption);
        });
        for (const auto& caption : captions) item->AddItem(CSet::KeyOf(caption.item), 0, "");
    } catch (const std::exception&) {
        platform::com::passOver("the list shows the captions added so far");
    }
}

std::string CStylesheet::ClassCaptionOf(const platform::dom::Element& element) {
    const std::string cls = element.className();
    if (cls.empty()) return {};
    RebuildStyleCatalogue();
    // The class for the element's own tag comes first: a P of class note shows the caption of
    // P.note even if .note has one too. ClassesForCaption searches the other way round, from the
    // classes without a tag.
    if (auto tag = SetElementAs<CSetElementTag>(tagCatalogue_.Item(element.tagName())))
        if (auto css = SetElementAs<CSetElementCSS>(tag->Classes().Item(cls))) return css->ClassCaption;
    if (auto css = SetElementAs<CSetElementCSS>(classCatalogue_.Item(cls))) return css->ClassCaption;
    return {};
}

std::string CStylesheet::StyleCaptionOf(const platform::dom::ElementPtr& element) {
    try {
        for (platform::dom::Element* e = element.get(); e; e = e->parentElement()) {
            std::string caption = ClassCaptionOf(*e);
            // An empty caption stands for no class as well as for an unknown one; either way the
            // walk goes on to the parent.
            if (!caption.empty()) return caption;
            if (e->is("body")) break;
        }
    } catch (const std::exception&) {
        platform::com::passOver("the element is taken as having no class caption");
    }
    return noStyleCaption_;
}

}  // namespace scrivane
