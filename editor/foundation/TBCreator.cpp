// TBCreator.cpp - CTBCreator: the script members, the build and its two configuration walks,
// customization and the command states of the status refreshes.
#include "editor/foundation/TBCreator.h"

#include <unistd.h>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/HttpGetFile.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/TBCreatorObject.h"
#include "editor/foundation/ToolbarControl.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

// Turns the configuration into toolbars on the toolbar control and passes script calls on to that
// control. CreateToolbars drives the build: ReadDefinitions first collects the command
// definitions, then either a saved customization is restored or BuildInterfaceItems places the
// defined commands on toolbars. Both walks move the one cursor of the configuration store, so
// every descent goes through EnteredLevel, which brings the cursor back. The definitions have to
// be complete before the second walk, because a button takes its caption, image and style from
// them. Without a toolbar control the script members return early with an empty or error result.
extern char** environ;

namespace scrivane {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Prefixes of generated names, which end in a running number. CommandNameStyle reads the kind of
// separator back from them, so a change here has to suit names that are already in use.
constexpr const char* kSepBarPrefix = "_SepBar_";
constexpr const char* kSpacePrefix = "_Space_";
// CommandAdd cuts these two characters off before it registers the command state, so "__cmdcut" is
// registered as "cmdcut".
constexpr const char* kContextPrefix = "__";

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// Descends into the current element's children for the life of the guard and always comes back,
// so a failure inside a level never leaves the cursor below the walk that entered it.
class EnteredLevel {
public:
    // EnterOption fills saved_ with what LeaveOption needs for the way back. When it reports no
    // descent, the destructor leaves the cursor alone and the caller must not walk the level.
    explicit EnteredLevel(CConfigStore& store) : store_(store) { entered_ = store_.EnterOption(saved_); }
    ~EnteredLevel() {
        if (entered_) store_.LeaveOption(saved_);
    }
    explicit operator bool() const { return entered_; }

private:
    CConfigStore& store_;
    ConfigLevelRef saved_;
    bool entered_ = false;
};

}  // namespace

CTBCreator::CTBCreator() = default;
// The script object is detached first, while the toolbar and the definitions still exist, and only
// then are the references dropped.
CTBCreator::~CTBCreator() {
    if (object_) object_->Detach();
    ReleaseReferences();
}

// ---- script members ----

void CTBCreator::MenuFont(const std::string& FontName, std::int16_t FontSize, bool FontBold, std::int32_t) {
    if (!toolbar_) return;
    try {
        // The font is saved with the customization only after the control has accepted it; a throw
        // skips the save. The fourth parameter is not used.
        toolbar_->MenuFont(FontName, FontSize, FontBold);
        SaveCustomization();
    } catch (...) {
        platform::com::passOver("the menu keeps its font");
    }
}

// Returns whether the command was hidden before the call. The flag outlives the call: a later
// build asks it through IsHiddenAbout, so hiding also works before the toolbars exist.
bool CTBCreator::HideAbout() {
    const bool previous = AboutHidden;
    AboutHidden = true;
    ApplyAboutVisibility();
    return previous;
}

// The result is again the earlier hidden state, so true means the command was hidden until now.
bool CTBCreator::ShowAbout() {
    const bool previous = AboutHidden;
    AboutHidden = false;
    ApplyAboutVisibility();
    return previous;
}

std::int16_t CTBCreator::ToolbarAdd(const std::string& ToolbarName, const std::string& Caption,
                                    std::int32_t CaptionAlignment, std::int32_t Style, std::int32_t Options,
                                    std::int32_t Position, const std::string& ParentMenu) {
    if (!toolbar_) return etbErrorNoToolbars;
    try {
        // The name is compared again after the lookup, so only a toolbar bearing exactly this
        // name, case included, counts as a duplicate. A duplicate gives the same error code as a
        // missing control.
        if (auto existing = toolbar_->Toolbars(Variant(ToolbarName)); existing && existing->ToolbarName() == ToolbarName)
            return etbErrorNoToolbars;
        return toolbar_->ToolbarAdd(ToolbarName, Caption, CaptionAlignment, Style, Options, Position, ParentMenu);
    } catch (...) {
        return etbErrorNoToolbars;
    }
}

