// ConfigStore.h - CConfigStore: the one reader of the editor's XML configuration, a cursor over
// the parsed document.
//
// The store opens the document (inline XML text or a URL qualified by the path object), stands
// on a "feature" (an element found by name anywhere in the document) and walks the nodes of the
// current level one by one ("options": elements, text and comments, named as the DOM names them),
// descending and returning with a level the caller keeps (ConfigLevel). It reads attributes with
// defaults, on/off switches, text and inner markup, lists the values of all elements on a path,
// reports the parser's error text, and makes files the configuration names available locally.
//
// Name matching: element and attribute names of the document are lower-cased and compared with
// the name given; the members that take option or attribute names lower-case them first (see each
// member). Attribute values come back lower-cased unless case is kept; defaults and text come back
// unchanged. A switch is on for "true", "yes", "ok" or "1" (after lower-casing), off for anything
// else. With no document held every reading member answers its empty value ("", false, 0).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Document.h"

namespace scrivane {

class CPath;
class CHttpGetFile;

// One level of the cursor: the child nodes of one element (or the document's top level) and the
// cursor's position on it. EnterOption hands the level it leaves to the caller, LeaveOption takes
// it back, so a walk continues after the element it entered.
struct ConfigLevel {
    platform::xml::NodeList nodes;
    long position = 0;  // 0-based
};
using ConfigLevelRef = std::shared_ptr<ConfigLevel>;

// Case of the values of CfgGetValueList; every value is lower-cased whatever it says.
enum class XmlCase_ChangeCase : std::int16_t { XmlCase_KeepCase = 0, XmlCase_LCase = 1, XmlCase_UCase = 2 };

class CConfigStore {
public:
    CConfigStore() = default;
    CConfigStore(const CConfigStore&) = delete;
    CConfigStore& operator=(const CConfigStore&) = delete;

    // Obsolete; always raise -2147221504 ("Obsolete property. Use Path.Hostname instead." and the
    // same for Location).
    [[noreturn]] std::string Hostname() const;
    [[noreturn]] std::string Location() const;

    // Parses inline XML (a text beginning "<") or loads the document at the URL or path (after
    // qualifying a copy with the path object; http(s) URLs are fetched synchronously). True when it
    // parsed; on failure the document stays held, empty, for LastError.
    bool OpenConfiguration(const std::string& cfgOptions);
    // Releases the document and the cursor; always false.
    bool CloseConfiguration();
    bool DocumentHeld() const { return held_; }

    // The name of the current node's parent ("#document" at the top level).
    std::string Feature() const;
    // Selects the element of that name ("/"-separated path for one below another), searched from
    // the top through all levels, and enters it. Nothing happens when the cursor already stands in
    // a feature of that name. A name not found leaves the cursor where the search ended; callers
    // compare Feature() with the name to see whether the feature exists.
    void Feature(std::string_view name);
    std::string ParentFeature() const { return Feature(); }
    // An attribute of the feature element (the current node's parent); the name is passed on
    // unchanged (give it in lower case).
    std::string FeatureAttribute(std::string_view attribute, std::string_view defaultValue = {},
                                 bool keepCase = false) const;
    bool FeatureSwitch(std::string_view attribute, bool defaultValue = false) const;

    // Selects the named option (or keeps the current node when the name is empty) and descends
    // into its children, handing the level left to `returnLevel`. False (cursor not entered) for a
    // name beginning "#", a name not found, a node without children or whose first child is text.
    // The name is passed on unchanged.
    bool EnterOption(ConfigLevelRef& returnLevel, std::string_view subFeatureName = {});
    // The same for the first option of that element name whose attribute has that value (any
    // case).
    bool EnterOptionEx(ConfigLevelRef& returnLevel, std::string_view subFeatureName, std::string_view attribute,
                       std::string_view value);
    // The parent of the current node becomes current, and `returnLevel` (when given) the level.
    bool LeaveOption(const ConfigLevelRef& returnLevel);

    // Rewinds the level and gives the first node's name (on an empty level the parent becomes
    // current); true whenever a document is held.
    bool FirstOption(std::string& optionName);
    // Advances; false at the end of the level. Gives the current node's name in both cases.
    bool NextOption(std::string& optionName);
    // The number of nodes of the current level minus one.
    std::int16_t OptionCount() const;

