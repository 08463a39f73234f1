// CustomTagDefinitions.cpp - tag definitions read from the customtag element of the editor
// configuration or of a definition source, and the built-in kinds every load starts from.
#include "editor/customtags/CustomTagsColl.h"

#include <cmath>

#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/Path.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

namespace {

// This bounds the children LoadTagSpecs visits, and children of every name count towards it, not
// only the tagspec ones.
constexpr int kMaxDefinitionChildren = 512;

// The leading number of a size, rounded to a 16-bit integer; unchanged when it does not fit.
void readSize(const std::string& text, std::int16_t& into) {
    try {
        // The number at the front of the text is taken, so "24px" gives 24. A value such as 40000
        // lies above the 16-bit limit of 32767 and makes the conversion throw before the
        // assignment, which leaves the size as it was.
        into = platform::vb::CInt(platform::com::Variant(platform::vb::Val(text)));
    } catch (...) {
        platform::com::passOver("the size keeps its earlier value");
    }
}

}  // namespace

// The stages run in a fixed order: the switch for hiding objects, the choice of store, the
// built-in kinds, then the definitions read from the store. Each stage has its own try block, so a
// failure in one still lets the later ones run. With keepKinds the present kinds stay and the
// definitions are applied on top of them. Outside XML mode no definitions are read, which leaves
// the built-in kinds.
void CCustomTagsColl::LoadDefinitions(CConfigStore* config, CPath* path, CLocale* locale, const std::string& source,
                                      bool keepKinds) {
    // Declared outside the try blocks because definitions may point into this store until the last
    // stage has run.
    std::unique_ptr<CConfigStore> second;
    try {
        if (config) {
            // Read as an option of features, so that a clean element without children counts.
            config->Feature("features");
            // Objects are hidden unless the features section and its clean option both exist and
            // hideobject is switched off there. AddBuiltInKinds reads the result, so it has to be
            // settled first.
            hideObjects_ = !platform::com::iequals(config->Feature(), "features") || !config->SelectOption("clean") ||
                           config->OptionSwitch("hideobject", true);
        }
    } catch (...) {
        platform::com::passOver("objects are hidden as they were");
    }
    // The main configuration is the fallback. A source takes its place only when it opens and has
    // a customtag section, and the definitions in the main configuration are then not read.
    CConfigStore* definitions = config;
    try {
        if (xmlMode_ && !source.empty()) {
            second = std::make_unique<CConfigStore>();
            if (config) second->Path(config->Path());
            if (!second->OpenConfiguration(source)) {
                std::string description;
                second->LastError(description);
                ShowError(description);
                second->CloseConfiguration();
            } else {
                second->Feature("customtag");
                if (platform::com::iequals(second->Feature(), "customtag")) definitions = second.get();
            }
        }
    } catch (...) {
        platform::com::passOver("the definitions are read from the first configuration alone");
    }
    try {
        if (!keepKinds) {
            Clear();
            // The default tag is reset before the built-in kinds are added, because
            // DefineObjectKind copies its styles in XML mode. Those kinds therefore get the reset
            // styles, not the ones a tagdefault element brings later.
            ApplyDefaultTagSettings(defaultTag_.get(), !xmlMode_ || !showTags_);
            AddBuiltInKinds();
        }
    } catch (...) {
        platform::com::passOver("the tag kinds are kept as they were");
    }
    try {
        if (xmlMode_ && definitions) LoadTagDefinitions(*definitions, path, locale);
    } catch (...) {
        platform::com::passOver("the tag kinds read so far serve");
    }
}

void CCustomTagsColl::AddBuiltInKinds() {
    auto hidden = [&](const char* name, int type) {
        // A kind that already exists keeps its settings; the built-in ones only fill gaps.
        if (!Exists(name)) DefineHiddenKind(name, type, false);
    };
    auto object = [&](const char* name) {
        if (!Exists(name)) DefineObjectKind(name, true);
    };
    hidden("bgsound", 0);
    hidden("script", 1);
    object("embed");
    // Only object and param depend on the switch; embed and applet get a kind either way.
    if (hideObjects_) {
        object("object");
        object("param");
    }
    object("applet");
    hidden(std::string(customtags::kServerBlockName).c_str(), 4);
}