std::int16_t CTBCreator::ToolbarModify(const std::string& ToolbarName, std::int32_t Modification) {
    if (!toolbar_) return etbErrorNoToolbars;
    try {
        return toolbar_->ToolbarModify(ToolbarName, Modification);
    } catch (...) {
        return etbErrorNoToolbars;
    }
}

// Also called from the definitions walk when the interface element has visible switched off, which
// is before the configured toolbars are made. Without a control the flag keeps its value.
void CTBCreator::HideAllMenus() {
    if (!toolbar_) return;
    MenusHidden_ = true;
    toolbar_->Visible(false);
    ToolbarModify("", etbToolbarModifyHide);
}

void CTBCreator::ShowAllMenus() {
    if (!toolbar_) return;
    MenusHidden_ = false;
    toolbar_->Visible(true);
    ToolbarModify("", etbToolbarModifyShow);
}

std::shared_ptr<CCommandItem> CTBCreator::CommandAdd(std::string& CommandName, const std::string& CommandCaption,
                                                     const std::string& ToolTip, const std::string& ImageFile,
                                                     std::int32_t Options, std::int32_t Style,
                                                     const std::string& ToolbarName, std::int32_t MaxWidth,
                                                     std::int16_t iPosition) {
    // A null result is not always a failure: separators and placeholders are added without an item
    // being returned. For those, CommandName comes back holding the generated name.
    if (!toolbar_) return nullptr;
    try {
        if (Style == etbStyleSeparator) {
            SeparatorBarAdd(CommandName, ToolbarName, -1);
            return nullptr;
        }
        if (Style == etbStylePlaceholder) {
            SeparatorSpaceAdd(CommandName, ToolbarName, -1);
            return nullptr;
        }
        std::string image = ImageFile;
        // A slash or a dot marks the image as a path or address that has to be made available
        // locally; a plain word such as "bold" goes to the control unchanged.
        if (config_ && image.find_first_of("/.") != std::string::npos) {
            // Outside a build the builder has no downloader of its own: one serves this call.
            std::unique_ptr<CHttpGetFile> own;
            // The shared downloader exists only while BuildFromConfiguration runs. The local one
            // is declared outside the inner test so that it lives until the file has been fetched.
            CHttpGetFile* downloader = Downloader.get();
            if (!downloader) {
                own = std::make_unique<CHttpGetFile>(registry_);
                downloader = own.get();
            }
            std::string source = image;
            std::string local = config_->MakeAvailableFilePathEx(source, downloader, false, false);
            // When no local file could be provided, the image text stays as the caller gave it and
            // the command is still added.
            if (!local.empty()) image = local;
        }
        if (toolbar_->CommandAdd(CommandName, CommandCaption, ToolTip, image, Options, Style, ToolbarName, "",
                                 MaxWidth, iPosition) != 0)
            return nullptr;
        auto item = toolbar_->CommandItem(Variant(CommandName));
        // The state is kept under the name without the context prefix, while the item itself keeps
        // its full name on the toolbar.
        std::string stateName = CommandName;
        if (startsWith(stateName, kContextPrefix)) stateName.erase(0, 2);
        AddCommandState(stateName, true);
        return item;
    } catch (...) {
        return nullptr;
    }
}

void CTBCreator::CommandDelete(const std::string& CommandName, const std::string& ToolbarName, std::int16_t iIndex) {
    if (!toolbar_) return;
    try {
        toolbar_->CommandModify(CommandName, etbCmdModifyDelete, ToolbarName, iIndex);
    } catch (...) {
        platform::com::passOver("the command stays on the toolbar");
    }
}

