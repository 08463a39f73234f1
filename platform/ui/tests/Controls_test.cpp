// Controls_test.cpp - the behaviour table on the models, and the rules of lists, tabs, list
// views, progress bars and image lists.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/tests/Behaviours.h"

using namespace platform::ui;

namespace {

// Goes through the User... methods rather than the property setters, so the limits on user input
// apply, such as a dropdown list ignoring typed text.
struct ModelDriver : behaviour::Driver {
    void type(Control& c, const std::string& text) override { c.UserType(text); }
    void click(Control& c) override { c.UserClick(); }
    void focus(Control& c) override { c.UserFocus(); }
};

// Gives the number of the ComError that f raises, or 0 when it raises none, so a call that wrongly
// succeeds shows up as 0 against the expected number. Other exceptions pass through and fail the
// test.
template <typename F>
int errorOf(F&& f) {
    try {
        f();
    } catch (const platform::com::ComError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(ControlBehaviours, OnTheModels) {
    for (const auto& b : behaviour::behaviours()) {
        SCOPED_TRACE(b.name);
        // A new loop and form for each row keep state and handlers of one behaviour out of the
        // next. The loop is declared first so that it outlives the form that refers to it.
        TestMessageLoop loop;
        behaviour::SampleForm form(loop);
        form.Load();
        b.setup(form);
        ModelDriver driver;
        b.act(form, driver);
        b.check(form);
    }
}

TEST(TextBox, EditingKeysAndSelection) {
    TextBox t("t");
    t.Text("héllo");
    t.SelStart(1);
    t.SelLength(3);
    // Positions count characters, not bytes: "é" takes two bytes in UTF-8 but is one step of the
    // selection.
    EXPECT_EQ(t.SelText(), "éll");
    t.UserType("a");  // replaces the selection
    EXPECT_EQ(t.Text(), "hao");
    // The caret stands after the typed "a", at 2. Back removes the "a" before it, and Delete then
    // removes the "o" after it.
    t.UserKeyPress(key::Back);
    EXPECT_EQ(t.Text(), "ho");
    t.UserKeyDown(key::Delete);
    EXPECT_EQ(t.Text(), "h");
    t.UserKeyPress(key::Return);  // single line: no line break
    EXPECT_EQ(t.Text(), "h");
    t.MultiLine(true);
    t.UserKeyPress(key::Return);
    EXPECT_EQ(t.Text(), "h\r\n");
    t.MaxLength(2);
    t.Text("longer than two");  // code is not limited
    EXPECT_EQ(t.Text(), "longer than two");
    // Setting the text from code puts the caret back at the start.
    EXPECT_EQ(t.SelStart(), 0);
}

TEST(ListControls, IndexesAcrossAddRemoveAndClear) {
    ListBox l("lst");
    int clicks = 0;
    l.OnClick.connect([&] { ++clicks; });
    l.AddItem("b");
    l.AddItem("c");
    l.ListIndex(1);
    l.AddItem("a", 0);  // inserted before the current entry: it stays current
    // The current entry "c" moves from 1 to 2 with the insertion; the index follows the entry, not
    // the position.
    EXPECT_EQ(l.ListIndex(), 2);
    EXPECT_EQ(l.Text(), "c");
    l.ItemData(0, 42);
    EXPECT_EQ(l.ItemData(0), 42);
    l.RemoveItem(2);
    // Removing the current entry leaves none current; a neighbour does not take its place.
    EXPECT_EQ(l.ListIndex(), -1);
    l.ListIndex(0);
    l.Clear();
    EXPECT_EQ(l.ListIndex(), -1);
    EXPECT_EQ(l.ListCount(), 0);
    // One click for each of the two ListIndex calls that chose an entry. The shift on insertion,
    // the removal and Clear add none.
    EXPECT_EQ(clicks, 2);
    // The list is empty by now, so even index 0 is out of range. The error number depends on the
    // member called.
    EXPECT_EQ(errorOf([&] { l.ListIndex(0); }), 380);
    EXPECT_EQ(errorOf([&] { l.ItemData(3); }), 381);
    EXPECT_EQ(errorOf([&] { l.AddItem("x", 5); }), 5);

    ListBox sorted("s");
    sorted.Sorted(true);
    for (const char* t : {"pear", "Apple", "fig"}) sorted.AddItem(t);
    EXPECT_EQ(sorted.List(0), "Apple");
    EXPECT_EQ(sorted.List(2), "pear");
    // NewIndex tells where sorting put the last entry: "fig" lands between "Apple" and "pear".
    EXPECT_EQ(sorted.NewIndex(), 1);
}

TEST(ListControls, CheckListAndCombos) {
    ListBox l("lst");
    l.Style(ListBoxStyle::Checkbox);
    l.AddItem("one");
    l.AddItem("two");
    std::vector<int> checked;
    l.OnItemCheck.connect([&](std::int16_t i) { checked.push_back(i); });
    l.UserCheck(1, true);
    l.UserCheck(0, true);  // ticks are independent
    EXPECT_TRUE(l.Selected(0) && l.Selected(1));
    // Events carry the entry's index in the order ticked, not in list order.
    EXPECT_EQ(checked, (std::vector<int>{1, 0}));

    ComboBox list("cmb");
    list.Style(ComboStyle::DropdownList);
    list.AddItem("Microsoft SQL Server 7.0 or later");
    // Adding an entry does not choose it, so the text stays empty until ListIndex is set.
    EXPECT_EQ(list.Text(), "");
    list.ListIndex(0);
    EXPECT_EQ(list.Text(), "Microsoft SQL Server 7.0 or later");
    // Without an edit field the text has to be one of the entries, and "other" is not.
    EXPECT_EQ(errorOf([&] { list.Text("other"); }), 383);
    list.UserType("x");  // a list without an edit field ignores typing
    EXPECT_EQ(list.ListIndex(), 0);

    ComboBox edit("ed");
    edit.AddItem("first");
    int changes = 0;
    edit.OnChange.connect([&] { ++changes; });
    edit.UserType("ab");
    edit.ListIndex(0);
    EXPECT_EQ(edit.Text(), "first");
    EXPECT_EQ(changes, 2);
}

TEST(ListControls, ADropDownIsAnnouncedOnlyWhereTheUserCanOpenIt) {
    ComboBox combo("cmb");
    int drops = 0;
    combo.OnDropDown.connect([&] { ++drops; });
    EXPECT_TRUE(combo.UserDropDown());
    combo.Enabled(false);
    EXPECT_FALSE(combo.UserDropDown());
    // The refused attempt on the disabled combo raised no event.
    EXPECT_EQ(drops, 1);
}

TEST(WebBrowser, NavigationsReportTheirLoadingAndABrowserWithAnEngineStaysBusyUntilItEnds) {
    WebBrowser browser("web");
    std::vector<std::string> log;
    browser.OnNavigate.connect([&](const std::string& u) { log.push_back("navigate " + u); });
    browser.DownloadBegin.connect([&] { log.push_back("begin"); });
    browser.ProgressChange.connect([&](std::int32_t p, std::int32_t m) { log.push_back(std::to_string(p) + "/" + std::to_string(m)); });
    browser.DownloadComplete.connect([&] { log.push_back("complete"); });
    browser.NavigateComplete2.connect([&](const std::string& u) { log.push_back("done " + u); });
    // Without an engine the whole sequence runs inside this call, so Busy is already false on
    // return and no progress is logged.
    browser.Navigate2("about:blank");  // headless: at once
    EXPECT_FALSE(browser.Busy());
    EXPECT_EQ(log, (std::vector<std::string>{"navigate about:blank", "begin", "complete", "done about:blank"}));
    log.clear();
    browser.HasEngine(true);
    // With an engine this call sets the address and Busy and then returns. The Load... calls below
    // stand in for the engine's reports, and LoadFinished is what ends Busy.
    browser.Navigate2("/tmp/page.htm");
    EXPECT_EQ(browser.LocationURL(), "/tmp/page.htm");
    EXPECT_TRUE(browser.Busy());
    browser.LoadStarted();
    EXPECT_TRUE(browser.Busy());
    browser.LoadProgress(50, 100);
    browser.LoadFinished(true);
    EXPECT_FALSE(browser.Busy());
    EXPECT_EQ(log, (std::vector<std::string>{"navigate /tmp/page.htm", "begin", "50/100", "complete", "done /tmp/page.htm"}));
}

TEST(CommonControls, KeyedCollectionsAndRanges) {
    TabStrip tabs("tbs");
    int clicks = 0;
    tabs.OnClick.connect([&] { ++clicks; });
    tabs.Add(0, "tbr", "&Toolbars");
    tabs.Add(0, "cmd", "&Commands");
    tabs.Add(0, "opt", "&Options (unused)");
    // Index 0 appends, positions count from 1, and the first tab added becomes the selected one.
    EXPECT_EQ(tabs.SelectedItem(), 1);
    tabs.UserSelectTab(3);
    tabs.Remove(3);
    EXPECT_EQ(tabs.SelectedItem(), 1);
    EXPECT_EQ(tabs.Count(), 2);
    // The selection changed three times: to tab 1 on the first Add, to 3 by the user, and back to
    // 1 when tab 3 was removed.
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(errorOf([&] { tabs.Add(0, "cmd", "again"); }), 35602);
    EXPECT_EQ(errorOf([&] { tabs.SelectedItem(9); }), 35600);

    ListView lv("lv");
    lv.MultiSelect(true);
    for (const char* k : {"a", "b", "c", "d"}) lv.Add(0, k, std::string("text ") + k, k);
    lv.SubItem(2, 1, "sub");
    EXPECT_EQ(lv.SubItem(2, 1), "sub");
    // A sub-item that was not set reads as empty text rather than raising.
    EXPECT_EQ(lv.SubItem(1, 3), "");
    lv.UserClickItem(2);
    // Shift extends from the item clicked before, 2, through 4. The Ctrl click below then toggles
    // item 3 alone.
    lv.UserClickItem(4, shift::Shift);
    EXPECT_EQ(lv.SelectedIndexes(), (std::vector<int>{2, 3, 4}));
    lv.UserClickItem(3, shift::Ctrl);
    EXPECT_EQ(lv.SelectedIndexes(), (std::vector<int>{2, 4}));
    lv.Remove(1);
    EXPECT_EQ(lv.Find("c"), 2);
    // The Ctrl click made item 3 current although it deselected it; with item 1 gone it is now 2.
    // Current and selected are separate states.
    EXPECT_EQ(lv.SelectedItem(), 2);  // the current item moved up with the others
    lv.Move(0, 0, 3000, 3000);
    EXPECT_EQ(lv.HitTest(100, 10), 1);  // no column headers: the rows start at the top
    lv.AddColumn(0, "name", "Name");
    EXPECT_EQ(lv.HitTest(100, 255 + 10), 1);  // below the column headers
    // 2550 is still within the height of 3000 but below the three rows left, and 0 means no item.
    EXPECT_EQ(lv.HitTest(100, 255 * 10), 0);

    ProgressBar pb("pb");
    pb.Max(55);
    pb.Value(55);
    // The range includes Max, so 55 is accepted and 56 refused. Min has to stay below Max, so 55
    // is refused there too, and the value survives both errors.
    EXPECT_EQ(errorOf([&] { pb.Value(56); }), 380);
    EXPECT_EQ(errorOf([&] { pb.Min(55); }), 380);
    EXPECT_EQ(pb.Value(), 55);

    ImageList images("il");
    images.Add(0, "cmdbold", std::make_shared<Picture>(Picture{"bold.png", {}}));
    EXPECT_EQ(images.Find("cmdbold")->path, "bold.png");
    // An unknown key gives null instead of an error, so callers have to check before using the
    // picture.
    EXPECT_EQ(images.Find("none"), nullptr);
}