    // An attribute of the named option (the cursor moves to it; when there is none it rests on
    // the level's last node and the default is answered), or of the current node. Option and
    // attribute names are lower-cased first.
    std::string OptionAttribute(std::string_view attribute, std::string_view defaultValue = {},
                                std::string_view optionName = {}, bool keepCase = false);
    bool OptionSwitch(std::string_view attribute, bool defaultValue = false, std::string_view optionName = {});
    // The first text child of the named option (or of the current node); "" without one.
    std::string OptionText(std::string_view optionName = {});
    bool CurrentOptionText(std::string& value);
    // The markup between the start and end tag of the named option (or of the current node).
    std::string OptionContent(std::string_view optionName = {});
    bool CurrentOptionContent(std::string& value);

    // The parser's error: the code (-1 for every failed load) and a readable report with the
    // reason, line and position; -1 and "The XML data is not loaded." with no document.
    std::int16_t LastError(std::string& description) const;

    // True when an enabled "command" or "cmd" element of that name (lower case) stands directly in
    // some feature element under "features". The cursor is left where it was.
    bool CommandDefined(std::string_view cmdName);
    // The lower-cased texts of every element on the path (taken below the root element unless it
    // begins "/"), then one empty element; the number of elements found (0 and an empty list when
    // none).
    std::int32_t CfgGetValueList(std::string_view nodeName, std::vector<std::string>& valueList,
                                 XmlCase_ChangeCase changeCase = XmlCase_ChangeCase::XmlCase_LCase) const;
    static bool IsOptionScript(std::string_view xmlDoc) { return !xmlDoc.empty() && xmlDoc.front() == '<'; }

    // Makes the file a source names available on the local disk and answers its local path: the
    // source is qualified in place; an "http:"/"https:" source is downloaded into the downloader's
    // folder under the plain file name of its last URL segment ("default" when that fails); an
    // "ftp:" source answers "default"; a "file:" prefix is removed; anything else is answered as
    // qualified. A file there that no download made is never written over: another name is taken.
    std::string MakeAvailableFilePath(std::string& source);
    std::string MakeAvailableFilePathEx(std::string& source, CHttpGetFile* downloader, bool secure, bool unique);

    // Internal members of the editor library.
    void Path(std::shared_ptr<CPath> path) { path_ = std::move(path); }
    const std::shared_ptr<CPath>& Path() const { return path_; }
    bool SelectOption(std::string_view name);
    bool SelectOptionEx(std::string_view name, std::string_view attribute, std::string_view value);
    bool FirstOptionNamed(std::string_view name);
    bool NextOptionNamed(std::string_view name);
    bool FindOptionEx(std::string_view name, std::string_view attribute, std::string_view value);
    bool EnterCurrentOption(ConfigLevelRef& saved, bool elementsOnly);
    // The current node itself (for readers that walk it further, such as the locale loader).
    const platform::xml::Node& CurrentNode() const { return current_; }

    static bool IsSwitchOn(std::string_view text);

private:
    bool FindOption(std::string_view name);
    platform::xml::Node FindElementDeep(const platform::xml::NodeList& list, std::string_view name) const;
    bool SelectFeaturePath(std::string_view path);
    bool MoveFirstOption() { ResetLevel(); return true; }
    bool MoveNextOption();
    void ResetLevel();
    void ResetToTop();
    bool LeaveCurrentOption(const ConfigLevelRef& saved);
    bool GetOptionValue(std::string_view optionName, std::string_view attribute, std::string& value,
                        std::string_view defaultValue, bool keepCase, bool content);
    static bool GetNodeAttribute(const platform::xml::Node& node, std::string_view name, std::string& value,
                                 std::string_view defaultValue, bool keepCase);
    bool ReadCurrentText(std::string& text) const;
    bool ReadCurrentContent(std::string& markup) const;
    bool FindCommandEnabled(std::string_view name);
    std::string MakeUniqueFileName(const std::string& path, const CHttpGetFile& downloader, bool replaceOwn) const;
    void ReleaseDocument();
    void setLevel(const platform::xml::Node& parent);

    bool held_ = false;
    platform::xml::Document doc_;
    ConfigLevelRef level_;
    platform::xml::Node current_;
    std::shared_ptr<CPath> path_;
};

// Opens the editor's configuration as the control does: the built-in configuration for a value
// that is empty, "0" or begins "default", and whenever the named one fails to open, in which case
// `errorText` receives the parser's report of the failure ("" otherwise). True when the named
// configuration itself opened.
bool OpenConfigurationOrDefault(CConfigStore& store, const std::string& value, std::string& errorText);

}  // namespace scrivane