bool CTBCreator::SeparatorAdd(std::string& CommandName, const std::string& prefix, std::int32_t style,
                              const std::string& ToolbarName, std::int16_t iPosition) {
    // Unlike the other members this one throws without a control, with the Visual Basic error
    // number for an unset object. CommandAdd tests the control beforehand and so does not reach
    // this.
    if (!toolbar_)
        throw platform::com::ComError(91, "CTBCreator", "Object variable or With block variable not set");
    // Bars and spaces share one counter: with the counter at 7, a bar becomes "_SepBar_7" and a
    // space added next "_Space_8". The counter moves on before the add is tried, so a refused add
    // uses up its number too.
    CommandName = prefix + std::to_string(SeparatorCounter);
    ++SeparatorCounter;
    return toolbar_->CommandAdd(CommandName, "", "", "", 0, style, ToolbarName, "", 0, iPosition) == 0;
}

bool CTBCreator::SeparatorBarAdd(std::string& CommandName, const std::string& ToolbarName, std::int16_t iPosition) {
    return SeparatorAdd(CommandName, kSepBarPrefix, etbStyleSeparator, ToolbarName, iPosition);
}

bool CTBCreator::SeparatorSpaceAdd(std::string& CommandName, const std::string& ToolbarName, std::int16_t iPosition) {
    return SeparatorAdd(CommandName, kSpacePrefix, etbStylePlaceholder, ToolbarName, iPosition);
}

std::shared_ptr<CCommandItem> CTBCreator::CommandItem(const std::string& CommandName) {
    if (!toolbar_) return nullptr;
    try {
        return toolbar_->CommandItem(Variant(CommandName));
    } catch (...) {
        return nullptr;
    }
}

void CTBCreator::PopupMenu(const std::string& MenuName, const std::string& RelativeCmd) {
    if (!toolbar_) return;
    try {
        toolbar_->PopupMenu(MenuName, 0, 0, 0, RelativeCmd);
    } catch (...) {
        platform::com::passOver("the menu is not shown");
    }
}

std::string CTBCreator::ToolbarSaveDirectory() {
    // Walks the environment block up to its null end. The match is case-sensitive and needs the
    // equals sign, so "TEMPDIR=/x" does not match.
    for (char** e = environ; e && *e && **e; ++e) {
        const std::string_view entry(*e);
        if (entry.rfind("TEMP=", 0) == 0) {
            // "TEMP=" is five characters long, so "TEMP=/tmp" yields "/tmp". An empty value ends
            // the search and leads to the registry setting below, just as a missing variable does.
            if (entry.size() > 5) return std::string(entry.substr(5));
            break;
        }
    }
    // Stands in when no registry object was handed to the builder. If the setting is missing as
    // well, the result is an empty string.
    platform::win32::Registry fallback;
    const platform::win32::Registry& settings = registry_ ? *registry_ : fallback;
    return settings.queryString(platform::win32::HKEY_LOCAL_MACHINE, "Software\\Norvak\\Scrivane", "ImageDirectory")
        .value_or(std::string());
}

// ---- customization ----

bool CTBCreator::SaveCustomization() {
    // SaveName_ and allowCustomize_ come from the interface element, so a save uses what the
    // definitions walk last read there.
    if (!toolbar_ || !allowCustomize_) return false;
    try {
        return toolbar_->SaveCustomize(SaveName_) == 0;
    } catch (...) {
        return false;
    }
}

bool CTBCreator::RestoreCustomization() {
    // The skip request is used up before any other test, so it applies to one call even when that
    // call would have restored nothing anyway.
    const bool skip = SkipRestoreOnce;
    SkipRestoreOnce = false;
    if (!toolbar_ || !allowCustomize_ || skip) return false;
    try {
        // A restored layout without a single toolbar counts as not restored, so the build falls
        // back to the configured interface.
        return toolbar_->RestoreCustomize(SaveName_) == 0 && toolbar_->ToolbarCount() > 0;
    } catch (...) {
        return false;
    }
}

// ---- helpers for the other classes ----

std::int16_t CTBCreator::CommandNameStyle(const std::string& commandName) {
    // Works on the name alone and needs no toolbar or definition: "_Space_8" gives the placeholder
    // style, and a name with neither prefix gives the default style.
    if (startsWith(commandName, kSepBarPrefix)) return etbStyleSeparator;
    if (startsWith(commandName, kSpacePrefix)) return etbStylePlaceholder;
    return etbStyleDefault;
}

