// ConfigStore.cpp - CConfigStore: opening, the cursor, reading values, errors, value lists.
#include "editor/foundation/ConfigStore.h"

#include "editor/foundation/InternalXML.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/Path.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/net/HttpClient.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace {

// Loads a document by location: a file path or "file:" URL directly, an http(s) URL fetched
// synchronously through the platform's HTTP client (that one URL only).
bool loadLocation(platform::xml::Document& doc, const std::string& url) {
    // For a local path or "file:" URL the access stays default-constructed; a network URL sets
    // both the root and the fetch callback.
    platform::xml::Access access;
    if (platform::xml::location::isNetwork(url)) {
        access.urlRoot = url;
        access.fetch = [](const std::string& u, std::string& error) -> std::optional<std::string> {
            platform::net::HttpClient client;
            platform::net::HttpRequest request;
            request.url = u;
            request.followRedirects = true;
            request.userAgent = "Scrivane";
            auto response = client.send(request);
            if (!response.ok()) {
                error = response.errorText;
                return std::nullopt;
            }
            // An error page must not reach the parser as if it were configuration. A 404 therefore
            // yields no body, only an error text such as "the server answered 404 Not Found".
            if (response.status < 200 || response.status > 299) {
                error = "the server answered " + std::to_string(response.status) + " " + response.statusText;
                return std::nullopt;
            }
            return response.body;
        };
    }
    return doc.load(url, {}, access);
}

}  // namespace

std::string CConfigStore::Hostname() const {
    throw platform::com::ComError(static_cast<std::int32_t>(0x80040000u), "CConfigStore",
                                  "Obsolete property. Use Path.Hostname instead.");
}

std::string CConfigStore::Location() const {
    throw platform::com::ComError(static_cast<std::int32_t>(0x80040000u), "CConfigStore",
                                  "Obsolete property. Use Path.Location instead.");
}

// A failed parse and an exception both end in the same false. held_ stays true in either case, so
// LastError reports from the document's parse error and not that nothing is loaded.
bool CConfigStore::OpenConfiguration(const std::string& cfgOptions) {
    if (!held_) {
        doc_ = platform::xml::Document();
        held_ = true;
    }
    try {
        bool ok = false;
        // The test looks at the first character alone, so inline XML with a blank before its "<"
        // is taken as a location.
        if (IsOptionScript(cfgOptions)) {
            ok = doc_.loadXml(cfgOptions);
        } else {
            std::string url = cfgOptions;  // the caller's text stays as it was
            if (path_) path_->QualifyPath(url);
            ok = loadLocation(doc_, url);
        }
        if (ok) {
            // The cursor must be set anew after each load, since level_ and current_ may still
            // refer to nodes of the content read before.
            ResetToTop();
            return true;
        }
    } catch (...) {
        platform::com::passOver("the configuration is not loaded and its defaults serve");
    }
    // Without this the cursor could go on answering from a configuration opened earlier, although
    // the new one failed.
    level_.reset();
    current_ = platform::xml::Node();
    return false;
}

bool CConfigStore::CloseConfiguration() {
    ReleaseDocument();
    return false;
}

// The path object is kept, so a later OpenConfiguration still qualifies its location with it.
void CConfigStore::ReleaseDocument() {
    held_ = false;
    doc_ = platform::xml::Document();
    level_.reset();
    current_ = platform::xml::Node();
}

// --- the cursor ---------------------------------------------------------------------------

void CConfigStore::setLevel(const platform::xml::Node& parent) {
    level_ = std::make_shared<ConfigLevel>();
    level_->nodes = parent.childNodes();
    level_->position = 0;
}

void CConfigStore::ResetLevel() {
    if (!level_) return;
    level_->position = 0;
    if (level_->nodes.length() > 0)
        current_ = level_->nodes.item(0);
    else if (current_ && current_.parentNode())
        current_ = current_.parentNode();
}

void CConfigStore::ResetToTop() {
    setLevel(doc_);
    // Set before ResetLevel for the sake of an empty document: with no first node to move to,
    // ResetLevel works from current_, which must not be a node from some earlier position.
    current_ = doc_;
    ResetLevel();
}

