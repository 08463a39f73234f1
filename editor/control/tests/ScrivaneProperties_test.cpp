// ScrivaneProperties_test.cpp - the properties read from the container's bag with the page
// address and cookies, the properties written back, the per-user override, the client switches
// and the layout of toolbar and editing area.
#include <gtest/gtest.h>

#include "editor/control/tests/ScrivaneFixture.h"
#include "platform/com/Dispatch.h"

using namespace scrivane;
using namespace scrivane::testing;
using platform::com::Variant;

namespace {

// Answers the property reads made on the page's location. A name missing from the map is inserted
// by operator[] and read as empty text, so a case lists just the parts it needs: the file page has
// no Port and gives "" for it.
class Location : public platform::com::Dispatch {
public:
    std::map<std::string, std::string> values;
    std::string typeName() const override { return "Location"; }
    Variant get(std::string_view name) override { return Variant(values[std::string(name)]); }
};

// Stands for the page's document. Every property name gets the same Location, so the test does not
// depend on which name the control asks for.
class HtmlDocument : public platform::com::Dispatch {
public:
    // Made with the document, so a case can fill in its values before the host hands the document
    // on.
    std::shared_ptr<Location> location = std::make_shared<Location>();
    std::string typeName() const override { return "HTMLDocument"; }
    Variant get(std::string_view) override { return Variant(location); }
};

}  // namespace

// Checks the address the control works out from either source: the container's location object
// when there is one, else the "href" and "cookie" of the property bag.
TEST(ScrivaneProperties, PageAddressFromTheContainer) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> location;  // empty: no reachable container
        const char* href;                               // the bag's "href" (no container only)
        const char* cookie;
        // The expected PageHost. For a page from a file there is no host name, so it is the
        // folder, the same text as the expected PageLocation.
        const char* host;
        const char* folder;
        std::vector<std::string> cookies;
    };
    const Case cases[] = {
        {"page on port 8080",
         {{"Hostname", "cms.example"}, {"Port", "8080"}, {"Protocol", "http:"}, {"PathName", "/admin/edit.asp"}},
         "", "", "http://cms.example:8080", "http://cms.example:8080/admin/", {}},
        {"default port",
         {{"Hostname", "cms.example"}, {"Port", ""}, {"Protocol", "https:"}, {"PathName", "/admin/edit.asp"}},
         "", "", "https://cms.example", "https://cms.example/admin/", {}},
        {"page from a file", {{"Hostname", ""}, {"href", "file:///srv/pages/edit.html"}}, "", "",
         "file:///srv/pages/", "file:///srv/pages/", {}},
        {"no container, cookies", {}, "http://cms.example/a/b.asp", "one=1; two=2;", "http://cms.example",
         "http://cms.example/a/", {"one=1", "two=2"}},
        {"no container, no host", {}, "file:///srv/a/b.html", "one=1", "file:///srv/a/", "file:///srv/a/", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScrivanePage page(true);
        platform::ui::PropertyBag bag;
        // Written in every case, but as empty text where there is a container, so there the
        // expected address has to come from the location object.
        bag.WriteProperty("href", Variant(k.href));
        bag.WriteProperty("cookie", Variant(k.cookie));
        // A host of our own, which is given the parent document before the control is added.
        page.form = std::make_unique<platform::ui::Form>(page.loop);
        page.host = std::make_unique<platform::ui::ControlHost>(*page.form);
        page.plugFeatures();
        registerScrivane(*page.host, page.env);
        if (!k.location.empty()) {
            auto doc = std::make_shared<HtmlDocument>();
            doc->location->values = k.location;
            page.host->ParentObject(doc, "HTMLDocument");
        }
        page.form->Load();
        auto& c = static_cast<Scrivane&>(page.host->Add(kScrivaneProgId, "Scrivane1", nullptr, &bag));
        // The address is expected as soon as the control is added, before it is sized or shown;
        // the cookies are looked at after Show.
        EXPECT_EQ(c.PageHost(), k.host);
        EXPECT_EQ(c.PageLocation(), k.folder);
        c.Move(0, 0, 9000, 6000);
        c.Show();
        EXPECT_EQ(c.PageCookies(), k.cookies);
        // Without a container page events wait for "ready": no "initialize" reaches the page.
        std::vector<std::string> raised;
        // Connected after Show, so the counts below cover what is raised while the loop's clock
        // advances, not what Show itself may raise.
        c.onexeccommand.connect([&](const std::string& cmd, const std::string&, std::int32_t) { raised.push_back(cmd); });
        page.loop.Advance(platform::ui::Millis(3000));
        const bool contained = !k.location.empty();
        EXPECT_EQ(std::count(raised.begin(), raised.end(), "initialize") > 0, contained);
        EXPECT_EQ(std::count(raised.begin(), raised.end(), "ready"), 1);
    }
}

