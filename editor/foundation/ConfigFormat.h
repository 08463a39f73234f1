// ConfigFormat.h - the editor configuration format: every setting the editor reads through the
// configuration store, with its kind and its default, and the readers that apply them.
//
// The document: root `config` (product "Scrivane"), one `interface` element (toolbars `menu` and
// `popup`, with `caption`, `button`, `bar`, `space` and nested toolbars) and one `features` element
// holding one child per feature (standard, edithtml, table, spellcheck, msword, viewas,
// mediafiles, customtag, the pseudo-feature external) and the clean-up settings `clean`. Command
// definitions (`command`, `cmd`) stand directly in a feature element. Readers find a feature by
// name anywhere in the document.
//
// A Setting names the feature element (selected with CConfigStore::Feature), a "/"-separated
// option path below it ("" for the feature element itself) and an attribute ("" for the option's
// text). Settings whose feature is "" are attributes of elements met while walking the document
// (toolbars, buttons, command definitions, list choices); read them at the cursor with
// ReadAtCursor. A feature that is missing, or an option or attribute that is absent, answers the
// default. Some readers refine a default (noted on the setting); they apply that themselves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scrivane {

class CConfigStore;

namespace ConfigFormat {

enum class Kind {
    Text,         // lower-cased when read
    TextKeepCase, // as written
    Switch,       // "true", "yes", "ok" or "1" is on
    Number,       // the leading number of the text; none counts as 0
    BooleanText,  // "true" or "false" in any case
};

struct Setting {
    std::string_view feature;
    std::string_view option;
    std::string_view attribute;
    Kind kind;
    std::string_view defaultValue;  // switches and Boolean texts: "true" or "false"
};

// The product word the root's `product` must equal (any case).
inline constexpr std::string_view kProduct = "Scrivane";
// The value lists of the clean-up, each element on the path giving its text in lower case.
inline constexpr std::string_view kRemoveTagElement = "features/clean/remove/tagelement";
inline constexpr std::string_view kRemoveTagOnly = "features/clean/remove/tagonly";
inline constexpr std::string_view kRemoveTagWoAttr = "features/clean/remove/tagWoAttr";
inline constexpr std::string_view kRemoveEndTag = "features/clean/remove/endtag";
inline constexpr std::string_view kRemoveAttribute = "features/clean/remove/attribute";
// The feature collection's load order.
inline constexpr std::string_view kFeatureOrder[] = {"standard", "edithtml", "table", "spellcheck", "msword",
                                                     "viewas", "mediafiles", "customtag"};

// Every setting of the format.
const std::vector<Setting>& AllSettings();
// The setting of that feature, option and attribute; throws std::out_of_range for an unknown one.
const Setting& Find(std::string_view feature, std::string_view option, std::string_view attribute);

// The value with the setting's default: text as its kind says; switches and numbers as text.
std::string ReadText(CConfigStore& store, const Setting& setting);
bool ReadSwitch(CConfigStore& store, const Setting& setting);
double ReadNumber(CConfigStore& store, const Setting& setting);
bool ReadBoolean(CConfigStore& store, const Setting& setting);
// An attribute of the cursor's current node (for settings of walked elements).
std::string ReadAtCursor(CConfigStore& store, const Setting& setting);

}  // namespace ConfigFormat
}  // namespace scrivane
