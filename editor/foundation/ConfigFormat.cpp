// ConfigFormat.cpp - the settings table of the configuration format and its readers.
#include "editor/foundation/ConfigFormat.h"

#include <stdexcept>

#include "editor/foundation/ConfigStore.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane::ConfigFormat {

namespace {

using K = Kind;

// One row per element and attribute; the comment after a row notes how its reader refines it.
const std::vector<Setting> kSettings = {
    // root element (read after selecting the feature "config")
    {"config", "", "product", K::Text, ""},  // must equal the product word, else no toolbars (error 9)
    {"config", "", "version", K::Text, ""},
    {"config", "", "revision", K::Text, ""},
    // interface (toolbar builder)
    {"interface", "", "enabled", K::Switch, "true"},
    {"interface", "", "allowcustomize", K::Switch, "true"},
    {"interface", "", "name", K::Text, "standard"},  // + hexadecimal locale id names the saved customization
    {"interface", "", "context", K::Switch, "true"},
    {"interface", "", "visible", K::Switch, "true"},
    // toolbars: menu and popup elements, wherever they stand
    {"", "menu|popup", "enabled", K::Switch, "true"},
    {"", "menu|popup", "name", K::Text, "standard"},
    {"", "menu|popup", "textalignment", K::Text, "bottom"},  // top|0 left|1 right|2 bottom|3 center|4, else none
    {"", "menu", "style", K::Text, "icon"},  // icon(s) pulldown(s) tab(s) popup|context status(bar); popup: always popup
    {"", "menu|popup", "position", K::Text, "top"},  // top bottom left right none form; else top
    {"", "menu|popup", "visible", K::Switch, "true"},
    {"", "menu|popup", "newrow", K::Switch, "true"},  // not read for the first toolbar built
    {"", "menu|popup", "tooltips", K::Switch, "true"},
    {"", "menu|popup", "showbuttonscaptions", K::Switch, "true"},
    {"", "menu|popup", "wrap", K::Switch, "true"},
    {"", "caption", "localeref", K::TextKeepCase, ""},
    {"", "button", "command", K::Text, ""},
    {"", "button", "popup", K::Text, ""},
    {"", "button", "enabled", K::Switch, "true"},
    // feature elements (children of features)
    {"", "feature", "enabled", K::Switch, "true"},  // "standard" is loaded even when off
    {"", "feature", "progid", K::TextKeepCase, ""},  // trimmed; honoured only for an allowed ProgID
    // command definitions, directly below a feature element
    {"", "command|cmd", "name", K::Text, ""},
    {"", "command|cmd", "enabled", K::Switch, "true"},
    {"", "command|cmd", "style", K::Text, ""},  // default|icon|0 toggle|1 group|2 separator|line|3 placeholder|space|4 listbox|list|5 edit|text|6
    {"", "command|cmd", "maxwidth", K::Number, "0"},
    {"", "command", "visible", K::Switch, "true"},  // "cmdabout" is invisible while the About button is hidden
    {"", "cmd", "ref", K::TextKeepCase, ""},  // locale key of caption, description and tooltip
    {"", "cmd|image", "src", K::TextKeepCase, ""},  // image element: its text first, then src, then key
    {"", "cmd|image", "key", K::Text, ""},
    {"", "cmd|image", "secure", K::Switch, "false"},
    {"", "selections", "sorted", K::Switch, "false"},  // read only for list (style 5) commands
    {"", "selections", "visible", K::Switch, "true"},
    {"", "selections", "enabled", K::Switch, "true"},
    {"", "listchoice", "enabled", K::Switch, "true"},
    {"", "listchoice", "command", K::Text, ""},
    {"", "listchoice", "data", K::Number, "0"},  // ParseNumericValue
    {"", "listchoice", "localeref", K::TextKeepCase, ""},
    {"", "listchoice", "delimited", K::Text, ""},
    {"", "listchoice", "value", K::Text, ""},
    {"", "listchoice", "default", K::Switch, "false"},
    {"", "listchoice", "href", K::TextKeepCase, ""},
    {"", "listchoice", "target", K::TextKeepCase, ""},
    // standard
    {"standard", "", "publish", K::Text, "cleanhtml"},  // the custom-tag feature reads it with the default "xhtml"
    {"standard", "", "autoclean", K::Switch, "true"},
    {"standard", "", "maxloadsec", K::Number, "20"},
    {"standard", "", "shiftenter", K::Switch, "false"},
    {"standard", "", "timeout", K::Number, "7"},
    {"standard", "", "publishviewassource", K::Switch, "true"},
    {"standard", "", "defaultdivonenter", K::Switch, "false"},
    {"standard", "", "continueparagraph", K::Switch, "false"},
    {"standard", "style", "href", K::TextKeepCase, ""},
    {"standard", "style", "publishstyles", K::Switch, "true"},
    {"standard", "style", "preservewordstyles", K::Switch, "true"},
    {"standard", "style", "preservewordclasses", K::Switch, "true"},
    {"standard", "style", "equivclass", K::Text, "strict"},
    {"standard", "style", "wrapstylewithdiv", K::Switch, "false"},
    {"standard", "style/styleblock", "enabled", K::Switch, "false"},
    {"standard", "style/styleblock", "blockid", K::Text, "random"},
    {"standard", "style/styleblock", "styleinbody", K::Switch, "false"},
    {"standard", "fonts", "enabled", K::Switch, "true"},
    {"standard", "fonts/font", "enabled", K::Switch, "true"},  // also fontname; text: the font name
    {"standard", "fonts/fntsize", "enabled", K::Switch, "true"},  // also fontsize; text: caption; sizes 1-7 only
    {"standard", "fonts/fntsize", "name", K::Number, "0"},
    {"standard", "helpfile", "", K::TextKeepCase, ""},
    // clean (below features; no feature)
    {"clean", "", "showonsize", K::Number, "1024"},
    {"clean", "", "charencode", K::Text, "charref"},
    {"clean", "", "src", K::Text, ""},
    {"clean", "", "cr", K::Text, "cr"},
    {"clean", "", "lf", K::Text, "lf"},
    {"clean", "", "reducetags", K::Switch, "false"},
    {"clean", "", "preferfonttag", K::Switch, "false"},
    {"clean", "", "showdonemsg", K::Switch, "true"},
    {"clean", "", "prompt", K::Switch, "true"},
    {"clean", "", "mswordfilter", K::Switch, "true"},
    {"clean", "", "hideobject", K::Switch, "true"},  // on also when clean is missing
    {"clean", "preservechars", "value", K::Text, ""},
    // viewas
    {"viewas", "", "mode", K::Text, "body"},
    {"viewas", "", "publish", K::Text, "cleanhtml"},
    {"viewas", "", "unicode", K::Switch, "false"},
    // spellcheck
    {"spellcheck", "", "dictionary", K::TextKeepCase, ""},
    {"spellcheck", "", "dictionary2", K::TextKeepCase, ""},
    {"spellcheck", "", "langid", K::Number, "0"},
    {"spellcheck", "spellingsuggestion", "enabled", K::Switch, "true"},
    {"spellcheck", "spellingsuggestion", "max", K::Number, "4"},
    {"spellcheck", "spellayt", "markmisspelledsrc", K::TextKeepCase, "wavyred.gif"},
    {"spellcheck", "spellayt", "autostart", K::BooleanText, "false"},
    {"spellcheck", "spellayt", "delay", K::Number, "20"},
    // mediafiles
    {"mediafiles", "validext", "", K::Text, "gif,jpg,png,jpeg,jif,bmp"},  // also when empty
    {"mediafiles", "maxsizek", "", K::Number, "0"},  // a text of 5 or more characters counts as 0
    {"mediafiles", "transport", "type", K::TextKeepCase, "FTP"},  // file ftp auto post become upper case
    {"mediafiles", "transport", "enabled", K::Switch, "true"},
    {"mediafiles", "transport", "subdir", K::Switch, "true"},
    {"mediafiles", "transport", "pasv", K::Switch, "true"},
    {"mediafiles", "transport", "allowupload", K::Switch, "true"},
    {"mediafiles", "transport", "confirmation", K::Switch, "true"},
    {"mediafiles", "transport", "xfer", K::Text, "binary"},
    {"mediafiles", "transport/username", "", K::TextKeepCase, ""},
    {"mediafiles", "transport/username", "encrypted", K::Switch, "true"},  // scrambled form (modEncryptString)
    {"mediafiles", "transport/password", "", K::TextKeepCase, ""},
    {"mediafiles", "transport/password", "encrypted", K::Switch, "true"},
    {"mediafiles", "transport/proxyserver", "", K::TextKeepCase, ""},
    {"mediafiles", "transport/domain", "", K::TextKeepCase, ""},  // default: the host part of Path.Hostname
    {"mediafiles", "transport/xferdir", "src", K::TextKeepCase, ""},  // path tokens replaced
    {"mediafiles", "transport/webroot", "src", K::TextKeepCase, ""},  // path tokens replaced; used when not empty
    {"mediafiles", "transport/defsource", "src", K::TextKeepCase, ""},
    {"mediafiles", "transport/port", "", K::Number, "0"},
    {"mediafiles", "transport/resolvemethod", "value", K::TextKeepCase, "FULL"},
    {"mediafiles", "transport/resolvemethod", "src", K::TextKeepCase, ""},
    {"mediafiles", "transport/resolvemethod", "allowoverride", K::Switch, "false"},
    {"mediafiles", "transport/resolvemethod", "resolve", K::Switch, "true"},
    {"mediafiles", "transport/roottobaseurl", "value", K::Switch, "false"},
    {"mediafiles", "transport/autoupload", "type", K::TextKeepCase, "AUTO"},  // else the text of a child type
    {"mediafiles", "firewall", "enabled", K::Switch, "true"},
    {"mediafiles", "firewall", "ignore", K::Switch, "true"},
    {"mediafiles", "firewall", "pasv", K::Switch, "false"},
    {"mediafiles", "firewall/username", "", K::TextKeepCase, ""},
    {"mediafiles", "firewall/password", "", K::TextKeepCase, ""},
    {"mediafiles", "firewall/proxyserver", "", K::TextKeepCase, ""},
    {"mediafiles", "firewall/port", "", K::TextKeepCase, ""},
    {"mediafiles", "mediaconfig", "enabled", K::BooleanText, "true"},
    {"mediafiles", "mediaconfig", "allowedit", K::Switch, "true"},
    {"mediafiles", "mediaprop", "enabled", K::BooleanText, "true"},
    {"mediafiles", "mediainsert", "enabled", K::BooleanText, "true"},
    {"mediafiles", "uploaderror", "enabled", K::Switch, "true"},
    {"mediafiles", "uploaderror/errorui", "enabled", K::Switch, "true"},
    {"mediafiles", "uploaderror/errorlog", "enabled", K::Switch, "true"},
    {"mediafiles", "uploaderror/errorlog", "src", K::TextKeepCase, ""},
    // customtag
    {"customtag", "", "enabled", K::Switch, "true"},
    {"customtag", "", "tagsenabled", K::Switch, "true"},
    {"customtag", "taginsdlg", "enabled", K::Switch, "true"},  // usable with a command "cmdcusttaginsert"
    {"customtag", "taginsdlg", "allownew", K::Switch, "true"},
    {"customtag", "taginsdlg", "allowdelete", K::Switch, "true"},
    {"customtag", "taginsdlg", "allowprop", K::Switch, "true"},
    {"customtag", "tagpropdlg", "enabled", K::Switch, "true"},  // needs a command "cmdcusttagprop"
    {"customtag", "tagpropdlg", "allowchange", K::Switch, "true"},
    {"customtag", "tagpropdlg", "listall", K::BooleanText, "true"},
    {"customtag", "tagattrdlg", "enabled", K::Switch, "true"},  // needs a command "cmdcusttagattrs"
    {"customtag", "tagattrdlg", "allownew", K::Switch, "true"},
    {"customtag", "tagattrdlg", "allowdelete", K::Switch, "true"},
    {"customtag", "tagattrdlg", "allowchange", K::Switch, "true"},
    {"customtag", "tagdefinitions", "enabled", K::Switch, "true"},
    {"customtag", "tagdefinitions", "name", K::Text, ""},
    {"customtag", "tagdefinitions", "src", K::TextKeepCase, ""},  // a separate file with a customtag element
    {"customtag", "tagdefinitions", "dtdsrc", K::TextKeepCase, ""},
    {"customtag", "tagdefinitions/tagdefault", "type", K::Text, "nonempty"},  // also tagspec (with name)
    {"customtag", "tagdefinitions/tagdefault", "render", K::Switch, "true"},
    {"customtag", "tagdefinitions/tagdefault", "edit", K::Switch, "true"},
    {"customtag", "tagdefinitions/tagdefault", "style", K::TextKeepCase, ""},
    {"customtag", "tagdefinitions/tagdefault", "dstyle", K::TextKeepCase, ""},
    {"customtag", "tagdefinitions/tagdefault", "astyle", K::TextKeepCase, ""},
    {"customtag", "tagdefinitions/tagdefault", "ashow", K::Switch, "true"},
    {"customtag", "tagdefinitions/tagdefault", "visible", K::Switch, "true"},
    {"", "tagspec|simtag", "name", K::TextKeepCase, ""},
    {"", "glyph", "src", K::TextKeepCase, ""},
    {"", "glyph", "visible", K::Switch, "true"},
    {"", "glyph", "width", K::Number, "0"},
    {"", "glyph", "height", K::Number, "0"},
    {"customtag", "docxml", "enabled", K::Switch, "true"},
    {"customtag", "docxml", "reqfill", K::Switch, "true"},
    {"customtag", "docxml", "showroot", K::Switch, "true"},
    {"customtag", "docxml/transform", "onload", K::TextKeepCase, ""},
    {"customtag", "docxml/transform", "onsave", K::TextKeepCase, ""},
    {"customtag", "docxml/loadsch", "enabled", K::Switch, "true"},
    {"customtag", "docxml/loadsch/xsd", "src", K::TextKeepCase, ""},
    {"customtag", "docxml/loadsch/xsd", "ns", K::TextKeepCase, ""},
    {"customtag", "docxml/loadsch/xsd", "status", K::Text, "idle"},
};

bool keepsCase(const Setting& s) { return s.kind == K::TextKeepCase; }

// Reads the raw value of a feature setting, or nothing when the feature is missing.
std::string readRaw(CConfigStore& store, const Setting& s, const std::string& defaultText) {
    store.Feature(s.feature);
    if (platform::vb::LCase(store.Feature()) != s.feature) return defaultText;
    if (s.option.empty()) return store.FeatureAttribute(s.attribute, defaultText, keepsCase(s));
    // Down the option path to the last element, whose attribute or text is read.
    std::vector<ConfigLevelRef> levels;
    std::string_view path = s.option;
    std::string value = defaultText;
    bool reached = true;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        ConfigLevelRef saved;
        if (!store.EnterOption(saved, path.substr(0, slash))) {
            reached = false;
            break;
        }
        levels.push_back(saved);
        path.remove_prefix(slash + 1);
    }
    if (reached) {
        if (!s.attribute.empty()) {
            value = store.OptionAttribute(s.attribute, defaultText, path, keepsCase(s));
        } else {
            std::string text = store.OptionText(path);
            if (!text.empty()) value = keepsCase(s) ? text : platform::vb::LCase(text);
        }
    }
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) store.LeaveOption(*it);
    return value;
}

