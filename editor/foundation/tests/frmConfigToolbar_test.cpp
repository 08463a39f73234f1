// frmConfigToolbar_test.cpp - the toolbar customization dialog driven through its form model on
// live toolbars: filling, new and deleted toolbars, commands added, removed, moved and dropped,
// with the toolbar and the used-commands list kept in the same order.
#include "editor/foundation/frmConfigToolbar.h"

#include <gtest/gtest.h>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/TBCreator.h"
#include "editor/foundation/ToolbarInfo.h"
#include "editor/foundation/tests/ToolbarRig.h"

namespace scrivane {
namespace {

namespace ui = platform::ui;
using Names = std::vector<std::string>;

const char* kConfig = R"(<config product="scrivane">
  <interface name="cust" allowcustomize="0">
    <menu name="format"><caption>Format</caption>
      <button command="cmdbold"/><button command="cmditalic"/><bar/><button command="cmdunderline"/></menu>
    <menu name="tools" visible="0"><caption>Tools</caption><button command="cmdspell"/><space/></menu>
  </interface>
  <features><standard>
    <command name="cmdbold"><caption>Bold</caption><tooltiptext>Bold</tooltiptext></command>
    <command name="cmditalic"><caption>Italic</caption><tooltiptext>Make italic</tooltiptext></command>
    <command name="cmdunderline"><tooltiptext>Underline</tooltiptext></command>
    <command name="cmdspell"><caption>Spelling</caption></command>
  </standard></features>
</config>)";

struct DialogRig : testing::HostedToolbarRig {
    DialogRig() {
        face = HostedToolbarRig::face();
        fw.Menus()->ToolbarControl(face);
        features.Add(std::make_shared<IFeature>(), "standard");
        config.OpenConfiguration(kConfig);
        EXPECT_EQ(fw.Menus()->CreateToolbars(&config, fw.Locale(), &features), TBBuilt);
        dialog.Load();
        dialog.Init(face, &fw);
        dialog.Show();
    }
    Names toolbarOrder(const std::string& toolbar) {
        Names names;
        if (auto commands = toolbarinfo::ToolbarCommands(*face, toolbar))
            for (const auto& c : *commands) names.push_back(c.name);
        return names;
    }
    Names usedOrder() {
        Names names;
        for (int i = 1; i <= dialog.ListUsedCommands.Count(); ++i) names.push_back(dialog.ListUsedCommands.Item(i).SmallIcon);
        return names;
    }
    // The order with every separator as "bar": a moved separator is made anew under a new name.
    Names usedKinds() {
        Names names = usedOrder();
        for (auto& n : names)
            if (n.rfind("_SepBar_", 0) == 0) n = "bar";
        return names;
    }
    Names labels(const ui::ListView& list) {
        Names texts;
        for (int i = 1; i <= list.Count(); ++i) texts.push_back(list.Item(i).Text);
        return texts;
    }
    int allIndex(const std::string& name) {
        for (int i = 1; i <= dialog.ListAllCommands.Count(); ++i)
            if (dialog.ListAllCommands.Item(i).SmallIcon.rfind(name, 0) == 0) return i;
        return 0;
    }
    void selectAll(std::initializer_list<const char*> names) {
        for (const char* n : names) dialog.ListAllCommands.Selected(allIndex(n), true);
    }
    void commandsTab() { dialog.tbsOptions.UserSelectTab(2); }
    // The toolbar of that name as the control reports it; none when there is no such toolbar.
    std::optional<ToolbarEntry> toolbar(const std::string& name) { return toolbarinfo::Toolbar(*face, name); }
    std::shared_ptr<IToolbarControl> face;
    CFramework fw;
    CConfigStore config;
    CFeatureCollection features;
    frmConfigToolbar dialog{loop(), prompt()};
};

TEST(frmConfigToolbar, FillsTheListsFromTheLiveToolbars) {
    DialogRig rig;
    auto& d = rig.dialog;
    EXPECT_EQ(d.tbsOptions.Count(), 2);  // the unused options tab is gone
    ASSERT_EQ(d.ListToolbars.ListCount(), 2);
    EXPECT_EQ(d.ListToolbars.List(0), "Format");
    EXPECT_EQ(d.ListToolbarNames.List(1), "tools");
    EXPECT_TRUE(d.ListToolbars.Selected(0));
    EXPECT_FALSE(d.ListToolbars.Selected(1));  // hidden toolbar: not ticked
    // Caption alone when it equals the tooltip, caption and tooltip otherwise, the tooltip alone
    // without a caption; one entry for all separators and one for all spaces.
    // (This control's walk also lists the format bar's separator after the first one.)
    EXPECT_EQ(rig.labels(d.ListAllCommands),
              (Names{"Bar", "Space", "Bold", "Italic  (Make italic)", "Bar", "Underline", "Spelling"}));
    EXPECT_EQ(rig.labels(d.ListUsedCommands), (Names{"Bold", "Italic  (Make italic)", "Bar", "Underline"}));
    EXPECT_EQ(d.lblSelected.Caption(), "Format");
    EXPECT_EQ(d.fraToolbarSelection.Caption(), "Tool&bar: Format");
    EXPECT_FALSE(d.cmdAdd.Enabled());

    // A click on the second toolbar shows its commands; ticking it shows the toolbar at once.
    EXPECT_TRUE(d.ListToolbars.UserSelect(1));
    EXPECT_EQ(rig.usedOrder(), (Names{"cmdspell", "_Space_3"}));
    EXPECT_TRUE(d.ListToolbars.UserCheck(1, true));
    EXPECT_TRUE(rig.toolbar("tools")->visible);

    // Ctrl+Tab moves to the next tab, after the last to the first; only the shown page is enabled.
    EXPECT_EQ(d.picOptions0.Left(), 210);
    d.ListToolbars.UserKeyDown(ui::key::Tab, ui::shift::Ctrl);
    EXPECT_EQ(d.tbsOptions.SelectedItem(), 2);
    EXPECT_EQ(d.picOptions1.Left(), 210);
    EXPECT_EQ(d.picOptions0.Left(), -20000);
    EXPECT_FALSE(d.picOptions0.Enabled());
    d.ListToolbars.UserKeyDown(ui::key::Tab, ui::shift::Ctrl);  // a control on a disabled page
    d.cmdOK.UserKeyDown(ui::key::Tab, ui::shift::Ctrl);
    EXPECT_EQ(d.tbsOptions.SelectedItem(), 1);
}

TEST(frmConfigToolbar, ControlWithoutToolbarsLeavesTheToolbarListsEmpty) {
    DialogRig rig;
    toolbarinfo::DeleteToolbar(*rig.face, "");
    rig.dialog.Init(rig.face, &rig.fw);
    EXPECT_EQ(rig.dialog.ListToolbars.ListCount(), 0);
    EXPECT_EQ(rig.dialog.ListToolbarNames.ListCount(), 0);
    EXPECT_EQ(rig.dialog.ListUsedCommands.Count(), 0);
}

TEST(frmConfigToolbar, NewToolbars) {
    DialogRig rig;
    auto& d = rig.dialog;
    rig.fw.Menus()->ToolbarAdd("tbar_custom1", "Taken", etbCaptionAlignBottom, 0, 0, etbLocationTop);
    // The first proposal; Enter accepts what was typed.
    d.cmdNew.UserClick();
    EXPECT_TRUE(d.NamingNewToolbar());
    EXPECT_EQ(d.TextNewToolbarName.Text(), "Custom 0");
    EXPECT_TRUE(d.TextNewToolbarName.Visible());
    d.TextNewToolbarName.Text("My Tools");
    d.TextNewToolbarName.UserKeyDown(ui::key::Return);
    d.TextNewToolbarName.UserKeyUp(ui::key::Return);
    EXPECT_TRUE(d.Visible());  // Enter pressed no button
    EXPECT_FALSE(d.TextNewToolbarName.Visible());
    EXPECT_EQ(d.ListToolbars.List(0), "My Tools");
    EXPECT_EQ(d.ListToolbarNames.List(0), "tbar_mytools");
    EXPECT_TRUE(d.ListToolbars.Selected(0));
    ASSERT_TRUE(rig.toolbar("tbar_mytools"));
    EXPECT_EQ(rig.toolbar("tbar_mytools")->caption, "My Tools");

    // Proposals skip names that exist; Escape accepts too; a name taken makes the entry go again.
    d.cmdNew.UserClick();
    EXPECT_EQ(d.TextNewToolbarName.Text(), "Custom 2");
    d.TextNewToolbarName.Text("my  TOOLS");
    d.TextNewToolbarName.UserKeyUp(ui::key::Escape);
    EXPECT_EQ(d.ListToolbars.ListCount(), 3);  // the two configured and My Tools
    EXPECT_EQ(d.ListToolbars.List(0), "My Tools");

    // Close while a caption is typed: the toolbar is made, then the dialog closes.
    d.cmdNew.UserClick();
    d.TextNewToolbarName.Text("Last");
    d.cmdOK.UserFocus();
    EXPECT_FALSE(d.NamingNewToolbar()) << d.ListToolbars.List(0);
    d.cmdOK.UserClick();
    EXPECT_TRUE(rig.toolbar("tbar_last"));
    EXPECT_TRUE(d.OkClicked());
    EXPECT_FALSE(d.Loaded());
    EXPECT_EQ(frmConfigToolbar::InternalToolbarName("  "), "tbar_");
    EXPECT_EQ(frmConfigToolbar::InternalToolbarName("Two Words"), "tbar_twowords");
    // Opened again after all that, the dialog lists every toolbar.
    d.Load();
    d.Init(rig.face, &rig.fw);
    EXPECT_EQ(d.ListToolbars.ListCount(), 5);
}

TEST(frmConfigToolbar, DeleteAndResetAskFirst) {
    DialogRig rig;
    auto& d = rig.dialog;
    d.ListToolbars.UserSelect(1);
    rig.prompt().answer(ui::button::No);
    d.cmdDelete.UserClick();
    EXPECT_EQ(d.ListToolbars.ListCount(), 2);
    rig.prompt().answer(ui::button::Yes);
    d.cmdDelete.UserClick();
    EXPECT_EQ(rig.prompt().shown().back().title, "Tools");
    EXPECT_EQ(rig.prompt().shown().back().prompt, "Are you sure you want to delete this toolbar?");
    EXPECT_EQ(d.ListToolbars.ListCount(), 1);
    EXPECT_FALSE(rig.toolbar("tools"));
    EXPECT_EQ(d.lblSelected.Caption(), "Format");

    rig.prompt().answer(ui::button::Yes);
    d.cmdReset.UserClick();
    EXPECT_EQ(rig.prompt().shown().back().title, "Reset All");
    EXPECT_TRUE(d.ResetClicked());
    EXPECT_FALSE(d.OkClicked());
    EXPECT_FALSE(d.Loaded());
}

TEST(frmConfigToolbar, CommandsAddedRemovedAndMovedKeepTheToolbarsOrder) {
    DialogRig rig;
    auto& d = rig.dialog;
    rig.commandsTab();
    auto same = [&] { EXPECT_EQ(rig.usedOrder(), rig.toolbarOrder("format")); };

    // Add appends, separators get names of their own.
    d.ListAllCommands.UserClickItem(rig.allIndex("cmdspell"));  // enables Add
    EXPECT_TRUE(d.cmdAdd.Enabled());
    d.cmdAdd.UserClick();
    rig.selectAll({"_SepBar_"});
    d.AddSelectedCommands(0);
    rig.selectAll({"_SepBar_"});
    d.AddSelectedCommands(0);
    const Names afterAdd = rig.usedOrder();
    ASSERT_EQ(afterAdd.size(), 7u);
    EXPECT_EQ(afterAdd[4], "cmdspell");
    EXPECT_NE(afterAdd[5], afterAdd[6]);
    same();

    // Dropped before the first entry: lands first, on the toolbar too.
    rig.selectAll({"cmdunderline"});
    d.AddSelectedCommands(1);
    EXPECT_EQ(rig.usedOrder().front(), "cmdunderline");
    same();

    // Move Up of the first moves nothing; Move Down of the second-to-last goes to the end.
    d.ListUsedCommands.Selected(1, true);
    d.cmdMoveUp.Enabled(true);
    d.cmdMoveUp.UserClick();
    EXPECT_EQ(rig.usedOrder().front(), "cmdunderline");
    const int n = d.ListUsedCommands.Count();
    for (int i = 1; i <= n; ++i) d.ListUsedCommands.Selected(i, i == n - 1);
    const std::string moved = d.ListUsedCommands.Item(n - 1).SmallIcon.substr(0, 8);
    d.MoveDown();
    EXPECT_EQ(rig.usedOrder().back().substr(0, 8), moved);  // a separator stays a separator
    EXPECT_TRUE(d.ListUsedCommands.Selected(n));
    same();
    // Move Up of entries 3 and 4 puts them before entry 2.
    for (int i = 1; i <= n; ++i) d.ListUsedCommands.Selected(i, i == 3 || i == 4);
    const Names before = rig.usedKinds();
    d.MoveUp();
    Names expected = before;
    std::rotate(expected.begin() + 1, expected.begin() + 2, expected.begin() + 4);
    EXPECT_EQ(rig.usedKinds(), expected);
    EXPECT_TRUE(d.ListUsedCommands.Selected(2) && d.ListUsedCommands.Selected(3));
    same();

    // Remove takes the selection off the toolbar.
    for (int i = 1; i <= n; ++i) d.ListUsedCommands.Selected(i, i == 1);
    d.ListUsedCommands.SelectedItem(1);
    d.cmdRemove.Enabled(true);
    d.cmdRemove.UserClick();
    EXPECT_EQ(rig.usedOrder().size(), static_cast<std::size_t>(n - 1));
    same();
}

TEST(frmConfigToolbar, DragFromAllCommandsDropsBeforeTheEntryUnderThePointer) {
    DialogRig rig;
    auto& d = rig.dialog;
    rig.commandsTab();
    const int row = d.ListUsedCommands.ItemHeight();
    d.ListAllCommands.Selected(rig.allIndex("cmdspell"), true);
    d.ListAllCommands.UserMouseDown(1, 0, 10, 10);
    d.ListUsedCommands.UserDragOver(d.ListAllCommands, 30, row + row / 2.0f);  // over the second entry
    EXPECT_EQ(d.DropPosition(), 2);
    d.ListUsedCommands.UserDragDrop(d.ListAllCommands, 30, row + row / 2.0f);
    d.ListAllCommands.UserCompleteDrag();
    EXPECT_EQ(rig.usedOrder(), (Names{"cmdbold", "cmdspell", "cmditalic", "_SepBar_2", "cmdunderline"}));
    EXPECT_EQ(rig.usedOrder(), rig.toolbarOrder("format"));
    EXPECT_FALSE(d.cmdAdd.Enabled());
    // Over no entry: appended at the end.
    d.ListAllCommands.Selected(rig.allIndex("cmdspell"), true);
    d.ListAllCommands.UserMouseDown(1, 0, 10, 10);
    d.ListUsedCommands.UserDragOver(d.ListAllCommands, 30, row * 40.0f);
    EXPECT_EQ(d.DropPosition(), 0);
    d.ListUsedCommands.UserDragDrop(d.ListAllCommands, 30, row * 40.0f);
    d.ListAllCommands.UserCompleteDrag();
    EXPECT_EQ(rig.usedOrder().back(), "cmdspell");
    EXPECT_EQ(rig.usedOrder(), rig.toolbarOrder("format"));
}

TEST(frmConfigToolbar, SeveralUsedEntriesDraggedMoveAsABlockAndDraggedOntoAllCommandsLeaveTheToolbar) {
    DialogRig rig;
    auto& d = rig.dialog;
    rig.commandsTab();
    const int row = d.ListUsedCommands.ItemHeight();
    auto drag = [&](ui::ListView& target, float y) {
        d.ListUsedCommands.UserMouseDown(1, 0, 30, row / 2.0f);
        target.UserDragOver(d.ListUsedCommands, 30, y);
        target.UserDragDrop(d.ListUsedCommands, 30, y);
        d.ListUsedCommands.UserCompleteDrag();
    };
    ASSERT_EQ(rig.usedOrder(), (Names{"cmdbold", "cmditalic", "_SepBar_2", "cmdunderline"}));
    d.ListUsedCommands.UserClickItem(1);
    d.ListUsedCommands.UserClickItem(2, ui::shift::Ctrl);
    drag(d.ListUsedCommands, row * 3 + row / 2.0f);  // over the fourth entry
    EXPECT_EQ(rig.usedKinds(), (Names{"bar", "cmdbold", "cmditalic", "cmdunderline"}));
    EXPECT_EQ(rig.usedOrder(), rig.toolbarOrder("format"));

    for (int i = 1; i <= d.ListUsedCommands.Count(); ++i) d.ListUsedCommands.Selected(i, i == 2 || i == 4);
    drag(d.ListAllCommands, 30);
    EXPECT_EQ(rig.usedKinds(), (Names{"bar", "cmditalic"}));
    EXPECT_EQ(rig.usedOrder(), rig.toolbarOrder("format"));

    // A list that takes no drops reports none.
    d.ListAllCommands.OLEDropMode(0);
    d.ListUsedCommands.Selected(2, true);
    d.ListUsedCommands.OLEDrag();
    EXPECT_FALSE(d.ListAllCommands.UserDragDrop(d.ListUsedCommands, 30, 30));
    d.ListUsedCommands.UserCompleteDrag();
    EXPECT_EQ(rig.usedKinds(), (Names{"bar", "cmditalic"}));
}

}  // namespace
}  // namespace scrivane