bool CConfigStore::MoveNextOption() {
    // At the end neither the position nor the current node changes. With three nodes, position 1
    // moves on to 2, and at 2 the test 2 + 1 >= 3 stops the walk.
    if (!level_ || level_->position + 1 >= level_->nodes.length()) return false;
    ++level_->position;
    current_ = level_->nodes.item(level_->position);
    return true;
}

// Starts again from the first node, so options can be asked for in any order. The name must come
// in lower case, since only the document's side is lowered here. Position and current node move
// together, and a failed search leaves both on the last node.
bool CConfigStore::FindOption(std::string_view name) {
    ResetLevel();
    if (!level_) return false;
    const long n = level_->nodes.length();
    for (long i = 0; i < n; ++i) {
        level_->position = i;
        current_ = level_->nodes.item(i);
        if (platform::vb::LCase(current_.nodeName()) == name) return true;
    }
    return false;
}

platform::xml::Node CConfigStore::FindElementDeep(const platform::xml::NodeList& list, std::string_view name) const {
    // Every sibling is looked at before the search descends, branch by branch.
    const long n = list.length();
    for (long i = 0; i < n; ++i) {
        platform::xml::Node node = list.item(i);
        if (platform::vb::LCase(node.nodeName()) == name) return node;
    }
    // Each branch is searched to its full depth before the next one, so a match deep in the first
    // branch wins over a shallower one in the second: with siblings a and b, a/x/table is found
    // before b/table.
    for (long i = 0; i < n; ++i) {
        platform::xml::Node node = list.item(i);
        if (!node.hasChildNodes()) continue;
        if (platform::xml::Node found = FindElementDeep(node.childNodes(), name)) return found;
    }
    return platform::xml::Node();
}

// Each part of the path is searched at any depth below the match before it, not just among its
// direct children. For "features/table" the slash is at 8, so the first part is "features"; the
// search then starts at 9 and takes "table" from below that element. If a later part is missing,
// the cursor stays on the last part found.
bool CConfigStore::SelectFeaturePath(std::string_view path) {
    ResetToTop();
    platform::xml::Node found;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        found = FindElementDeep(level_->nodes, part);
        if (!found) return false;
        current_ = found;
        setLevel(found);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // The level left is not needed, as a feature is changed by searching from the top again.
    // Entering puts current_ on the first child, which is what makes Feature() answer this
    // element's name. An element without children, or beginning with text, stays current itself,
    // and Feature() then names its parent.
    ConfigLevelRef saved;
    return EnterCurrentOption(saved, true);
}

// The selected feature is not stored anywhere; it follows from where the cursor stands, so
// entering an option changes the answer to that option's name.
std::string CConfigStore::Feature() const {
    if (!held_ || !current_) return "";
    platform::xml::Node parent = current_.parentNode();
    return parent ? parent.nodeName() : "";
}

void CConfigStore::Feature(std::string_view name) {
    if (!held_) return;
    try {
        std::string lname = platform::vb::LCase(name);
        // When the feature is already selected the cursor is not rewound, so a caller that wants
        // its first option must ask for it. A path such as "clean/remove" never equals a single
        // element name and is searched afresh every time.
        if (platform::vb::LCase(Feature()) == lname) return;
        SelectFeaturePath(lname);
    } catch (...) {
        platform::com::passOver("the configuration keeps the feature it had selected");
    }
}

// Makes the current node's children the level and its first child the current node. `saved` is
// written only once the node is known to have children, so an early false leaves the caller's
// reference as it was.
bool CConfigStore::EnterCurrentOption(ConfigLevelRef& saved, bool elementsOnly) {
    if (!held_ || !current_ || !current_.hasChildNodes()) return false;
    saved = level_;
    setLevel(current_);
    ResetLevel();
    // An option whose first child is text holds a value, not sub-options. The step down is undone,
    // which puts the cursor back on the option itself with its old level and position. Item 0
    // exists here because the node has children.
    if (elementsOnly && level_->nodes.item(0).type() == platform::xml::NodeType::Text) {
        LeaveCurrentOption(saved);
        return false;
    }
    return true;
}