void CCustomTagsColl::DefineHiddenKind(const std::string& name, int type, bool editable) {
    CustomTagPtr kind = SureTag(name);
    if (!kind) return;
    kind->TagType(type);
    kind->TagRender(false);
    kind->TagAllowEdit(editable);
    kind->TagStyle("");
    kind->DataStyle("");
    kind->TagShowName(false);
    // The empty text drops any earlier caption and stores the one made from the name, so "bgsound"
    // is captioned "bgsound".
    kind->TagDescription("");
    kind->TagIcon("");
    kind->TagShowIcon(false);
    kind->TagWidth(0);
    kind->TagHeight(0);
}

// Outside XML mode the kind is inline, closed to editing whatever the caller passes, and neither
// rendered nor named. In XML mode it is a vertical table with the default tag's styles, and
// `editable` decides about editing.
void CCustomTagsColl::DefineObjectKind(const std::string& name, bool editable) {
    CustomTagPtr kind = SureTag(name);
    if (!kind) return;
    if (!xmlMode_) {
        kind->TagType(1);
        kind->TagAllowEdit(false);
        kind->TagStyle("");
        kind->DataStyle("");
    } else {
        kind->TagType(2);
        kind->TagAllowEdit(editable);
        kind->TagStyle(defaultTag_ ? defaultTag_->TagStyle() : "");
        kind->DataStyle(defaultTag_ ? defaultTag_->DataStyle() : "");
    }
    kind->TagRender(xmlMode_);
    kind->TagShowName(xmlMode_);
    kind->TagDescription("");
    kind->TagIcon("");
    kind->TagShowIcon(false);
    kind->TagWidth(0);
    kind->TagHeight(0);
}

void CCustomTagsColl::LoadTagDefinitions(CConfigStore& store, CPath* path, CLocale* locale) {
    store.Feature("customtag");
    if (!platform::com::iequals(store.Feature(), "customtag")) return;
    if (!store.SelectOption("tagdefinitions") || !store.OptionSwitch("enabled", true)) return;
    // Read while tagdefinitions is still the selected option, since EnterOption below moves down
    // to its children.
    const std::string dtd = store.OptionAttribute("dtdsrc", "", "", true);
    ConfigLevelRef saved;
    if (!store.EnterOption(saved)) return;
    try {
        // The default comes before the single kinds, so the xml defaults that ReadTagSpec stores
        // for it are in place when LoadTagSpecs asks for its kinds.
        LoadTagDefault(store, path, locale);
    } catch (...) {
        platform::com::passOver("the default tag keeps its settings");
    }
    try {
        LoadTagSpecs(store, path, locale);
    } catch (...) {
        platform::com::passOver("the tag kinds read so far serve");
    }
    // Both readers are guarded above, so the store returns to its earlier level even when one of
    // them throws. The definition file is processed only after that.
    store.LeaveOption(saved);
    if (!dtd.empty()) {
        std::string location = dtd;
        if (path) path->QualifyPath(location);
        ProcessDefinitionFile(location);
    }
}

void CCustomTagsColl::LoadTagDefault(CConfigStore& store, CPath* path, CLocale* locale) {
    if (!store.SelectOption("tagdefault") || !store.OptionSwitch("enabled", true) || !defaultTag_) return;
    // Passing true also stores the settings read as the collection's xml defaults. The list of
    // similar tags is looked for only when the element has children, which is what ReadTagSpec
    // returns.
    if (ReadTagSpec(store, path, *defaultTag_, locale, true)) LoadSimTagList(store, path, *defaultTag_, locale);
}

