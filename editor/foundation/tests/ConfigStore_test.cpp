// ConfigStore_test.cpp - the configuration store over the built-in configuration and fixtures:
// defaults, switches, the cursor, errors and the fall-back, value lists, local copies of files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "LoopbackServer.h"
#include "editor/foundation/ConfigFormat.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/HttpGetFile.h"
#include "editor/foundation/InternalXML.h"
#include "editor/foundation/Path.h"
#include "platform/com/ComError.h"

using namespace scrivane;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so the bytes are compared exactly as stored. A file that cannot be opened
// gives an empty string, which makes the comparison fail instead of throwing.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store over the fixture configuration, opened by a name relative to the page location.
struct Fixture {
    std::shared_ptr<CPath> path = std::make_shared<CPath>();
    CConfigStore store;
    Fixture() {
        path->Location(std::string(VORPIX_TEST_DATA) + "/");
        // The path has to be set before the configuration is opened, because the relative name on
        // the next line is resolved against its location.
        store.Path(path);
        // EXPECT and not ASSERT: the ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(store.OpenConfiguration("config.xml"));
    }
};

}  // namespace

TEST(ConfigStore, BuiltInConfigurationAnswersTheFormatDefaults) {
    const std::string& cfg = InternalXML::InternalConfig();
    EXPECT_NE(cfg.find("<!--INTERNALCFG-->\r\n"), std::string::npos);  // CR LF line ends
    CConfigStore store;
    ASSERT_TRUE(store.OpenConfiguration(cfg));
    std::string why;
    EXPECT_EQ(store.LastError(why), 0);
    EXPECT_EQ(why, "None");

    // What the built-in configuration sets itself; everything else must answer its default.
    const std::map<std::string, std::string> own = {
        {"config//product", "scrivane"},       {"config//version", "2"},
        {"config//revision", "1"},             {"interface//name", "internalmenus"},
        {"interface//allowcustomize", "false"}, {"customtag/tagdefinitions/name", "custtags"},
        {"customtag/tagdefinitions/tagdefault/type", "vertical"},
        {"customtag/tagdefinitions/tagdefault/style",
         "font-family:arial; font-weight:bold; background-color:#cccccc; border:solid blue 1pt; margin:2px; width:95%;"},
        {"customtag/tagdefinitions/tagdefault/dstyle", "font-family:arial; font-weight:normal; background-color:white; padding:4px"},
        {"customtag/tagdefinitions/tagdefault/astyle", "font-size:normal;font-weight:normal"},
        {"customtag/docxml/loadsch/xsd/status", "active"},
    };
    int checked = 0;
    for (const auto& s : ConfigFormat::AllSettings()) {
        if (s.feature.empty()) continue;
        // A setting of the feature itself has an empty option, which leaves two slashes in the
        // key: feature "config" with attribute "product" gives "config//product". The keys of the
        // map above must be written the same way.
        std::string key = std::string(s.feature) + "/" + std::string(s.option) + "/" + std::string(s.attribute);
        std::string expected = s.kind == ConfigFormat::Kind::Switch ? std::string(s.defaultValue) : std::string(s.defaultValue);
        if (auto it = own.find(key); it != own.end()) expected = it->second;
        EXPECT_EQ(ConfigFormat::ReadText(store, s), expected) << key;
        ++checked;
    }
    // Guards the loop itself: with an empty or badly filtered settings table it would compare
    // nothing and still pass.
    EXPECT_GT(checked, 100);
    EXPECT_EQ(ConfigFormat::ReadNumber(store, ConfigFormat::Find("standard", "", "maxloadsec")), 20);
    EXPECT_TRUE(ConfigFormat::ReadBoolean(store, ConfigFormat::Find("customtag", "tagpropdlg", "listall")));

    // The one toolbar button and the commands the built-in configuration defines.
    std::vector<std::string> buttons;
    EXPECT_EQ(store.CfgGetValueList("interface/menu/button/@command", buttons), 1);
    EXPECT_EQ(buttons[0], "cmdclientinstall");
    EXPECT_TRUE(store.CommandDefined("cmdclientinstall"));  // two "table" elements: the walk still ends
    EXPECT_TRUE(store.CommandDefined("cmdcustapplytag"));
    EXPECT_FALSE(store.CommandDefined("cmdbold"));
}