std::string CTBCreator::CommandImage(const std::string& commandName) const {
    auto definition = defs_.Item(commandName);
    return definition ? definition->Image : std::string();
}

void CTBCreator::ApplyAboutVisibility() {
    if (!toolbar_) return;
    try {
        // Changes only an item already on a toolbar. For commands placed later, the definitions
        // walk applies the same flag.
        if (auto item = toolbar_->CommandItem(Variant(std::string("cmdabout"))); item && item->IsValid())
            item->CmdVisible(!AboutHidden);
    } catch (...) {
        platform::com::passOver("the about command keeps its visibility");
    }
}

bool CTBCreator::IsHiddenAbout(const std::string& commandName) const {
    return AboutHidden && commandName == "cmdabout";
}

void CTBCreator::ReleaseReferences() {
    // The configuration and the locale were passed in as plain pointers and are only let go here.
    // Once the toolbar is reset, the members that test it do nothing.
    config_ = nullptr;
    defs_.Clear();
    toolbar_.reset();
    Downloader.reset();
    locale_ = nullptr;
    states_.Clear();
}

// ---- words of the configuration ----

std::int32_t CTBCreator::ToolbarStyleValue(const std::string& word) {
    // Words are matched in lower case exactly as given; an unknown or empty word makes an icon
    // toolbar.
    if (word == "pulldown" || word == "pulldowns") return etbMenuStylePulldown;
    if (word == "tab" || word == "tabs") return etbMenuStyleTab;
    if (word == "popup" || word == "context") return etbMenuStylePopup;
    if (word == "status" || word == "statusbar") return etbMenuStyleStatus;
    return etbMenuStyleIcon;
}

std::int32_t CTBCreator::PositionValue(const std::string& word) {
    // An unknown or empty word docks the toolbar at the top.
    if (word == "bottom") return etbLocationBottom;
    if (word == "left") return etbLocationLeft;
    if (word == "right") return etbLocationRight;
    if (word == "none") return etbLocationNone;
    if (word == "form") return etbLocationForm;
    return etbLocationTop;
}

std::int32_t CTBCreator::CaptionAlignmentValue(const std::string& word) {
    // The digits name top, left, right, bottom and center in that order, not the values.
    if (word == "top" || word == "0") return etbCaptionAlignTop;
    if (word == "left" || word == "1") return etbCaptionAlignLeft;
    if (word == "right" || word == "2") return etbCaptionAlignRight;
    if (word == "bottom" || word == "3") return etbCaptionAlignBottom;
    if (word == "center" || word == "4") return etbCaptionAlignCenter;
    return etbCaptionAlignNone;
}

std::int32_t CTBCreator::CommandStyleValue(const std::string& text) {
    // Lower-casing makes "Toggle" and "toggle" equal. A missing or unknown style gives the
    // default, so an ordinary button needs no style attribute.
    const std::string word = vb::LCase(text);
    if (word == "toggle" || word == "1") return etbStyleToggle;
    if (word == "group" || word == "2") return etbStyleButtonGroup;
    if (word == "separator" || word == "line" || word == "3") return etbStyleSeparator;
    if (word == "placeholder" || word == "space" || word == "4") return etbStylePlaceholder;
    if (word == "listbox" || word == "list" || word == "5") return etbStyleListBox;
    if (word == "edit" || word == "text" || word == "6") return etbStyleTextEdit;
    return etbStyleDefault;
}

// ---- the build ----

