// CommandStates_test.cpp - status refreshes through the hub: every state reset, the listeners'
// requests, and only changed commands grayed or ungrayed on the toolbar control with their twins.
#include <gtest/gtest.h>

#include "editor/foundation/Framework.h"
#include "editor/foundation/tests/ToolbarDouble.h"

using namespace scrivane;
using scrivane::testing::ToolbarRig;

TEST(CommandStates, ARecordWithoutRequestsKeepsWhatTheToolbarShows) {
    CMenuCmdStateInfo record;
    record.Reset();
    EXPECT_TRUE(record.AppliedEnabled());
    EXPECT_FALSE(record.ChangeState());
    EXPECT_FALSE(record.Enabled());
    // A first refresh that disables a new command changes it; the next reset records it.
    record.Disable();
    EXPECT_TRUE(record.ChangeState());
    record.Reset();
    EXPECT_FALSE(record.AppliedEnabled());
    record.Reset();
    EXPECT_FALSE(record.AppliedEnabled());
}

TEST(CommandStates, RecordsAreNumberedOncePerName) {
    CTBCreator menus;
    menus.RebuildCommandStates();  // no toolbar control: an empty list
    EXPECT_EQ(menus.AllCmdStateInfo().Count(), 0);
    EXPECT_EQ(menus.StateCounter(), 0);
    menus.AddCommandState("cmdbold", false);
    menus.AddCommandState("CMDBOLD", true);  // the same name
    menus.AddCommandState("", true);
    menus.AddCommandState("cmditalic", true);
    EXPECT_EQ(menus.AllCmdStateInfo().Count(), 2);
    EXPECT_EQ(menus.CmdStateInfo("cmdbold")->Index, 1);
    EXPECT_EQ(menus.CmdStateInfo("cmditalic")->Index, 2);
    EXPECT_TRUE(menus.CmdStateInfo("cmdbold")->AppliedEnabled());
    EXPECT_EQ(menus.CmdStateInfo("cmdnever"), nullptr);
}

TEST(CommandStates, TheHubsRefreshAppliesTheListenersRequests) {
    ToolbarRig rig;
    CFramework fw;
    CTBCreator& menus = *fw.Menus();
    menus.ToolbarControl(rig.face);
    menus.ToolbarAdd("bar1", "Bar 1", etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop);
    menus.ToolbarAdd("scrv_popup", "Scrivane", etbCaptionAlignBottom, etbMenuStylePopup, 0, etbLocationNone);
    for (std::string name : {"cmdbold", "cmditalic", "cmdabout"}) menus.CommandAdd(name, name, "", "", 0, 0, "bar1");
    std::string twin = "__cmdbold";
    menus.CommandAdd(twin, "Bold", "", "", 0, 0, "scrv_popup");
    menus.RebuildCommandStates();
    auto gray = [&](const char* name) {
        return rig.control.CommandItem(platform::com::Variant(std::string(name)))->CmdGray();
    };
    bool wysiwyg = false;
    // A feature owns bold and italic; the control asks for About every time.
    fw.StatusChanged.connect([&] {
        CMenuCmdStateList& states = fw.Menus()->AllCmdStateInfo();
        for (const char* name : {"cmdbold", "cmditalic"}) {
            if (!states.Exists(name)) continue;
            if (wysiwyg)
                states.Item(name)->Enable();
            else
                states.Item(name)->Disable();
        }
        fw.Menus()->RequestStatus("cmdabout", true);
    });
    fw.Editor();
    rig.face->calls.clear();
    fw.RefreshCommandStatus();
    EXPECT_TRUE(gray("cmdbold"));
    EXPECT_TRUE(gray("__cmdbold"));
    EXPECT_TRUE(gray("cmditalic"));
    EXPECT_FALSE(gray("cmdabout"));
    // The same requests again keep the look.
    fw.RefreshCommandStatus();
    EXPECT_TRUE(gray("cmdbold"));
    wysiwyg = true;
    fw.RefreshCommandStatus();
    EXPECT_FALSE(gray("cmdbold"));
    EXPECT_FALSE(gray("__cmdbold"));
    EXPECT_FALSE(gray("cmditalic"));
}