// Covers the clean-up of values on the way in (blanks trimmed, backslashes turned into slashes)
// and which of them are written back on saving.
TEST(ScrivaneProperties, ReadAndWrittenBack) {
    ScrivanePage page(true);
    platform::ui::PropertyBag bag;
    bag.WriteProperty("Config", Variant("   "));
    bag.WriteProperty("BaseURL", Variant("  http://cms.example/pages/  "));
    bag.WriteProperty("SrcPath", Variant("C:\\scrivane\\"));
    bag.WriteProperty("ReadOnly", Variant(true));
    bag.WriteProperty("Title", Variant("Kept"));
    Scrivane& c = page.create(&bag);
    // Blanks are the built-in configuration; the base URL is trimmed.
    EXPECT_EQ(c.Config(), "0");
    c.Show();
    ASSERT_TRUE(page.run([&] { return c.ReadySignalled(); }));
    EXPECT_EQ(c.BaseURL(), "http://cms.example/pages/");
    EXPECT_EQ(c.SrcPath(), "C:/scrivane/");
    EXPECT_TRUE(c.ReadOnly());
    // A Config set later is read back but not applied, and not saved.
    c.Config("http://elsewhere/config.xml");
    EXPECT_EQ(c.Config(), "http://elsewhere/config.xml");
    platform::ui::PropertyBag saved = page.host->Save(c);
    // Each default passed to ReadProperty here differs from the expected value, so a property that
    // was not written fails the check instead of matching by its default.
    EXPECT_EQ(saved.ReadProperty("Config", Variant("Default")), Variant("0"));
    EXPECT_FALSE(saved.Contains("BaseURL"));
    EXPECT_EQ(saved.ReadProperty("ReadOnly", Variant(false)), Variant(true));
    EXPECT_EQ(saved.ReadProperty("SrcPath", Variant("")), Variant("C:/scrivane/"));
}

// With the override enabled, the user's registry value wins over whatever the script assigns, and
// reading the property gives the user's value. Both settings are stored before the control is
// made.
TEST(ScrivaneProperties, PerUserOverrideReplacesTheScriptsValue) {
    ScrivanePage page(true);
    page.env.registry->SaveSetting("Scrivane", "Override", "Enabled", "True");
    page.env.registry->SaveSetting("Scrivane", "Override", "StyleSheet", "http://mine/own.css");
    Scrivane& c = page.ready();
    c.StyleSheet("http://page/sheet.css");
    EXPECT_EQ(c.StyleSheet(), "http://mine/own.css");
    // Read once per control: switching it off now changes nothing for this one.
    page.env.registry->SaveSetting("Scrivane", "Override", "Enabled", "False");
    c.StyleSheet("http://page/other.css");
    EXPECT_EQ(c.StyleSheet(), "http://mine/own.css");
}

// A part is switched off by the text "0" under its name. That is no error to tell the user about,
// so no prompt may appear.
TEST(ScrivaneProperties, ClientSwitchesTurnPartsOff) {
    {
        ScrivanePage page(true);
        page.client("toolbar", "0");
        Scrivane& c = page.create();
        c.Show();
        page.loop.Advance(platform::ui::Millis(3000));
        EXPECT_EQ(c.ToolbarControl(), nullptr);
        EXPECT_NE(c.EditingHost(), nullptr);
        EXPECT_TRUE(page.prompt->shown().empty());
    }
    {
        ScrivanePage page(true);
        page.client("dhtml", "0");
        page.client("toolbar", "0");
        Scrivane& c = page.create();
        c.Show();
        // Runs for a fixed time instead of waiting for the ready signal, because without the
        // editing component that signal does not come.
        page.loop.Advance(platform::ui::Millis(3000));
        EXPECT_EQ(c.EditingHost(), nullptr);
        EXPECT_FALSE(c.ReadySignalled());
        EXPECT_TRUE(page.prompt->shown().empty());
    }
    {
        // A switch stored as a number is no text: the part stays on.
        ScrivanePage page(true);
        // The same zero as above, but stored as a registry number instead of text; the type alone
        // makes the difference.
        page.env.registry->setDword(platform::win32::HKEY_LOCAL_MACHINE, kClientKey, "toolbar", 0);
        Scrivane& c = page.ready();
        EXPECT_NE(c.ToolbarControl(), nullptr);
    }
}