// Fails without changing anything when there is no parent. With a null level only current_ moves
// up, and level_ goes on listing the nodes just left.
bool CConfigStore::LeaveCurrentOption(const ConfigLevelRef& saved) {
    if (!current_) return false;
    platform::xml::Node parent = current_.parentNode();
    if (!parent) return false;
    current_ = parent;
    if (saved) level_ = saved;
    return true;
}

bool CConfigStore::EnterOption(ConfigLevelRef& returnLevel, std::string_view subFeatureName) {
    if (!held_) return false;
    // The DOM names text and comment nodes "#text" and "#comment", and FindOption compares node
    // names of every kind, so such a name would otherwise match a node that is no option.
    if (!subFeatureName.empty() && subFeatureName.front() == '#') return false;
    if (!subFeatureName.empty() && !FindOption(subFeatureName)) return false;
    return EnterCurrentOption(returnLevel, true);
}

bool CConfigStore::EnterOptionEx(ConfigLevelRef& returnLevel, std::string_view subFeatureName,
                                 std::string_view attribute, std::string_view value) {
    if (!held_) return false;
    if (!subFeatureName.empty() && subFeatureName.front() == '#') return false;
    // An empty name does not stand for the current node here as it does in EnterOption: it is
    // compared like any other, and no element has an empty name. The attribute name is lowered
    // because GetNodeAttribute lowers only the document's side.
    if (!FindOptionEx(subFeatureName, platform::vb::LCase(attribute), platform::vb::LCase(value))) return false;
    return EnterCurrentOption(returnLevel, true);
}

bool CConfigStore::LeaveOption(const ConfigLevelRef& returnLevel) {
    if (!held_) return false;
    return LeaveCurrentOption(returnLevel);
}

bool CConfigStore::FirstOption(std::string& optionName) {
    optionName.clear();
    if (!held_) return false;
    MoveFirstOption();
    if (current_) optionName = current_.nodeName();
    return true;
}

bool CConfigStore::NextOption(std::string& optionName) {
    optionName.clear();
    if (!held_) return false;
    // Loops should test the returned flag: at the end of the level the name given is that of the
    // last node once more, so the name alone does not show that the walk is over.
    bool moved = MoveNextOption();
    if (current_) optionName = current_.nodeName();
    return moved;
}

std::int16_t CConfigStore::OptionCount() const {
    if (!held_ || !level_) return 0;
    // This is the last 0-based position on the level, text and comment nodes included: five nodes
    // give 4, one gives 0 and an empty level gives -1.
    return static_cast<std::int16_t>(level_->nodes.length() - 1);
}

bool CConfigStore::SelectOption(std::string_view name) {
    if (!held_ || name.empty() || name.front() == '#') return false;
    return FindOption(name);
}

bool CConfigStore::SelectOptionEx(std::string_view name, std::string_view attribute, std::string_view value) {
    if (!held_ || name.empty() || name.front() == '#') return false;
    return FindOptionEx(name, platform::vb::LCase(attribute), platform::vb::LCase(value));
}

// `name` and `attribute` are compared as given and must be in lower case; the value may be in any
// case. The first match in document order wins.
bool CConfigStore::FindOptionEx(std::string_view name, std::string_view attribute, std::string_view value) {
    ResetLevel();
    if (!level_) return false;
    const std::string lvalue = platform::vb::LCase(value);
    const long n = level_->nodes.length();
    for (long i = 0; i < n; ++i) {
        level_->position = i;
        current_ = level_->nodes.item(i);
        if (current_.type() != platform::xml::NodeType::Element || platform::vb::LCase(current_.nodeName()) != name) continue;
        std::string v;
        // The result is not looked at: an element without the attribute gives "", so a search for
        // an empty value also matches elements that lack the attribute.
        GetNodeAttribute(current_, attribute, v, "", false);
        if (v == lvalue) return true;
    }
    return false;
}

// Unlike FindOption, this compares the name exactly as the document writes it, so "button" does
// not match an element written "Button". When nothing matches, the cursor is left on the last
// node.
bool CConfigStore::FirstOptionNamed(std::string_view name) {
    if (!held_) return false;
    MoveFirstOption();
    while (current_.nodeName() != name)
        if (!MoveNextOption()) return false;
    return true;
}