std::int16_t CTBCreator::CreateToolbars(CConfigStore* configuration, CLocale* locale,
                                        const CFeatureCollection* features) {
    CustomizationRestored_ = false;
    if (!toolbar_) return TBNoControl;
    std::int16_t result = TBNoControl;
    try {
        defs_.Clear();
        // A hidden helper toolbar that exists only during the build. Buttons standing outside a
        // menu are put on it, so it has to be there before the interface walk and is deleted after
        // it.
        if (ToolbarAdd(kSystemCommandBar, "", etbCaptionAlignTop, etbMenuStyleIcon, etbMenuOptionHidden,
                       etbLocationTop, "") == 0) {
            std::string name;
            SeparatorBarAdd(name, kSystemCommandBar, -1);
            SeparatorSpaceAdd(name, kSystemCommandBar, -1);
        }
        result = BuildFromConfiguration(configuration, locale, features);
        // A disabled interface is not expected to produce toolbars, so the count is checked only
        // when it is enabled. A count that fails is taken as zero.
        if (result == TBBuilt && InterfaceEnabled_) {
            std::int16_t count = 0;
            try {
                count = toolbar_->ToolbarCount();
            } catch (...) {
                count = 0;
            }
            if (count == 0) result = TBNoToolbars;
        }
        ToolbarModify(kSystemCommandBar, etbToolbarModifyDelete);
        // Has to follow the build, because allowCustomize_ is read from the configuration there.
        // When customizing is not allowed, the menu entry gets an empty caption.
        if (!allowCustomize_) toolbar_->LocalizeItem("customize", "");
        else if (locale) toolbar_->LocalizeItem("customize", locale->LocalizeString("mnucustomize", "Customize..."));
    } catch (...) {
        return TBFailed;
    }
    return result;
}

std::int16_t CTBCreator::BuildFromConfiguration(CConfigStore* configuration, CLocale* locale,
                                                const CFeatureCollection* features) {
    if (!configuration) return TBNoConfiguration;
    std::int16_t result = TBBuilt;
    try {
        // Shared by the image fetches of this build. It is released below after the catch, so a
        // failed build does not keep it either.
        Downloader = std::make_unique<CHttpGetFile>(registry_);
        config_ = configuration;
        locale_ = locale;
        config_->Feature("config");
        // The selected feature's name is read back before its product is trusted as the
        // configuration's. Any other element, or a product other than "scrivane" in any case,
        // counts as no configuration.
        const std::string product =
            vb::LCase(config_->Feature()) == "config" ? vb::LCase(config_->FeatureAttribute("product", "")) : "";
        if (product != "scrivane") {
            result = TBNoConfiguration;
        } else {
            config_->Feature("");
            std::string featureName = "standard";
            if (ReadDefinitions(features, featureName, nullptr) == 1) {
                // The definitions walk has moved the cursor along the top level, so the position
                // is set again before the interface is built.
                config_->Feature("");
                if (RestoreCustomization()) {
                    // A restored layout skips BuildButton, which normally fills the list boxes, so
                    // their choices are filled in here from the definitions just read.
                    FillAllListCommands();
                    CustomizationRestored_ = true;
                } else {
                    CustomizationRestored_ = false;
                    BuildInterfaceItems("");
                }
            }
            result = TBBuilt;
        }
        // Runs after both the restored and the newly built layout, since neither BuildButton nor a
        // restore registers states through CommandAdd.
        RebuildCommandStates();
    } catch (...) {
        result = TBFailed;
    }
    Downloader.reset();
    return result;
}

std::string CTBCreator::LocalizeRef(const std::string& key) const {
    // An empty result means "no text" to the callers, which then use the element's own text or
    // leave the definition's texts alone.
    if (!locale_ || key.empty()) return {};
    return locale_->LocalizeString(key, "", true);
}

// The locale text of the attribute's key when there is one, else the element's own text.
std::string CTBCreator::ElementText(const std::string& localeRef) {
    std::string text = LocalizeRef(config_->OptionAttribute(localeRef));
    return text.empty() ? config_->OptionText() : text;
}

std::string CTBCreator::MakeAvailable(std::string source, bool secure) {
    return config_->MakeAvailableFilePathEx(source, Downloader.get(), secure, false);
}

void CTBCreator::VisitChildren(const CFeatureCollection* features, std::string& featureName,
                               const std::shared_ptr<CCommandDefinition>& current) {
    // The guard spans the whole nested walk. The feature name travels by reference, so a name set
    // in a deeper level stays in force after the return.
    EnteredLevel level(*config_);
    if (level) ReadDefinitions(features, featureName, current);
}