TEST(ConfigStore, BrokenConfigurationGivesTheParserReportAndTheFallBack) {
    CConfigStore store;
    EXPECT_FALSE(store.OpenConfiguration("<config><features>"));
    std::string why;
    EXPECT_EQ(store.LastError(why), -1);
    const std::string head = "The XML data failed to load due to the following error.\r\n\r\nError #: -1: ";
    EXPECT_EQ(why.substr(0, head.size()), head) << why;
    EXPECT_NE(why.find("\r\nLine #: 1    Position: "), std::string::npos) << why;
    EXPECT_NE(why.find("\r\nPosition in document: "), std::string::npos) << why;
    EXPECT_NE(why.find("\r\nSource Text: "), std::string::npos) << why;
    EXPECT_NE(why.find("\r\nDocument URL: "), std::string::npos) << why;
    // A failed open leaves no current feature, so the name is empty and not that of some earlier
    // position.
    EXPECT_EQ(store.Feature(), "");

    std::string error;
    // False means that the requested configuration was not used, not that the store is empty: the
    // reads below find the built-in configuration, while error holds the parser's report on the
    // broken text.
    EXPECT_FALSE(OpenConfigurationOrDefault(store, "<config><unclosed>", error));
    EXPECT_EQ(error.substr(0, head.size()), head);
    store.Feature("interface");
    EXPECT_EQ(store.FeatureAttribute("name"), "internalmenus");

    Fixture f;
    EXPECT_FALSE(OpenConfigurationOrDefault(f.store, "missing.xml", error));
    EXPECT_NE(error.find("missing.xml"), std::string::npos) << error;
    // Asking for "default" also answers false, but with an empty error. A caller must therefore
    // look at error to tell a wanted default from a failure. The text left by the call before
    // shows that error is really cleared.
    EXPECT_FALSE(OpenConfigurationOrDefault(f.store, "default", error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(OpenConfigurationOrDefault(f.store, "config.xml", error));

    // The store still holds the built-in configuration from the fall-back above, so this closes a
    // loaded document and the checks below see the state after it.
    EXPECT_FALSE(store.CloseConfiguration());
    EXPECT_EQ(store.Feature(), "");
    EXPECT_EQ(store.LastError(why), -1);
    EXPECT_EQ(why, "The XML data is not loaded.");
    EXPECT_EQ(store.OptionAttribute("name", "fallback"), "");  // no document: empty, not the default
    EXPECT_THROW(store.Hostname(), platform::com::ComError);
}

TEST(ConfigStore, SwitchWords) {
    // Only true, yes, ok and 1 switch on, in upper or lower case; every other word tried here is
    // off, "on" and "2" among them.
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"true", true}, {"yes", true}, {"ok", true}, {"1", true}, {"YES", true}, {"True", true},
                 {"on", false},  {"no", false}, {"0", false}, {"", false}, {"false", false}, {"2", false}};
    for (const auto& c : cases) {
        CConfigStore store;
        ASSERT_TRUE(store.OpenConfiguration(std::string("<config><features><mediafiles enabled=\"") + c.value +
                                            "\"/></features></config>"));
        store.Feature("features");
        // The default passed is true, so each false in the table comes from the attribute's value.
        // Even enabled="" counts as present and is off; the default is used only when the
        // attribute is absent, as the fixture checks below show.
        EXPECT_EQ(store.OptionSwitch("enabled", true, "mediafiles"), c.on) << c.value;
    }
    Fixture f;
    f.store.Feature("features");
    EXPECT_TRUE(f.store.OptionSwitch("enabled", true, "mediafiles"));  // absent: the default
    EXPECT_FALSE(f.store.OptionSwitch("enabled", false, "mediafiles"));
    f.store.Feature("interface");
    EXPECT_TRUE(f.store.FeatureSwitch("context"));
    // True is passed as the default so that false can only come from the configuration.
    EXPECT_FALSE(f.store.FeatureSwitch("allowcustomize", true));
    f.store.Feature("standard");
    EXPECT_FALSE(f.store.FeatureSwitch("shiftenter", true));  // "on" is off
}