bool CConfigStore::NextOptionNamed(std::string_view name) {
    if (!held_) return false;
    // Moves before it compares, so the match the cursor already stands on is not returned again.
    // This makes it the step to repeat after FirstOptionNamed.
    do {
        if (!MoveNextOption()) return false;
    } while (current_.nodeName() != name);
    return true;
}

// --- values -------------------------------------------------------------------------------

bool CConfigStore::IsSwitchOn(std::string_view text) {
    return text == "true" || text == "yes" || text == "ok" || text == "1";
}

bool CConfigStore::GetNodeAttribute(const platform::xml::Node& node, std::string_view name, std::string& value,
                                    std::string_view defaultValue, bool keepCase) {
    // The default is put in first and stays unless something replaces it. An attribute that is
    // present but empty does replace it: enabled="" reads as "" and so as off, even with the
    // default "true". The default itself is not lower-cased.
    value = std::string(defaultValue);
    if (node.type() == platform::xml::NodeType::Element) {
        for (const auto& a : node.toElement().attributes()) {
            if (platform::vb::LCase(a.name()) != name) continue;
            value = keepCase ? a.value() : platform::vb::LCase(a.value());
            return true;
        }
        return false;
    }
    // A text node has no attributes, so its text becomes the value; the answer is still false
    // because no attribute was found.
    if (node.type() == platform::xml::NodeType::Text) value = node.nodeValue();
    return false;
}

// Leaves `text` untouched when there is no text child, which lets GetOptionValue put its default
// there beforehand.
bool CConfigStore::ReadCurrentText(std::string& text) const {
    if (!current_ || !current_.hasChildNodes()) return false;
    // Only the first text node counts, even when text stands between child elements.
    for (const platform::xml::Node& child : current_.childNodes()) {
        if (child.type() == platform::xml::NodeType::Text) {
            text = child.nodeValue();
            return true;
        }
    }
    return false;
}

// Cuts the inner markup out of the node's serialized XML by finding its start tag and the matching
// end tag. Positions are 1-based, and 0 stands for not found.
bool CConfigStore::ReadCurrentContent(std::string& markup) const {
    if (!current_) return false;
    const std::string xml = current_.xml();
    markup = xml;
    const Chars t = text::toChars(xml);
    long p = htmlscan::SkipWhiteSpace(t, 1);
    if (p >= 1 && p <= text::len(t)) {
        long tagEnd = htmlscan::FindTagEnd(p, t);
        Chars name = htmlscan::GetTagToken(p, t);
        long endTag = name.empty() ? 0 : htmlscan::FindMatchingEndTag(p, t, name);
        if (tagEnd > 0 && endTag > 0) {
            // For "<a>hi</a>" the start tag ends at 3 and the end tag begins at 6, so 6 - 3 - 1 =
            // 2 characters are taken from position 4, giving "hi".
            markup = text::toUtf8(text::mid(t, tagEnd + 1, endTag - tagEnd - 1));
            return true;
        }
    }
    // Without a pair of tags the first text child takes the place of the markup. If there is none
    // either, `markup` keeps the node's whole XML and the answer is false.
    return ReadCurrentText(markup);
}

bool CConfigStore::GetOptionValue(std::string_view optionName, std::string_view attribute, std::string& value,
                                  std::string_view defaultValue, bool keepCase, bool content) {
    // A name that is not found must end here: FindOption has left the cursor on the level's last
    // node, and reading on would answer with that node's value.
    if (!optionName.empty() && !FindOption(optionName)) {
        value = std::string(defaultValue);
        return false;
    }
    // A given attribute takes precedence, and `content` then has no effect; `keepCase` in turn
    // matters only for attributes.
    if (!attribute.empty()) return GetNodeAttribute(current_, attribute, value, defaultValue, keepCase);
    value = std::string(defaultValue);
    return content ? ReadCurrentContent(value) : ReadCurrentText(value);
}

