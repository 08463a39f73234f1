// FeatureContextMenu_test.cpp - the context menu the collection assembles on the toolbar control:
// "Menus", the control's own entry, the features' entries in load order, separators only between
// entries; and the customization saved with the menu detached.
#include <gtest/gtest.h>

#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/tests/ToolbarDouble.h"

using namespace scrivane;
using scrivane::testing::Calls;

namespace {

// A feature that adds its entries, each list ending with a separator request.
class CMenuFeature : public IFeature {
public:
    explicit CMenuFeature(std::vector<std::pair<std::string, std::string>> entries) : entries_(std::move(entries)) {}
    // The separator is asked for even when there are no entries, so a feature with an empty list
    // makes a lone request. The menu has to cope with that without showing two separators in a row
    // or one at the end.
    void AddContextMenu(CContextMenu* menu) override {
        for (auto& [caption, command] : entries_) menu->Add(caption, command, false);
        menu->AddSeparator();
    }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

// The rig switches the context menu on and gives the menus the recording toolbar `face` before the
// collection is attached. `fw` is declared before `features` and so outlives it.
struct ContextRig : scrivane::testing::ToolbarRig {
    CFramework fw;
    CFeatureCollection features;
    ContextRig() {
        fw.Menus()->ToolbarControl(face);
        fw.Menus()->ContextEnabled(true);
        features.Init(&fw);
        features.Add(std::make_shared<CMenuFeature>(std::vector<std::pair<std::string, std::string>>{{"Cut", "cmdcut"}}),
                     "standard");
        // A feature without entries between two that have some: its separator request must not add
        // a second separator between "Cut" and "Insert Table".
        features.Add(std::make_shared<CMenuFeature>(std::vector<std::pair<std::string, std::string>>{}), "edithtml");
        features.Add(std::make_shared<CMenuFeature>(
                         std::vector<std::pair<std::string, std::string>>{{"Insert Table", "cmdinserttable"}}),
                     "table");
    }
    Calls entries() const {
        Calls out;
        // "CommandAdd " is 11 characters long, so the name starts at 11 and ends before " on ".
        // From "CommandAdd __syscmdmenus on scrv_popup ..." this takes "__syscmdmenus".
        for (auto& line : face->only("CommandAdd")) out.push_back(line.substr(11, line.find(" on ") - 11));
        return out;
    }
};

}  // namespace

TEST(FeatureContextMenu, MenusTheControlsEntryThenTheFeaturesWithSeparatorsBetween) {
    struct Case {
        std::string systemCommand, systemCaption;
        Calls expected;
    };
    // With an empty system command the control has no entry, and the separator that would follow
    // it is missing too: two separators instead of three.
    const Case cases[] = {
        {"", "", {"__syscmdmenus", "_SepBar_0", "__cmdcut", "_SepBar_1", "__cmdinserttable"}},
        {"cmdsourcemenu", "Source",
         {"__syscmdmenus", "_SepBar_0", "__cmdsourcemenu", "_SepBar_1", "__cmdcut", "_SepBar_2", "__cmdinserttable"}},
    };
    for (const auto& c : cases) {
        ContextRig rig;
        // Drops what building the rig recorded, so that entries() sees this one menu only.
        rig.face->calls.clear();
        rig.features.ShowContextMenu(c.systemCommand, c.systemCaption);
        EXPECT_EQ(rig.entries(), c.expected) << c.systemCommand;
        // The popup has to be the last call, as commands added after it would come too late for
        // the menu being shown.
        EXPECT_EQ(rig.face->calls.back(), "PopupMenu scrv_popup");
        // Positions count from 1, and one past the end throws rather than giving an empty name.
        EXPECT_EQ(rig.features.ContextCommand(1), "__syscmdmenus");
        EXPECT_THROW(rig.features.ContextCommand(40), platform::com::ComError);
    }
}

TEST(FeatureContextMenu, TheMenusEntryIsLocalizedAndAReshowStartsAfresh) {
    ContextRig rig;
    rig.fw.Locale()->AddEntry("btnMenus", "Leisten");
    // The first showing fills the menu; only the second is looked at, since leftovers show up only
    // there.
    rig.features.ShowContextMenu("", "");
    rig.face->calls.clear();
    rig.features.ShowContextMenu("", "");
    EXPECT_EQ(rig.face->only("CommandAdd").front(), "CommandAdd __syscmdmenus on scrv_popup 'Leisten' at=-1");
    // Menus, Cut and Insert Table: separators are not counted, and a menu that kept the first
    // showing's entries would count more than 3.
    EXPECT_EQ(rig.features.ContextMenu()->Count(), 3);
}

TEST(FeatureContextMenu, OffInTheInterfaceNothingIsShown) {
    ContextRig rig;
    rig.fw.Menus()->ContextEnabled(false);
    // Cleared after the switch, so that calls made by the setup or by switching off are not taken
    // for a menu being shown.
    rig.face->calls.clear();
    rig.features.ShowContextMenu("cmdsourcemenu", "Source");
    EXPECT_TRUE(rig.face->calls.empty());
}

TEST(FeatureContextMenu, SavingTheCustomizationDetachesTheMenuFirst) {
    ContextRig rig;
    rig.features.ShowContextMenu("", "");
    // Makes sure the menu is attached after being shown; otherwise the null expected after the
    // save would prove nothing.
    ASSERT_NE(rig.features.ContextMenu()->Framework(), nullptr);
    rig.face->calls.clear();
    rig.features.SaveCustomization();
    EXPECT_EQ(rig.features.ContextMenu()->Framework(), nullptr);
    EXPECT_EQ(rig.features.ContextMenu()->Count(), 0);
    // The popup toolbar went before anything was saved.
    ASSERT_FALSE(rig.face->calls.empty());
    // The log was cleared after the menu was shown, so this single change of the popup toolbar
    // belongs to the save.
    EXPECT_EQ(rig.face->only("ToolbarModify scrv_popup").size(), 1u);
}