void CCustomTagsColl::LoadTagSpecs(CConfigStore& store, CPath* path, CLocale* locale) {
    std::string node;
    if (!store.FirstOption(node)) return;
    int visited = 0;
    bool more = true;
    while (more && visited < kMaxDefinitionChildren) {
        ++visited;
        if (node == "tagspec") {
            try {
                const std::string name = store.OptionAttribute("name", "", "", true);
                NoteKnownName(name);
                // A kind needs a name: a nameless one could never be met in a document.
                CustomTagPtr kind = name.empty() ? nullptr : SureTag(name);
                // The try block covers a single tagspec, so one that fails does not end the loop,
                // and NextOption below still moves on.
                if (kind && ReadTagSpec(store, path, *kind, locale, false)) LoadSimTagList(store, path, *kind, locale);
            } catch (...) {
                platform::com::passOver("the other tag kinds are still read");
            }
        }
        more = store.NextOption(node);
    }
}

// Fills a kind from the selected option: first its attributes, then its caption and glyph
// children. The attributes must be read before EnterOption changes the level. Each setting is
// guarded by itself, and an absent attribute takes the default given in its call, so a bare
// element is rendered, editable and shown with its name.
bool CCustomTagsColl::ReadTagSpec(CConfigStore& store, CPath* path, CCustomTag& kind, CLocale* locale,
                                  bool copyToDefaults) {
    auto guarded = [](auto&& step) {
        try {
            step();
        } catch (...) {
            platform::com::passOver("the other settings of the tag kind are still read");
        }
    };
    // The default "nonempty" is not among the words TagTypeFromText lists and so ends as type 1,
    // inline.
    guarded([&] { kind.TagType(TagTypeFromText(store.OptionAttribute("type", "nonempty"))); });
    guarded([&] { kind.TagRender(store.OptionSwitch("render", true)); });
    guarded([&] { kind.TagAllowEdit(store.OptionSwitch("edit", true)); });
    guarded([&] { kind.TagStyle(store.OptionAttribute("style", "")); });
    guarded([&] { kind.DataStyle(store.OptionAttribute("dstyle", "")); });
    guarded([&] { kind.AttributeStyle(store.OptionAttribute("astyle", "")); });
    // The attribute says whether to show and the field whether to hide, hence the negation.
    guarded([&] { kind.HideAttributes(!store.OptionSwitch("ashow", true)); });
    guarded([&] { kind.TagShowName(store.OptionSwitch("visible", true)); });
    ConfigLevelRef saved;
    const bool children = store.EnterOption(saved);
    // Without children the caption is made from the name and the picture is switched off. With
    // children, a missing caption or glyph element leaves what the kind already had.
    if (!children) {
        kind.TagDescription("");
        kind.TagShowIcon(false);
        kind.TagWidth(0);
        kind.TagHeight(0);
    } else {
        std::string node;
        for (bool more = store.FirstOption(node); more; more = store.NextOption(node)) {
            const std::string lower = platform::vb::LCase(node);
            if (lower == "caption") {
                guarded([&] {
                    const std::string key = store.OptionAttribute("localeref", "", "", true);
                    const std::string text = store.OptionText();
                    kind.TagDescription(locale ? locale->LocalizeString(key, text) : text);
                });
            } else if (lower == "glyph") {
                guarded([&] {
                    // A picture's location keeps its letter case: file systems here tell cases apart.
                    std::string src = store.OptionAttribute("src", "", "", true);
                    // Without a location the stored picture stays but is not shown, while "#"
                    // removes it as well.
                    if (src.empty()) {
                        kind.TagShowIcon(false);
                    } else if (src == "#") {
                        kind.TagIcon("");
                        kind.TagShowIcon(false);
                    } else {
                        if (path) path->QualifyPath(src);
                        kind.TagIcon(src);
                        kind.TagShowIcon(store.OptionSwitch("visible", true));
                    }
                });
                // Guarded apart from the picture, so the size is still read when the location
                // fails.
                guarded([&] {
                    // The present sizes are the starting values, so a number that does not fit
                    // keeps the old one. An absent attribute reads as "0" and does set the size to
                    // 0.
                    std::int16_t width = kind.TagWidth(), height = kind.TagHeight();
                    readSize(store.OptionAttribute("width", "0"), width);
                    readSize(store.OptionAttribute("height", "0"), height);
                    kind.TagWidth(width);
                    kind.TagHeight(height);
                });
            }
        }
        store.LeaveOption(saved);
    }
    // Taken after the children are read, because the glyph element may still change whether the
    // picture is shown.
    if (copyToDefaults) {
        xmlType_ = kind.TagType();
        xmlRender_ = kind.TagRender();
        xmlAllowEdit_ = kind.TagAllowEdit();
        xmlTagStyle_ = kind.TagStyle();
        xmlDataStyle_ = kind.DataStyle();
        xmlShowName_ = kind.TagShowName();
        xmlShowIcon_ = kind.TagShowIcon();
    }
    return children;
}