int CTBCreator::ReadDefinitions(const CFeatureCollection* features, std::string& featureName,
                                const std::shared_ptr<CCommandDefinition>& current) {
    try {
        std::string name;
        // A level without elements is a success. Only an exception gives 0, and as VisitChildren
        // drops that value, a failure inside a nested level ends that level while the outer walk
        // goes on.
        if (!config_->FirstOption(name)) return 1;
        do {
            const std::string node = vb::LCase(name);
            // Only the attributes are taken in this walk; the children are left for
            // BuildInterfaceItems, when the commands they refer to are known.
            if (node == "interface") {
                InterfaceEnabled_ = config_->OptionSwitch("enabled", true);
                allowCustomize_ = config_->OptionSwitch("allowcustomize", true);
                // The locale is part of the save name, so each language has its own saved layout.
                SaveName_ = config_->OptionAttribute("name", "standard") + LocaleID_;
                contextEnabled_ = config_->OptionSwitch("context", true);
                if (!config_->OptionSwitch("visible", true)) HideAllMenus();
            } else if (node == "cmd") {
                ReadShortCommand(featureName);
            } else if (node == "command") {
                ReadCommand(features, featureName);
            } else if ((node == "caption" || node == "tooltiptext" || node == "description") && current) {
                const std::string text = ElementText("localeref");
                if (node == "caption") current->CaptionText = text;
                else if (node == "tooltiptext") current->ToolTipText = text;
                else current->DescriptionText = text;
            } else if (node == "image" && current) {
                ReadImage(*current);
            } else if (node == "selections") {
                // Relies on ReadCommand having set the style before visiting the children. For any
                // other style the choices are not read at all.
                if (current && current->Style == etbStyleListBox) {
                    current->CmdListItemInit(32);
                    current->Sorted = config_->OptionSwitch("sorted", false);
                    VisitChildren(features, featureName, current);
                }
            } else if (node == "listchoice" && current) {
                ReadListChoice(*current);
            } else if (config_->Feature() == "features") {
                // A feature element: its commands carry its name, and are read only for a feature
                // that is loaded (or the outside objects' "external").
                featureName = name;
                if (config_->OptionSwitch("enabled", true) &&
                    (node == "external" || (features && features->FeatureExists(name))))
                    VisitChildren(features, featureName, nullptr);
            } else {
                // Unknown elements are treated as mere containers: the walk goes through them,
                // with no current command, to find definitions deeper down.
                VisitChildren(features, featureName, nullptr);
            }
        } while (config_->NextOption(name));
        return 1;
    } catch (...) {
        return 0;
    }
}

void CTBCreator::ReadCommand(const CFeatureCollection* features, std::string& featureName) {
    if (!config_->OptionSwitch("enabled", true)) return;
    const std::string name = config_->OptionAttribute("name");
    // When the name cannot be added, the children are still walked, but without a current command,
    // so their texts and images do not overwrite a definition that exists already.
    if (!defs_.CanAdd(name)) {
        VisitChildren(features, featureName, nullptr);
        return;
    }
    auto definition = defs_.Add(name, featureName);
    // Val takes the leading number, so "120px" gives 120 and a missing attribute gives 0.
    definition->MaxWidth = vb::CInt(Variant(vb::Val(config_->OptionAttribute("maxwidth"))));
    definition->Style = CommandStyleValue(config_->OptionAttribute("style"));
    // A hidden about command stays hidden whatever its visible attribute says.
    definition->Visible = IsHiddenAbout(name) ? false : config_->OptionSwitch("visible", true);
    VisitChildren(features, featureName, definition);
}