std::string CConfigStore::FeatureAttribute(std::string_view attribute, std::string_view defaultValue,
                                           bool keepCase) const {
    if (!held_ || !current_) return "";
    try {
        platform::xml::Node parent = current_.parentNode();
        // With no feature element to read from the answer is "", not the default. A root element's
        // parent is the document, which carries no attributes, so there the default is given.
        if (!parent) return "";
        std::string value;
        GetNodeAttribute(parent, attribute, value, defaultValue, keepCase);
        return value;
    } catch (...) {
        return "";
    }
}

bool CConfigStore::FeatureSwitch(std::string_view attribute, bool defaultValue) const {
    if (!held_) return false;
    // The default travels as text, "true" or "", so that it passes through the same test as a
    // written value.
    return IsSwitchOn(FeatureAttribute(attribute, defaultValue ? "true" : "", false));
}

std::string CConfigStore::OptionAttribute(std::string_view attribute, std::string_view defaultValue,
                                          std::string_view optionName, bool keepCase) {
    if (!held_) return "";
    std::string value;
    try {
        GetOptionValue(platform::vb::LCase(optionName), platform::vb::LCase(attribute), value, defaultValue, keepCase, false);
    } catch (...) {
        platform::com::passOver("the option attribute takes its default");
    }
    return value;
}

bool CConfigStore::OptionSwitch(std::string_view attribute, bool defaultValue, std::string_view optionName) {
    // With no document the switch is off even when the caller's default is on; the default serves
    // only while a document is held.
    if (!held_) return false;
    std::string value;
    try {
        GetOptionValue(platform::vb::LCase(optionName), platform::vb::LCase(attribute), value, defaultValue ? "true" : "", false, false);
    } catch (...) {
        platform::com::passOver("the option switch takes its default");
    }
    return IsSwitchOn(value);
}

std::string CConfigStore::OptionText(std::string_view optionName) {
    if (!held_) return "";
    std::string value;
    try {
        // The empty attribute name selects the option's text in GetOptionValue. The text keeps its
        // case although the flag is false, since no lowering is done on that path.
        GetOptionValue(platform::vb::LCase(optionName), "", value, "", false, false);
    } catch (...) {
        platform::com::passOver("the option text is taken as empty");
    }
    return value;
}

bool CConfigStore::CurrentOptionText(std::string& value) {
    if (!held_) return false;
    return ReadCurrentText(value);
}

std::string CConfigStore::OptionContent(std::string_view optionName) {
    if (!held_) return "";
    std::string value;
    try {
        // The last argument asks for inner markup in place of the first text child.
        GetOptionValue(platform::vb::LCase(optionName), "", value, "", false, true);
    } catch (...) {
        platform::com::passOver("the option content is taken as empty");
    }
    return value;
}

bool CConfigStore::CurrentOptionContent(std::string& value) {
    if (!held_) return false;
    return ReadCurrentContent(value);
}

// --- errors, commands, value lists --------------------------------------------------------

std::int16_t CConfigStore::LastError(std::string& description) const {
    if (!held_) {
        description = "The XML data is not loaded.";
        return -1;
    }
    description = "The XML parser for the XML data is not available.  Please re-install.";
    std::int16_t result = -1;
    const platform::xml::ParseError& e = doc_.parseError();
    // A code that does not fit 16 bits stays -1. Plain narrowing could turn a failure into
    // success: 65536 would become 0 and be reported as "None".
    if (e.code >= -32768 && e.code <= 32767) result = static_cast<std::int16_t>(e.code);
    if (result == 0) {
        description = "None";
        return 0;
    }
    description = "The XML data failed to load due to the following error.\r\n\r\nError #: " + std::to_string(result) +
                  ": " + e.reason + "\r\nLine #: " + std::to_string(e.line) + "    Position: " +
                  std::to_string(e.linepos) + "\r\nPosition in document: " + std::to_string(e.filepos) +
                  "\r\nSource Text: " + e.srcText + "\r\nDocument URL: " + e.url;
    return result;
}

// Needs a level to be set, and reads it without moving the cursor. The first command of that name
// decides for this level, so a later duplicate is not looked at. Its name is lowered when read, so
// `name` must be in lower case.
bool CConfigStore::FindCommandEnabled(std::string_view name) {
    for (const platform::xml::Node& node : level_->nodes) {
        const std::string n = node.nodeName();
        if (n != "command" && n != "cmd") continue;
        std::string v;
        GetNodeAttribute(node, "name", v, "", false);
        if (v != name) continue;
        // A command that does not mention `enabled` counts as enabled.
        GetNodeAttribute(node, "enabled", v, "true", false);
        return IsSwitchOn(v);
    }
    return false;
}