TEST(ScrivaneProperties, TheEditingAreaLiesBelowTheToolbarAndIsNeverLowerThanTen) {
    ScrivanePage page(true);
    Scrivane& c = page.ready();
    eToolbarCtl& bar = *c.ToolbarControl();
    // The editing area starts one unit below the toolbar's lower edge.
    const int top = bar.Height() + bar.Control::Top() + 1;
    // The check of the lower limit rests on this: with a top of 420, a control 300 high would
    // leave -120 and gets 10, while one 6000 high leaves 5580.
    ASSERT_GT(top, 300);
    // A control lower than its toolbar keeps an editing area of 10.
    c.Move(0, 0, 9000, 300);
    EXPECT_EQ(c.EditingHost()->Control::Top(), top);
    EXPECT_EQ(c.EditingHost()->Control::Height(), 10);
    c.Move(0, 0, 7000, 6000);
    EXPECT_EQ(c.EditingHost()->Control::Height(), 6000 - top);
    EXPECT_EQ(c.EditingHost()->Control::Width(), 7000);
    EXPECT_EQ(bar.Control::Width(), 7000);
}

// The source view is created on demand. The three blocks differ in what decides its class, or
// whether it is made at all.
TEST(ScrivaneProperties, TheSourceViewIsMadeOnTheFirstViewAsHtml) {
    {
        // Properties from the page: the suite's own rich-text control, locked with ReadOnly.
        ScrivanePage page(true);
        Scrivane& c = page.ready();
        // Set while there is no source view yet, so the lock checked below must be applied when
        // the view is made.
        c.ReadOnly(true);
        EXPECT_EQ(page.host->Find("myrtfctl1"), nullptr);
        c.ExecCommand("cmdviewashtml", "", 0);
        // The cast gives null both when no control has this name and when it is of another class,
        // so one check covers both.
        auto* view = dynamic_cast<ScrivaRTFCtl*>(page.host->Find("myrtfctl1"));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->Locked());
        EXPECT_EQ(c.Framework()->SourceView().get(), view);
        // No feature switches the view here: the command goes on to the page.
        EXPECT_EQ(page.raised.back().cmd, "cmdviewashtml");
    }
    {
        // A control made without a property bag: the platform's rich-text box.
        ScrivanePage page(true);
        Scrivane& c = page.create();
        c.Show();
        ASSERT_TRUE(page.run([&] { return c.ReadySignalled(); }));
        c.ExecCommand("cmdviewashtml", "", 0);
        EXPECT_NE(dynamic_cast<platform::ui::RichTextBox*>(page.form->Find("myrtfctl1")), nullptr);
    }
    {
        ScrivanePage page(true);
        page.client("sourceview", "0");
        Scrivane& c = page.ready();
        c.ExecCommand("cmdviewashtml", "", 0);
        // With the switch off the command makes no view and shows no message.
        EXPECT_EQ(page.form->Find("myrtfctl1"), nullptr);
        EXPECT_TRUE(page.prompt->shown().empty());
    }
}

// A parent named "Form" with no object behind it marks a desktop program. There is no page address
// to read and the bag is empty, so host and location are both the program's folder as a file
// address, ending in a slash.
TEST(ScrivaneProperties, OnADesktopFormThePageIsTheProgramsFolder) {
    ScrivanePage page(true);
    page.form = std::make_unique<platform::ui::Form>(page.loop);
    page.host = std::make_unique<platform::ui::ControlHost>(*page.form);
    registerScrivane(*page.host, page.env);
    page.host->ParentObject(nullptr, "Form");
    platform::ui::PropertyBag bag;
    auto& c = static_cast<Scrivane&>(page.host->Add(kScrivaneProgId, "Scrivane1", nullptr, &bag));
    EXPECT_EQ(c.PageHost(), "file://" + std::string(VORPIX_BINARY_DIR) + "/bin/");
    EXPECT_EQ(c.PageLocation(), c.PageHost());
}