TEST(ConfigStore, AttributesTextAndCase) {
    Fixture f;
    auto& s = f.store;
    s.Feature("mediafiles");
    // The last argument keeps the case of the value: with true "Post" comes back as written, with
    // false it is lower-cased.
    EXPECT_EQ(s.OptionAttribute("type", "FTP", "transport", true), "Post");
    EXPECT_EQ(s.OptionAttribute("type", "FTP", "transport", false), "post");
    EXPECT_EQ(s.OptionAttribute("xfer", "FTP", "transport", false), "FTP");  // a default comes back unchanged
    EXPECT_EQ(s.OptionText("MaxSizeK"), "512");

    s.Feature("standard");
    EXPECT_EQ(s.Feature(), "standard");
    EXPECT_EQ(s.FeatureAttribute("publish"), "xhtml");
    EXPECT_EQ(s.FeatureAttribute("publish", "", true), "XHTML");
    EXPECT_EQ(s.OptionAttribute("href", "", "style", true), "Styles/Site.CSS");
    EXPECT_EQ(s.OptionAttribute("equivclass", "strict", "style"), "loose");  // written equivClass
    EXPECT_EQ(s.OptionAttribute("lang", "", "Caption"), "en");  // the member lower-cases the name
    ConfigLevelRef saved;
    EXPECT_FALSE(s.EnterOption(saved, "Caption"));  // passed on unchanged: never matches

    std::string name;
    EXPECT_EQ(s.OptionText("helpfile"), "Help/Index.htm");
    ASSERT_TRUE(s.NextOption(name));  // the cursor moved to helpfile
    EXPECT_EQ(name, "style");

    // A node whose first child is text cannot be entered; the cursor stays on it.
    EXPECT_FALSE(s.EnterOption(saved, "caption"));
    // After helpfile and style the walk reaches Caption and then empty, so getting "empty" here
    // proves that the refused EnterOption left the cursor on Caption.
    EXPECT_TRUE(s.NextOption(name));
    EXPECT_EQ(name, "empty");
    EXPECT_FALSE(s.EnterOption(saved, "#comment"));

    EXPECT_EQ(s.OptionContent("caption"), "Text <b>bold</b> tail");
    std::string content;
    // CurrentOptionContent takes no name and reads the element at the cursor, so the option has to
    // be selected first.
    s.SelectOption("empty");
    // For an element without content the call answers false yet still fills the string, with the
    // element's own markup. The result must be tested before the text is used as content.
    EXPECT_FALSE(s.CurrentOptionContent(content));
    EXPECT_EQ(content, "<empty/>");
    EXPECT_EQ(s.OptionText("caption"), "Text ");  // only the first text node
    EXPECT_EQ(s.OptionAttribute("name", "none", "nosuchoption"), "none");
}