std::string switchDefault(const Setting& s) { return s.defaultValue == "true" ? "true" : ""; }

}  // namespace

const std::vector<Setting>& AllSettings() { return kSettings; }

const Setting& Find(std::string_view feature, std::string_view option, std::string_view attribute) {
    for (const auto& s : kSettings)
        if (s.feature == feature && s.option == option && s.attribute == attribute) return s;
    throw std::out_of_range("no such configuration setting");
}

std::string ReadText(CConfigStore& store, const Setting& s) {
    if (s.kind == K::Switch) return ReadSwitch(store, s) ? "true" : "false";
    return readRaw(store, s, std::string(s.defaultValue));
}

bool ReadSwitch(CConfigStore& store, const Setting& s) {
    return CConfigStore::IsSwitchOn(readRaw(store, s, switchDefault(s)));
}

double ReadNumber(CConfigStore& store, const Setting& s) { return platform::vb::Val(readRaw(store, s, std::string(s.defaultValue))); }

bool ReadBoolean(CConfigStore& store, const Setting& s) {
    std::string v = platform::vb::LCase(readRaw(store, s, std::string(s.defaultValue)));
    if (v == "true") return true;
    if (v == "false") return false;
    return s.defaultValue == "true";
}

std::string ReadAtCursor(CConfigStore& store, const Setting& s) {
    if (s.kind == K::Switch) return CConfigStore::IsSwitchOn(store.OptionAttribute(s.attribute, switchDefault(s))) ? "true" : "false";
    return store.OptionAttribute(s.attribute, s.defaultValue, {}, keepsCase(s));
}

}  // namespace scrivane::ConfigFormat