bool CConfigStore::CommandDefined(std::string_view cmdName) {
    if (!held_) return false;
    const ConfigLevelRef savedLevel = level_;
    // The position is saved separately because level_ is a shared pointer: copying the reference
    // does not copy the position inside.
    const long savedPosition = level_ ? level_->position : 0;
    const platform::xml::Node savedCurrent = current_;
    bool found = false;
    try {
        Feature("features");
        // Selecting a feature returns no result, so the name is compared to learn whether
        // "features" was found and entered.
        if (platform::vb::LCase(Feature()) == "features" && level_) {
            // Each feature element in turn. (Entering them by name would find the first of two
            // elements of one name again and again and never end.)
            const platform::xml::NodeList features = level_->nodes;
            for (const platform::xml::Node& feature : features) {
                const std::string name = feature.nodeName();
                // Only elements whose written name is lower case are features (a name is matched
                // lower-cased on the document side).
                if (name.empty() || name.front() == '#' || platform::vb::LCase(name) != name) continue;
                // The same condition under which EnterCurrentOption refuses to enter an element;
                // the two should stay in step.
                if (!feature.hasChildNodes() || feature.firstChild().type() == platform::xml::NodeType::Text) continue;
                // A level of its own for each feature, so that the saved one is not altered. Only
                // level_ is switched, as FindCommandEnabled does not use current_. A disabled
                // command in one feature does not end the search; another feature may still enable
                // it.
                auto inner = std::make_shared<ConfigLevel>();
                inner->nodes = feature.childNodes();
                level_ = inner;
                if (FindCommandEnabled(cmdName)) {
                    found = true;
                    break;
                }
            }
        }
    } catch (...) {
        platform::com::passOver("the command is taken as not enabled by the configuration");
    }
    // Stands after the try block so that the cursor is also put back when the search ended in an
    // exception.
    level_ = savedLevel;
    if (level_) level_->position = savedPosition;
    current_ = savedCurrent;
    return found;
}

std::int32_t CConfigStore::CfgGetValueList(std::string_view nodeName, std::vector<std::string>& valueList,
                                           XmlCase_ChangeCase) const {
    valueList.clear();
    if (!held_) return 0;
    try {
        std::string xpath = (!nodeName.empty() && nodeName.front() == '/') ? std::string(nodeName)
                                                                           : "*/" + std::string(nodeName);
        platform::xml::NodeList nodes = doc_.selectNodes(xpath);
        const long n = nodes.length();
        if (n == 0) return 0;
        // Two matches give a list of three, the last one empty, and a result of 2; callers should
        // count by the result and not by the size of the list.
        valueList.assign(static_cast<std::size_t>(n) + 1, std::string());
        for (long i = 0; i < n; ++i) valueList[static_cast<std::size_t>(i)] = platform::vb::LCase(nodes.item(i).text());
        return static_cast<std::int32_t>(n);
    } catch (...) {
        valueList.clear();
        return 0;
    }
}

bool OpenConfigurationOrDefault(CConfigStore& store, const std::string& value, std::string& errorText) {
    errorText.clear();
    // The prefix test is case-sensitive and looks no further than the word: "default.xml" selects
    // the built-in configuration, while "Default" is opened as a location.
    const bool builtIn = value.empty() || value == "0" || value.rfind("default", 0) == 0;
    if (!builtIn) {
        if (store.OpenConfiguration(value)) return true;
        // The report has to be fetched before closing, since closing releases the document and
        // LastError would then only say that no data is loaded.
        store.LastError(errorText);
        store.CloseConfiguration();
    }
    store.OpenConfiguration(InternalXML::InternalConfig());
    // False means that the built-in configuration was chosen, which is no error in itself; a
    // non-empty `errorText` is what tells a failed open from a deliberate default.
    return false;
}

}  // namespace scrivane