// Gives each simtag the settings of the model, then its own name, caption and glyph. ReadTagSpec
// has already left the option, so it is entered again here, and the two levels are left in reverse
// order.
void CCustomTagsColl::LoadSimTagList(CConfigStore& store, CPath* path, const CCustomTag& model, CLocale* locale) {
    ConfigLevelRef outer, inner;
    if (!store.EnterOption(outer)) return;
    if (store.EnterOption(inner, "simtaglist")) {
        // The model may be one of the kinds the list changes; its settings are taken first.
        const CCustomTag template_ = [&] {
            CCustomTag copy;
            copy.CopyTag(model);
            return copy;
        }();
        std::string node;
        for (bool more = store.FirstOption(node); more; more = store.NextOption(node)) {
            if (node != "simtag") continue;
            try {
                const std::string name = store.OptionAttribute("name", "", "", true);
                const std::string glyph = store.OptionAttribute("glyph", "", "", true);
                const std::string key = store.OptionAttribute("localeref", "", "", true);
                const std::string text = store.OptionText();
                const std::string caption = locale ? locale->LocalizeString(key, text) : text;
                NoteKnownName(name);
                if (name.empty()) continue;
                CustomTagPtr kind = SureTag(name);
                if (!kind) continue;
                // The order matters: CopyTag also brings the model's name and caption, and an
                // empty caption is made from the name held at that moment. With a model "para" and
                // a simtag "order_line", an empty caption becomes "order line"; set before TagName
                // it would become "para".
                kind->CopyTag(template_);
                kind->TagName(name);
                kind->TagDescription(caption);
                // A simtag without a glyph keeps the model's picture, "#" removes it, and a
                // location of its own is shown even where the model hides its picture.
                if (glyph == "#") {
                    kind->TagIcon("");
                    kind->TagShowIcon(false);
                } else if (!glyph.empty()) {
                    std::string src = glyph;
                    if (path) path->QualifyPath(src);
                    kind->TagIcon(src);
                    kind->TagShowIcon(true);
                }
            } catch (...) {
                platform::com::passOver("the tag kind is shown without its glyph");
            }
        }
        store.LeaveOption(inner);
    }
    store.LeaveOption(outer);
}

// Letter case is ignored, and each word not listed gives 1, inline. A definition therefore cannot
// ask for a standard element (-1) or a server block (4): the text "4" gives 1 too.
int CCustomTagsColl::TagTypeFromText(const std::string& word) {
    const std::string w = platform::vb::LCase(word);
    if (w == "empty" || w == "0") return 0;
    if (w == "vert" || w == "vertical" || w == "2") return 2;
    if (w == "horz" || w == "horiz" || w == "horizontal" || w == "3") return 3;
    return 1;
}

void CCustomTagsColl::NoteKnownName(const std::string& name) {
    // The name is checked in the form of a start tag, "p" as "<P>". One known name is enough to
    // set the flag, and later unknown names do not clear it.
    if (!name.empty() && !modFilterHtml::IsUnknownTag("<" + platform::vb::UCase(name) + ">")) definesKnownTags_ = true;
}

}  // namespace scrivane
