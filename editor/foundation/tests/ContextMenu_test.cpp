// ContextMenu_test.cpp - the context menu on its popup toolbar: entries, separators only between
// entries, their states, and attaching and detaching the framework.
#include "editor/foundation/ContextMenu.h"

#include <gtest/gtest.h>

#include "editor/foundation/Framework.h"
#include "editor/foundation/TBCreator.h"
#include "editor/foundation/tests/ToolbarDouble.h"

namespace scrivane {
namespace {

using testing::Calls;

struct MenuRig : testing::ToolbarRig {
    MenuRig() { fw.Menus()->ToolbarControl(face); }
    CFramework fw;
};

TEST(ContextMenu, EntriesAndSeparatorsOnThePopupToolbar) {
    MenuRig rig;
    CContextMenu menu;
    menu.Framework(&rig.fw);
    EXPECT_EQ(rig.face->calls, (Calls{"CommandModify  0 on scrv_popup index=-1", "ToolbarModify scrv_popup 0",
                                      "ToolbarAdd scrv_popup 'Scrivane' align=2 style=3 options=0 position=0"}));
    rig.face->calls.clear();

    menu.AddSeparator();  // nothing before the first entry
    ASSERT_NE(menu.Add("Cut", "cmdcut"), nullptr);
    menu.AddSeparator();
    menu.AddSeparator();  // two requests in a row give one separator
    ASSERT_NE(menu.Add("Paste", "cmdpaste", true), nullptr);
    EXPECT_EQ(menu.Add("Again", "CMDCUT"), nullptr);  // keys match without regard to case
    ASSERT_NE(menu.Add("Bold", "cmdbold"), nullptr);
    menu.AddSeparator();  // and nothing after the last
    EXPECT_EQ(rig.face->only("CommandAdd"),
              (Calls{"CommandAdd __cmdcut on scrv_popup 'Cut' at=-1", "CommandAdd _SepBar_0 on scrv_popup style=3 at=-1",
                     "CommandAdd __cmdpaste on scrv_popup 'Paste' at=-1", "CommandAdd __cmdbold on scrv_popup 'Bold' at=-1"}));
    EXPECT_EQ(menu.Count(), 3);
    EXPECT_EQ(menu.ItemItem("cmdpaste")->PopupName, "__cmdpaste");
    EXPECT_THROW(menu.ItemItem("cmdnone"), platform::com::ComError);

    // The check mark reaches the popup's tool; a gray entry reads back as gray. (The control
    // answers its edit text as CmdText and a check mark only for toggle commands, so the texts of
    // plain entries come back empty and their checks as unchecked.)
    EXPECT_TRUE(rig.control.Engine()->findTool("$$__cmdpaste")->checked);
    EXPECT_FALSE(rig.control.Engine()->findTool("$$__cmdcut")->checked);
    menu.Item(2L)->CmdGray(true);
    std::vector<std::string> texts;
    std::vector<std::int32_t> states;
    menu.LoadMenuArrays(texts, states);
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(states, (std::vector<std::int32_t>{ContextUnchecked, ContextGray, ContextUnchecked}));

    menu.Popup("cmdcut");
    EXPECT_EQ(rig.face->calls.back(), "PopupMenu scrv_popup relative=cmdcut");
    menu.Remove("cmdpaste");
    EXPECT_EQ(rig.face->calls.back(), "CommandModify __cmdpaste 0 on scrv_popup index=-1");
    EXPECT_EQ(menu.Count(), 2);

    // Clear drops a pending separator too.
    menu.AddSeparator();
    menu.Clear();
    EXPECT_EQ(menu.Count(), 0);
    rig.face->calls.clear();
    menu.AddSeparator();
    menu.Add("Copy", "cmdcopy");
    EXPECT_EQ(rig.face->only("CommandAdd"), Calls{"CommandAdd __cmdcopy on scrv_popup 'Copy' at=-1"});
    menu.LoadMenuArrays(texts, states);
    EXPECT_EQ(texts.size(), 1u);
    menu.Clear();
    menu.LoadMenuArrays(texts, states);
    EXPECT_TRUE(texts.empty() && states.empty());
}

TEST(ContextMenu, AttachingAndDetaching) {
    MenuRig rig;
    CFramework other;
    CContextMenu menu;
    EXPECT_EQ(menu.Add("Cut", "cmdcut"), nullptr);  // no framework: nothing stored
    EXPECT_EQ(menu.Count(), 0);
    menu.Framework(&rig.fw);
    menu.Framework(&other);  // the first stays
    EXPECT_EQ(menu.Framework(), &rig.fw);
    menu.Add("Cut", "cmdcut");
    EXPECT_NE(rig.control.Toolbars(platform::com::Variant(std::string("scrv_popup"))), nullptr);
    menu.Framework(nullptr);
    EXPECT_EQ(menu.Count(), 0);
    EXPECT_EQ(rig.control.Toolbars(platform::com::Variant(std::string("scrv_popup"))), nullptr);

    std::string name = "__cmdcut";
    CContextMenu::CommandFromItemName(name);
    EXPECT_EQ(name, "cmdcut");
    CContextMenu::CommandFromItemName(name);
    EXPECT_EQ(name, "cmdcut");
    EXPECT_EQ(CContextMenu::ItemName("cmdcut"), "__cmdcut");
}

TEST(ContextMenu, PopupsOfAFeature) {
    MenuRig rig;
    CContextMenu menu;
    EXPECT_FALSE(menu.CreatePopup("values", "Values"));  // no builder yet
    menu.Menus(rig.fw.Menus());
    EXPECT_TRUE(menu.CreatePopup("values", "Values"));
    EXPECT_FALSE(menu.AddPopupItem("values", "cmdvalue1", "One"));
    menu.AddPopupSeparator("values");
    menu.AddPopupItem("values", "cmdvalue2", "Two");
    menu.ShowPopup("values");
    EXPECT_EQ(rig.face->calls, (Calls{"ToolbarAdd values 'Values' align=2 style=3 options=0 position=0",
                                      "CommandAdd cmdvalue1 on values 'One' at=-1",
                                      "CommandAdd _SepBar_0 on values style=3 at=-1",
                                      "CommandAdd cmdvalue2 on values 'Two' at=-1", "PopupMenu values"}));
    menu.DeletePopup("values");
    EXPECT_EQ(rig.control.Toolbars(platform::com::Variant(std::string("values"))), nullptr);
}

}  // namespace
}  // namespace scrivane