TEST(ConfigStore, WalkingLevelsAndFeaturePaths) {
    Fixture f;
    auto& s = f.store;
    s.Feature("standard");
    std::string name;
    std::vector<std::string> names;
    // The walk visits the direct children in document order, gives names as they are written,
    // repeats equal names and reports a comment node as "#comment".
    for (bool more = s.FirstOption(name); more; more = s.NextOption(name)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"helpfile", "style", "Caption", "empty", "#comment", "command", "command", "cmd"}));

    // Entering and leaving: the walk goes on after the element it entered.
    s.FirstOption(name);
    s.NextOption(name);  // style
    ConfigLevelRef saved;
    // The level left behind is kept in saved, and LeaveOption needs the same object to put the
    // cursor back on style; that is why the next option is then Caption and not helpfile again.
    ASSERT_TRUE(s.EnterOption(saved));
    EXPECT_EQ(s.Feature(), "style");
    s.FirstOption(name);
    EXPECT_EQ(name, "styleblock");
    // With no option named, the switch is read from the element at the cursor, here styleblock.
    EXPECT_TRUE(s.OptionSwitch("enabled"));
    EXPECT_TRUE(s.LeaveOption(saved));
    EXPECT_TRUE(s.NextOption(name));
    EXPECT_EQ(name, "Caption");

    // An empty feature element: FirstOption answers its parent.
    s.Feature("spellcheck");
    EXPECT_EQ(s.Feature(), "features");
    EXPECT_TRUE(s.FirstOption(name));
    EXPECT_EQ(name, "features");

    s.Feature("remove");
    EXPECT_EQ(s.OptionCount(), 2);

    // An unknown feature raises no error: the cursor goes to the document node, and a walk from
    // there lists the top-level nodes.
    s.Feature("nosuchfeature");
    EXPECT_EQ(s.Feature(), "#document");
    EXPECT_TRUE(s.FirstOption(name));
    EXPECT_EQ(name, "xml");  // the declaration, then the comment and the root

    CConfigStore p;
    ASSERT_TRUE(p.OpenConfiguration(
        "<config><other><standard where='other'><x/></standard></other>"
        "<features><standard where='features'><y/></standard></features></config>"));
    // A bare name takes the first element so called in document order, even outside features; the
    // path "features/standard" used next picks the other one.
    p.Feature("standard");
    EXPECT_EQ(p.FeatureAttribute("where"), "other");
    p.Feature("features/standard");
    EXPECT_EQ(p.FeatureAttribute("where"), "features");
    p.Feature("/");
    EXPECT_EQ(p.Feature(), "#document");

    s.Feature("standard");
    EXPECT_TRUE(s.FirstOptionNamed("command"));
    EXPECT_EQ(s.OptionAttribute("name"), "cmdbold");
    // The named walk skips siblings with other names. The fixture has two command elements under
    // standard, so the second step still succeeds and the third call answers false.
    EXPECT_TRUE(s.NextOptionNamed("command"));
    EXPECT_EQ(s.OptionAttribute("name"), "cmdoff");
    EXPECT_FALSE(s.NextOptionNamed("command"));
    // The attribute's name and value are matched without regard to case, so "NAME" and "CMDOFF"
    // find the element whose name is cmdoff. The cursor then stands on it, as the next read shows.
    EXPECT_TRUE(s.SelectOptionEx("command", "NAME", "CMDOFF"));
    EXPECT_EQ(s.OptionAttribute("enabled"), "no");
}

TEST(ConfigStore, CommandsAndValueLists) {
    Fixture f;
    auto& s = f.store;
    s.Feature("mediafiles");
    // The cursor is placed on transport before the lookups, so that the two checks after them can
    // show that CommandDefined puts back both the feature and the option.
    s.SelectOption("transport");
    EXPECT_TRUE(s.CommandDefined("cmdbold"));
    // Unlike SelectOptionEx, this lookup compares the command's name with its case.
    EXPECT_FALSE(s.CommandDefined("CMDBOLD"));
    EXPECT_FALSE(s.CommandDefined("cmdoff"));  // its only definition is switched off
    EXPECT_TRUE(s.CommandDefined("cmdboth"));  // off in standard, on in table
    EXPECT_TRUE(s.CommandDefined("cmdtable"));
    EXPECT_EQ(s.Feature(), "mediafiles");  // the cursor is where it was
    EXPECT_EQ(s.OptionAttribute("type", "", "", true), "Post");

    // The vector starts with an old entry to show that the call replaces the contents instead of
    // appending to them.
    std::vector<std::string> values{"stale"};
    // The result is 2 although the vector gets three entries: the empty string at the end is not
    // counted. Use the result, not size(), as the number of values.
    EXPECT_EQ(s.CfgGetValueList("features/clean/remove/endtag", values), 2);
    EXPECT_EQ(values, (std::vector<std::string>{"font", "span", ""}));
    EXPECT_EQ(s.CfgGetValueList("features/clean/remove/attribute", values), 0);
    EXPECT_TRUE(values.empty());
    // A path from the root, starting with /config, is accepted as well as one relative to it.
    EXPECT_EQ(s.CfgGetValueList("/config/features/clean/remove/tagonly", values), 1);
    EXPECT_EQ(values[0], "o:p");
    // A malformed expression answers 0 like a path without matches; it does not throw.
    EXPECT_EQ(s.CfgGetValueList("[not xpath", values), 0);
}