void CTBCreator::ReadShortCommand(const std::string& featureName) {
    // The short form takes everything from attributes and its children are not visited. Disabled
    // commands get no definition, so buttons naming them are left out later.
    if (!config_->OptionSwitch("enabled", true)) return;
    const std::string name = config_->OptionAttribute("name");
    if (!defs_.CanAdd(name)) return;
    auto definition = defs_.Add(name, featureName);
    definition->MaxWidth = vb::CInt(Variant(vb::Val(config_->OptionAttribute("maxwidth"))));
    definition->Style = CommandStyleValue(config_->OptionAttribute("style"));
    definition->Visible = !IsHiddenAbout(name);
    // One locale text serves as caption, description and tooltip; without one the three keep what
    // the new definition started with.
    if (std::string text = LocalizeRef(config_->OptionAttribute("ref")); !text.empty())
        definition->CaptionText = definition->DescriptionText = definition->ToolTipText = text;
    const std::string src = config_->OptionAttribute("src", "", "", true);
    // A source file wins over a key. The key is stored as it is, without being fetched.
    definition->Image = src.empty() ? config_->OptionAttribute("key") : MakeAvailable(src, config_->OptionSwitch("secure", false));
}

void CTBCreator::ReadImage(CCommandDefinition& definition) {
    // The order of preference is the element's text, then src, then key. Only the first two name
    // something to be fetched.
    std::string image = config_->OptionText();
    if (image.empty()) image = config_->OptionAttribute("src", "", "", true);
    if (image.empty()) {
        definition.Image = config_->OptionAttribute("key");
        return;
    }
    definition.Image = MakeAvailable(image, config_->OptionSwitch("secure", false));
}

void CTBCreator::ReadListChoice(CCommandDefinition& definition) {
    if (definition.Style != etbStyleListBox || !config_->OptionSwitch("enabled", true)) return;
    const std::string command = config_->OptionAttribute("command");
    const std::int32_t data = modHtml::ParseNumericValue(config_->OptionAttribute("data"));
    const std::string text = ElementText("localeref");
    const std::string delimiter = config_->OptionAttribute("delimited");
    if (delimiter.empty()) {
        definition.CmdListItemAdd(command, data, text);
        return;
    }
    // Splits one element into several choices that share command and data. "8; 10" with ";" finds
    // the delimiter at 1 and adds "8", then starts at 2, finds no more and adds " 10" trimmed to
    // "10". A delimiter at the very end adds an empty last choice.
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(delimiter, start);
        definition.CmdListItemAdd(command, data, vb::Trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) break;
        start = at + delimiter.size();
    }
}

void CTBCreator::FillListCommand(const CCommandDefinition& definition) {
    if (definition.Style != etbStyleListBox || !toolbar_) return;
    auto item = toolbar_->CommandItem(Variant(definition.CommandName));
    if (!item || !item->IsValid()) return;
    // Emptied first, so that filling the same list again does not double its choices.
    item->Clear();
    for (std::int16_t i = definition.CmdListItemBottom(); i < definition.CmdListItemCount(); ++i) {
        const std::string command = definition.CmdListItemNameIdx(i);
        std::string text = definition.CmdListItemTextIdx(i);
        // A choice without text shows the caption of the command it names. The lookup waits until
        // now because that command may be defined further down in the configuration than the list.
        if (text.empty())
            if (auto named = defs_.Item(command)) text = named->CaptionText;
        item->AddItem(text, definition.CmdListItemDataIdx(i), command);
    }
}

void CTBCreator::FillAllListCommands() {
    for (const auto& entry : defs_)
        if (entry.item->Style == etbStyleListBox && entry.item->CmdListItemCount() > 0) FillListCommand(*entry.item);
}

// ---- the interface walk ----

void CTBCreator::VisitInterfaceChildren(const std::string& toolbarName) {
    EnteredLevel level(*config_);
    if (level) BuildInterfaceItems(toolbarName);
}

int CTBCreator::BuildInterfaceItems(const std::string& toolbarName) {
    // A disabled interface still has its definitions read; only the placing of toolbars and
    // buttons is left out.
    if (!InterfaceEnabled_) return 1;
    try {
        std::string name;
        if (!config_->FirstOption(name)) return 1;
        do {
            const std::string node = vb::LCase(name);
            if (node == "menu") {
                BuildMenu(toolbarName, -1);
            } else if (node == "popup") {
                BuildMenu(toolbarName, etbMenuStylePopup);
            } else if (node == "button") {
                // A button outside a menu has no toolbar of its own and goes to the hidden helper
                // toolbar.
                BuildButton(InMenu ? toolbarName : kSystemCommandBar);
            } else if (InMenu && node == "bar") {
                std::string added;
                SeparatorBarAdd(added, toolbarName, -1);
            } else if (InMenu && node == "space") {
                std::string added;
                SeparatorSpaceAdd(added, toolbarName, -1);
            } else if (!(InMenu && node == "caption")) {
                VisitInterfaceChildren(toolbarName);
            }
        } while (config_->NextOption(name));
        return 1;
    } catch (...) {
        return 0;
    }
}

void CTBCreator::BuildButton(const std::string& toolbarName) {
    const std::string command = config_->OptionAttribute("command");
    const std::string popup = config_->OptionAttribute("popup");
    // A button whose command has no definition is dropped silently. This is how buttons disappear
    // for disabled commands and for features that are not loaded.
    if (!defs_.Exists(command)) return;
    auto definition = defs_.Item(command);
    std::int32_t options = 0;
    if (!definition->Visible) options |= etbCommandOptionHidden;
    // Switching off the button adds it in a disabled state, whereas switching off the command
    // itself leaves no definition and so no button.
    if (!config_->OptionSwitch("enabled", true)) options |= etbCommandOptionDisabled;
    if (definition->Sorted) options |= etbCommandOptionSorted;
    toolbar_->CommandAdd(command, definition->CaptionText, definition->ToolTipText, definition->Image, options,
                         definition->Style, toolbarName, popup, definition->MaxWidth, 0);
    // The item has to be on the toolbar before its choices can be filled in, so this follows the
    // add.
    if (definition->Style == etbStyleListBox && definition->CmdListItemCount() > 0) FillListCommand(*definition);
}

std::string CTBCreator::MenuCaption() {
    // The guard puts the cursor back on the menu element on every return, so BuildMenu can go on
    // to read the menu's children from the first one.
    EnteredLevel level(*config_);
    if (!level) return {};
    std::string name;
    if (!config_->FirstOption(name)) return {};
    do {
        if (vb::LCase(name) == "caption") return ElementText("localeref");
    } while (config_->NextOption(name));
    return {};
}

void CTBCreator::BuildMenu(const std::string& parent, std::int32_t style) {
    if (!config_->OptionSwitch("enabled", true)) return;
    InMenu = true;
    const std::string name = config_->OptionAttribute("name", "standard");
    const std::int32_t alignment = CaptionAlignmentValue(config_->OptionAttribute("textalignment", "bottom"));
    // -1 asks for the style attribute; a popup element passes its style in, and then the attribute
    // is not looked at.
    if (style == -1) style = ToolbarStyleValue(config_->OptionAttribute("style", "icon"));
    const std::int32_t position = PositionValue(config_->OptionAttribute("position", "top"));
    std::int32_t options = 0;
    if (!config_->OptionSwitch("visible", true)) options |= etbMenuOptionHidden;
    // The first bar does not ask for a new row. Later ones do unless newrow is switched off.
    if (BarMade && config_->OptionSwitch("newrow", true)) options |= etbMenuOptionNewRow;
    if (config_->OptionSwitch("tooltips", true)) options |= etbMenuOptionToolTips;
    if (config_->OptionSwitch("showbuttonscaptions", true)) options |= etbMenuOptionShowCaption;
    if (config_->OptionSwitch("wrap", true)) options |= etbMenuOptionWrapIcons;
    const std::string caption = MenuCaption();
    // The result is not looked at: if a toolbar of this name exists already, none is created and
    // the children below are added to the existing one.
    ToolbarAdd(name, caption, alignment, style, options, position, parent);
    BarMade = true;
    // The menu's own name is passed down, as the toolbar for its buttons and as the parent of
    // menus nested directly in it.
    VisitInterfaceChildren(name);
    InMenu = false;
}

}  // namespace scrivane