namespace {
// Gives each test its own scratch folder as TEMP, a local HTTP server with two routes, and a store
// whose path has a fixed location and host folder.
class LocalFiles : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "scrivane_foundation" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Emptied first, because the name of a local copy depends on the files already there: a
        // file left by an earlier run could change logo.gif into a numbered name.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        setenv("TEMP", scratch.c_str(), 1);
        server.route("/img/logo.gif", LoopbackServer::reply(200, "GIF89a"));
        server.route("/config.xml", LoopbackServer::reply(200, "<config><features><viewas mode='Whole'/></features></config>"));
        server.start();
        path->Location("/srv/site/pages/");
        path->Hostname("/srv/site");
        store.Path(path);
    }
    // The environment belongs to the whole process, so TEMP is removed again to keep later tests
    // away from this scratch folder.
    void TearDown() override { unsetenv("TEMP"); }
    fs::path scratch;
    LoopbackServer server;
    std::shared_ptr<CPath> path = std::make_shared<CPath>();
    CConfigStore store;
};
}  // namespace

TEST_F(LocalFiles, MakeAvailableFilePath) {
    std::string src = "ftp://host/a.gif";
    // The word "default" stands for a source that cannot be made available; the failed download
    // below gives the same answer and does not throw.
    EXPECT_EQ(store.MakeAvailableFilePath(src), "default");
    src = "file:///srv/x.gif";
    // Only the "file:" prefix is cut off, so the three slashes stay.
    EXPECT_EQ(store.MakeAvailableFilePath(src), "///srv/x.gif");
    src = "img\\a.gif";
    EXPECT_EQ(store.MakeAvailableFilePath(src), "/srv/site/pages/img/a.gif");
    EXPECT_EQ(src, "/srv/site/pages/img/a.gif");  // the caller's variable gets the qualified form

    src = server.url("/img/logo.gif?v=1");
    std::string local = store.MakeAvailableFilePath(src);
    ASSERT_NE(local, "default");
    // The query is not part of the local name: logo.gif?v=1 is stored as logo.gif.
    EXPECT_EQ(fs::path(local).filename(), "logo.gif");
    EXPECT_EQ(readFile(local), "GIF89a");
    src = server.url("/img/logo.gif");
    EXPECT_EQ(store.MakeAvailableFilePath(src), local);  // its own earlier copy is replaced

    src = server.url("/missing.gif");
    EXPECT_EQ(store.MakeAvailableFilePath(src), "default");

    // A file of that name that no download made is kept; the copy takes another name.
    CHttpGetFile getter;
    std::string folder;
    getter.GetLocalFileDirectory(folder);
    // The file is put into the very folder where the getter stores its downloads; anywhere else
    // the names would not collide.
    fs::path foreign = fs::path(folder) / "mine.gif";
    { std::ofstream(foreign) << "keep me"; }
    server.route("/mine.gif", LoopbackServer::reply(200, "downloaded"));
    // In the second round mine(1).gif already exists from the first. It was made by a download, so
    // it is replaced, and the name does not go on to mine(2).gif with either setting of unique.
    for (bool unique : {false, true}) {
        src = server.url("/mine.gif");
        std::string other = store.MakeAvailableFilePathEx(src, &getter, false, unique);
        EXPECT_EQ(fs::path(other).filename(), "mine(1).gif") << unique;
        EXPECT_EQ(readFile(other), "downloaded");
    }
    EXPECT_EQ(readFile(foreign), "keep me");
}

TEST_F(LocalFiles, OpensAConfigurationFromAnHttpUrl) {
    ASSERT_TRUE(store.OpenConfiguration(server.url("/config.xml")));
    store.Feature("viewas");
    EXPECT_EQ(store.Feature(), "features");  // viewas has no children: it cannot be entered
    // The file says mode='Whole', but the cursor stayed on features, which has no such attribute,
    // so the setting answers "body".
    EXPECT_EQ(ConfigFormat::ReadText(store, ConfigFormat::Find("viewas", "", "mode")), "body");
    // The server has no such route; the open answers false and the HTTP status goes into the text
    // of LastError.
    EXPECT_FALSE(store.OpenConfiguration(server.url("/nothing.xml")));
    std::string why;
    store.LastError(why);
    EXPECT_NE(why.find("404"), std::string::npos) << why;
}
