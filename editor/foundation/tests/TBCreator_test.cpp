// TBCreator_test.cpp - the toolbar and menu builder over the built-in and a customised
// configuration: the toolbars, menus, popups and commands it asks the toolbar control for,
// customization saved and restored, and its script members.
#include "editor/foundation/TBCreator.h"

#include <gtest/gtest.h>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/InternalXML.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/tests/ToolbarDouble.h"
#include "toolbar/Automation.h"
#include "platform/com/ComError.h"

namespace scrivane {
namespace {

using testing::Calls;

// One configuration holding the special cases together: a command defined twice, a button written
// in capitals, a button without a definition, a name starting with "#", a caption whose key has no
// locale entry, and a feature that the rig does not load. Changing an element here shifts the
// exact call list expected below.
const char* kCustomised = R"(<?xml version="1.0"?>
<config product="Scrivane">
  <interface name="MyEdit" context="0">
    <menu name="format" textalignment="3" position="bottom">
      <caption localeref="nokey">Format</caption>
      <button command="cmdbold"/>
      <bar/>
      <button command="CMDITALIC"/>
      <space/>
      <button command="cmdfontsize"/>
      <button command="cmdunknown"/>
    </menu>
    <menu name="menubar" style="pulldown" newrow="0" tooltips="0" wrap="0">
      <caption>Menu</caption>
      <popup name="filemenu"><caption localeref="filecap">File</caption><button command="cmdsave"/></popup>
    </menu>
    <button command="cmdsave"/>
  </interface>
  <features>
    <standard>
      <command name="cmdbold" style="toggle"><caption>Bold</caption><tooltiptext>Bold text</tooltiptext><image key="bold"/></command>
      <command name="cmdbold"><caption>Second</caption></command>
      <command name="cmditalic" visible="0"><caption>Italic</caption></command>
      <command name="cmdfontsize" style="list" maxwidth="120px"><caption>Size</caption>
        <selections sorted="1"><listchoice command="cmdfontsize" data="#10" delimited=",">small , medium,large</listchoice></selections>
      </command>
      <cmd name="cmdsave" ref="savecap" key="save"/>
      <command name="#hidden"><caption>Never</caption></command>
    </standard>
    <spellcheck><command name="cmdspell"><caption>Spell</caption></command></spellcheck>
  </features>
</config>)";

struct BuilderRig : testing::ToolbarRig {
    // Passing false lets a second rig find the customization an earlier rig saved; the restore
    // test depends on it.
    explicit BuilderRig(bool fresh = true) : testing::ToolbarRig(fresh) {
        // These two features are the loaded ones. Commands defined under another feature, such as
        // spellcheck, are left out of the definitions.
        features.Add(std::make_shared<IFeature>(), "standard");
        features.Add(std::make_shared<IFeature>(), "customtag");
        // A caption with a key found here takes the locale's text, so "File" is shown as "&File";
        // "nokey" has no entry, and that menu keeps the text written in the configuration.
        locale.AddEntry("savecap", "Save");
        locale.AddEntry("filecap", "&File");
        // The locale is appended to the interface name to form the save name, as in "myedit409".
        menus.LocaleID("409");
        menus.ToolbarControl(face);
    }
    std::int16_t build(const std::string& xml) {
        // Expected to succeed also for configurations the builder later refuses: a wrong product
        // is still well-formed, and the refusal has to come from CreateToolbars.
        EXPECT_TRUE(config.OpenConfiguration(xml));
        // Forgets the calls of earlier builds, so that each expected list describes one build.
        face->calls.clear();
        return menus.CreateToolbars(&config, &locale, &features);
    }
    CConfigStore config;
    CLocale locale;
    CFeatureCollection features;
    // The builder is handed plain pointers to the three members above, so it stands last and is
    // destroyed before them.
    CTBCreator menus;
};

TEST(TBCreator, BuiltInConfiguration) {
    BuilderRig rig;
    EXPECT_EQ(rig.build(InternalXML::InternalConfig()), TBBuilt);
    const Calls expected = {
        "ToolbarAdd __SystemCommandBar__ '' align=1 style=0 options=1 position=1",
        "CommandAdd _SepBar_0 on __SystemCommandBar__ style=3 at=-1",
        "CommandAdd _Space_1 on __SystemCommandBar__ style=4 at=-1",
        "ToolbarAdd mainbar 'Installation Required' align=2 style=0 options=24 position=1",
        "CommandAdd cmdclientinstall on mainbar 'Client Installation Required' tip='Please run the client installation "
        "or contact your system administrator.' image=setup",
        "ToolbarModify __SystemCommandBar__ 0",
        "LocalizeItem customize ''",
    };
    // The whole list is compared, order included. The system bar comes first and uses up the
    // generated numbers 0 and 1, and it is modified again only after the other toolbars are in
    // place.
    EXPECT_EQ(rig.face->calls, expected);
    // Its interface allows no customization: nothing is restored or saved.
    EXPECT_EQ(rig.menus.SaveName(), "internalmenus409");
    EXPECT_FALSE(rig.menus.AllowCustomize());
    // The refusal is the builder's own: it answers False, and the control never receives a
    // SaveCustomize call.
    EXPECT_FALSE(rig.menus.SaveCustomization());
    EXPECT_TRUE(rig.face->only("SaveCustomize").empty());
    EXPECT_TRUE(rig.menus.ContextEnabled());
    // The definitions of loaded features only; the states of every command the control held.
    EXPECT_TRUE(rig.menus.CommandDefs().Exists("cmdcusttaginsert"));
    EXPECT_EQ(rig.menus.CommandDefs().Item("cmdclientinstall")->Image, "setup");
    // A state record exists for a command added during the build, without any status having been
    // requested for it.
    EXPECT_NE(rig.menus.CmdStateInfo("cmdclientinstall"), nullptr);
}

TEST(TBCreator, CustomisedConfigurationSavedAndRestored) {
    BuilderRig rig;
    EXPECT_EQ(rig.build(kCustomised), TBBuilt);
    const Calls expected = {
        "ToolbarAdd __SystemCommandBar__ '' align=1 style=0 options=1 position=1",
        "CommandAdd _SepBar_0 on __SystemCommandBar__ style=3 at=-1",
        "CommandAdd _Space_1 on __SystemCommandBar__ style=4 at=-1",
        "RestoreCustomize myedit409",
        "ToolbarAdd format 'Format' align=2 style=0 options=28 position=2",
        "CommandAdd cmdbold on format 'Bold' tip='Bold text' image=bold style=1",
        "CommandAdd _SepBar_2 on format style=3 at=-1",
        "CommandAdd cmditalic on format 'Italic' options=1",
        "CommandAdd _Space_3 on format style=4 at=-1",
        "CommandAdd cmdfontsize on format 'Size' options=4 style=5 width=120",
        "ToolbarAdd menubar 'Menu' align=2 style=1 options=4 position=1",
        "ToolbarAdd filemenu '&File' align=2 style=3 options=30 position=1 parent=menubar",
        "CommandAdd cmdsave on filemenu 'Save' tip='Save' image=save",
        "CommandAdd cmdsave on __SystemCommandBar__ 'Save' tip='Save' image=save",
        "ToolbarModify __SystemCommandBar__ 0",
        "LocalizeItem customize 'Customize...'",
    };
    // Buttons follow their definitions, not their spelling: CMDITALIC arrives as cmditalic, and
    // cmdunknown leaves no call. The generated numbers go on from the system bar, so format gets 2
    // and 3. "120px" is read as 120, a missing tip is filled from the caption in cmdsave, and the
    // button outside any menu lands on the system bar.
    EXPECT_EQ(rig.face->calls, expected);
    // The control was asked to restore, as the list shows, but nothing had been saved under that
    // name yet, so the menus were built from the configuration.
    EXPECT_FALSE(rig.menus.CustomizationRestored());
    // Follows context="0" on the interface element.
    EXPECT_FALSE(rig.menus.ContextEnabled());
    EXPECT_FALSE(rig.menus.CommandDefs().Exists("cmdspell"));  // its feature is not loaded
    EXPECT_FALSE(rig.menus.CommandDefs().Exists("#hidden"));
    EXPECT_EQ(rig.menus.CommandDefs().Item("cmdbold")->CaptionText, "Bold");  // the first definition wins
    auto size = rig.menus.CommandItem("cmdfontsize");
    ASSERT_TRUE(size && size->IsValid());
    // The blanks around "small" and "medium" are trimmed before the entries are sorted by their
    // text.
    EXPECT_EQ(size->AllListEntries("|"), "large|medium|small");  // sorted
    EXPECT_EQ(size->ListCommandName(0), "cmdfontsize");

    // Saved under the interface name and the locale, restored by the next build on a fresh control.
    EXPECT_TRUE(rig.menus.SaveCustomization());
    EXPECT_EQ(rig.face->calls.back(), "SaveCustomize myedit409");
    // Passing false keeps the customization just saved, while the toolbar control itself is new
    // and empty.
    BuilderRig again(false);
    EXPECT_EQ(again.build(kCustomised), TBBuilt);
    EXPECT_TRUE(again.menus.CustomizationRestored());
    // The restored layout already holds the menus, so the builder adds its system bar and nothing
    // else. The next check finds format on the control although no call added it.
    EXPECT_EQ(again.face->only("ToolbarAdd"), Calls{"ToolbarAdd __SystemCommandBar__ '' align=1 style=0 options=1 position=1"});
    EXPECT_NE(again.control.Toolbars(platform::com::Variant(std::string("format"))), nullptr);
    // The list entries are there after a restore too, so a restored command ends up with the same
    // choices as a newly built one.
    EXPECT_EQ(again.menus.CommandItem("cmdfontsize")->AllListEntries("|"), "large|medium|small");

    // A second build on the same control: later menus get a new row; after ForgetCustomization the
    // saved layout is skipped once and the first menu starts a row of its own again.
    EXPECT_EQ(again.build(kCustomised), TBBuilt);
    EXPECT_TRUE(again.menus.CustomizationRestored());
    again.menus.ForgetCustomization();
    // Clears away the toolbars left by the earlier builds. The next build skips the saved layout
    // and must therefore add format itself.
    again.control.ToolbarModify("", etbToolbarModifyDelete);
    EXPECT_EQ(again.build(kCustomised), TBBuilt);
    EXPECT_FALSE(again.menus.CustomizationRestored());
    EXPECT_TRUE(again.face->only("RestoreCustomize").empty());
    // The options match those of the very first build. Using at(0) turns a missing call into a
    // reported exception instead of a read past the end.
    EXPECT_EQ(again.face->only("ToolbarAdd format").at(0), "ToolbarAdd format 'Format' align=2 style=0 options=28 position=2");
    EXPECT_EQ(again.build(kCustomised), TBBuilt);  // restores again: nothing skipped any more
    EXPECT_EQ(again.face->only("RestoreCustomize").size(), 1u);
}

TEST(TBCreator, InterfaceSettingsAndRefusals) {
    struct Case {
        const char* name;
        std::string xml;
        std::int16_t result;
        const char* saveName;
        bool menusHidden;
        std::size_t toolbarsAdded;  // besides the hidden system bar
    };
    // The menu has no buttons, so a case that builds it adds a toolbar but no commands; the state
    // count checked below depends on that.
    const std::string menu = R"(<menu name="m"><caption>M</caption></menu>)";
    const Case cases[] = {
        {"other product", R"(<config product="other"><interface>)" + menu + "</interface></config>", TBNoConfiguration,
         "standard", false, 0},
        {"no product", "<config><interface>" + menu + "</interface></config>", TBNoConfiguration, "standard", false, 0},
        {"no interface", R"(<config product="scrivane">)" + menu + "</config>", TBBuilt, "standard", false, 1},
        {"interface off", R"(<config product="scrivane"><interface enabled="false">)" + menu + "</interface></config>",
         TBBuilt, "standard409", false, 0},
        {"menus hidden", R"(<config product="scrivane"><interface visible="0">)" + menu + "</interface></config>",
         TBBuilt, "standard409", true, 1},
        {"menu off", R"(<config product="scrivane"><interface><menu name="m" enabled="no"/></interface></config>)",
         TBBuilt, "standard409", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since the save name, the hidden flag and the toolbars would
        // otherwise carry over from the case before.
        BuilderRig rig;
        EXPECT_EQ(rig.build(c.xml), c.result);
        // Without an accepted interface the name stays plain "standard". An interface without a
        // name also gives "standard", but with the locale behind it: "standard409".
        EXPECT_EQ(rig.menus.SaveName(), c.saveName);
        EXPECT_EQ(rig.menus.MenusHidden(), c.menusHidden);
        // The 1 is the system bar, which is added even when the product does not match and no menu
        // follows.
        EXPECT_EQ(rig.face->only("ToolbarAdd").size(), 1 + c.toolbarsAdded);
        if (c.menusHidden) {
            // Hiding the menus does not skip building them: the toolbar was added as counted
            // above, and the control as a whole is made invisible.
            EXPECT_FALSE(rig.control.Visible());
        }
        // The states follow the commands the control holds, whatever the configuration said.
        EXPECT_EQ(rig.menus.AllCmdStateInfo().Count(), 2);
    }
    BuilderRig rig;
    // A null configuration is answered with a result code, the same one as a configuration for
    // another product.
    EXPECT_EQ(rig.menus.CreateToolbars(nullptr, &rig.locale, &rig.features), TBNoConfiguration);
    CTBCreator none;
    // This builder was never given a toolbar control, which has a result code of its own.
    EXPECT_EQ(none.CreateToolbars(&rig.config, &rig.locale, &rig.features), TBNoControl);
}

TEST(TBCreator, WordsOfTheConfiguration) {
    EXPECT_EQ(CTBCreator::CaptionAlignmentValue("0"), etbCaptionAlignTop);
    EXPECT_EQ(CTBCreator::CaptionAlignmentValue("3"), etbCaptionAlignBottom);
    EXPECT_EQ(CTBCreator::CaptionAlignmentValue("1"), etbCaptionAlignLeft);
    // An unknown word falls back to a default that differs by kind: no caption alignment here, and
    // for the others the top position, the icon style and the default command style. Known values
    // may be digits or words, and "LIST" shows that case does not matter.
    EXPECT_EQ(CTBCreator::CaptionAlignmentValue("middle"), etbCaptionAlignNone);
    EXPECT_EQ(CTBCreator::PositionValue("sideways"), etbLocationTop);
    EXPECT_EQ(CTBCreator::PositionValue("none"), etbLocationNone);
    EXPECT_EQ(CTBCreator::ToolbarStyleValue("context"), etbMenuStylePopup);
    EXPECT_EQ(CTBCreator::ToolbarStyleValue("fancy"), etbMenuStyleIcon);
    EXPECT_EQ(CTBCreator::CommandStyleValue("LIST"), etbStyleListBox);
    EXPECT_EQ(CTBCreator::CommandStyleValue("fancy"), etbStyleDefault);
}

TEST(TBCreator, FailureInALevelEndsOnlyThatLevel) {
    // A maxwidth past the 16-bit range ends the walk of its feature's level: later commands of that
    // feature are not defined, those of the next feature are.
    BuilderRig rig;
    // 40000 is above 32767, the largest signed 16-bit value. The failure is not passed on to the
    // caller: the build still answers TBBuilt.
    EXPECT_EQ(rig.build(R"(<config product="scrivane"><features>
        <standard><command name="cmdwide" maxwidth="40000"/><command name="cmdafter"/></standard>
        <customtag><command name="cmdlater"/></customtag></features></config>)"),
              TBBuilt);
    EXPECT_FALSE(rig.menus.CommandDefs().Exists("cmdafter"));
    EXPECT_TRUE(rig.menus.CommandDefs().Exists("cmdlater"));
}

TEST(TBCreator, ImagesAndChoicesOfDefinitions) {
    BuilderRig rig;
    EXPECT_EQ(rig.build(R"(<config product="scrivane"><features><standard>
        <command name="cmdpic"><image src="/srv/Images/Pic.GIF"/><selections><listchoice>x</listchoice></selections></command>
        <command name="cmdkey"><image key="Bold"/></command>
        <cmd name="cmdshort" src="/srv/Images/Short.png" key="ignored"/>
        <command name="cmdlist" style="5"><selections><listchoice command="cmda" localeref="savecap"/>
          <listchoice command="cmdb" data="7">Two</listchoice><listchoice enabled="0">Off</listchoice></selections></command>
      </standard></features></config>)"),
              TBBuilt);
    const auto& defs = rig.menus.CommandDefs();
    EXPECT_EQ(defs.Item("cmdpic")->Image, "/srv/Images/Pic.GIF");  // the case of a path is kept
    EXPECT_EQ(defs.Item("cmdpic")->CmdListItemCount(), 0);        // choices of a command that is no list
    // A key is turned to lower case, unlike the path above, whose case matters on disk.
    EXPECT_EQ(defs.Item("cmdkey")->Image, "bold");
    // Where the short form has both, the path in src wins over the key.
    EXPECT_EQ(defs.Item("cmdshort")->Image, "/srv/Images/Short.png");
    const auto& list = *defs.Item("cmdlist");
    // Three choices are written but two stored, because the one with enabled="0" is left out. The
    // style given as the number 5 makes this a list, so its choices are kept.
    ASSERT_EQ(list.CmdListItemCount(), 2);
    // Indexes start at 0. This choice has no text of its own and takes "Save" from the locale
    // through its key.
    EXPECT_EQ(list.CmdListItemTextIdx(0), "Save");
    EXPECT_EQ(list.CmdListItemNameIdx(1), "cmdb");
    EXPECT_EQ(list.CmdListItemDataIdx(1), 7);
    EXPECT_EQ(list.CmdListItemTextIdx(2), "");  // past the items stored
}

TEST(TBCreator, ScriptMembers) {
    CTBCreator unset;
    std::string name;
    // Without a toolbar control the members answer in three ways: the separator raises an error,
    // ToolbarAdd returns an error code, and CommandAdd returns null. Callers have to handle the
    // one that applies.
    EXPECT_THROW(unset.SeparatorBarAdd(name, "x"), platform::com::ComError);
    EXPECT_EQ(unset.ToolbarAdd("x", "", 0, 0, 0, 0), etbErrorNoToolbars);
    EXPECT_EQ(unset.CommandAdd(name, "", "", "", 0, 0), nullptr);

    BuilderRig rig;
    CTBCreator& m = rig.menus;
    EXPECT_EQ(m.ToolbarAdd("bar1", "Bar 1", etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop), 0);
    // A name already in use is refused with the same code that a missing control gives, so the
    // code alone does not tell the two apart.
    EXPECT_EQ(m.ToolbarAdd("bar1", "Again", etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop), etbErrorNoToolbars);
    // Separator and space share one counter, which advances also when the control refuses.
    EXPECT_TRUE(m.SeparatorBarAdd(name, "bar1"));
    EXPECT_EQ(name, "_SepBar_0");
    EXPECT_TRUE(m.SeparatorSpaceAdd(name, "bar1"));
    EXPECT_EQ(name, "_Space_1");
    // The refused call still takes number 2, which is why the next separator is _SepBar_3.
    // Generated names can have gaps, but a number is not given out twice.
    EXPECT_FALSE(m.SeparatorBarAdd(name, "nosuchbar"));
    EXPECT_TRUE(m.SeparatorBarAdd(name, "bar1"));
    EXPECT_EQ(name, "_SepBar_3");
    // A separator by CommandAdd answers nothing and names it; a context command's state loses "__".
    name = "ignored";
    EXPECT_EQ(m.CommandAdd(name, "", "", "", 0, etbStyleSeparator, "bar1"), nullptr);
    EXPECT_EQ(name, "_SepBar_4");
    std::string twin = "__cmdcopy";
    // The name goes in as a variable because CommandAdd can write a generated name back into it.
    ASSERT_NE(m.CommandAdd(twin, "Copy", "", "", 0, 0, "bar1"), nullptr);
    EXPECT_NE(m.CmdStateInfo("cmdcopy"), nullptr);
    // The record is filed under the name without "__", so a command and its context twin share one
    // state, and looking it up by the full twin name finds nothing.
    EXPECT_EQ(m.CmdStateInfo("__cmdcopy"), nullptr);
    // The style is read off the generated prefix, so the prefixes and this function have to change
    // together.
    EXPECT_EQ(CTBCreator::CommandNameStyle("_SepBar_4"), etbStyleSeparator);
    EXPECT_EQ(CTBCreator::CommandNameStyle("_Space_1"), etbStylePlaceholder);
    EXPECT_EQ(CTBCreator::CommandNameStyle("cmdcopy"), etbStyleDefault);

    // The about command follows HideAbout and ShowAbout at once, and a later build defines it hidden.
    std::string about = "cmdabout";
    m.CommandAdd(about, "About", "", "", 0, 0, "bar1");
    // The answer is whether the command was hidden before the call: False at first, True on the
    // second HideAbout, and True again from ShowAbout, which finds it hidden.
    EXPECT_FALSE(m.HideAbout());
    EXPECT_TRUE(m.HideAbout());
    EXPECT_FALSE(m.CommandItem("cmdabout")->CmdVisible());
    EXPECT_TRUE(m.ShowAbout());
    EXPECT_TRUE(m.CommandItem("cmdabout")->CmdVisible());

    // The font: name, size and bold; the colour is left alone.
    rig.control.Font(nullptr);
    // The font was cleared just before, so the name, size and bold read below can come from this
    // call alone.
    m.MenuFont("Arial", 10, true, 0xFF);
    EXPECT_EQ(rig.control.Font().name, "Arial");
    EXPECT_EQ(rig.control.Font().size, 10);
    EXPECT_TRUE(rig.control.Font().bold);

    // The control is addressed by the full name with "__", unlike the state records. The index -1
    // is passed on unchanged and leaves the choice to the name.
    m.CommandDelete("__cmdcopy", "bar1", -1);
    EXPECT_EQ(rig.face->calls.back(), "CommandModify __cmdcopy 0 on bar1 index=-1");
    m.PopupMenu("bar1", "cmdabout");
    EXPECT_EQ(rig.face->calls.back(), "PopupMenu bar1 relative=cmdabout");

    EXPECT_EQ(m.ToolbarSaveDirectory(), rig.folder.string());
}

// The builder as a page's script reaches it: members by name and by dispatch id, the command name
// given back through the first argument, the state records and their list; a face kept after the
// builder went raises 91.
TEST(TBCreator, ScriptFaceByNameAndDispatchId) {
    using platform::com::Variant;
    using platform::com::VarType;
    // The arguments are taken by value, so anything written back into them is lost. Checks on a
    // returned name call the object directly with a vector of their own.
    auto call = [](const platform::com::ObjectRef& o, const char* member, std::vector<Variant> args) {
        return o->call(member, args);
    };
    auto number = [](const platform::com::ComError& e) { return e.number(); };
    // Declared outside the block so that it outlives the builder; the last check needs a face
    // whose builder is gone.
    platform::com::ObjectRef face;
    {
        BuilderRig rig;
        face = rig.menus.Object();
        EXPECT_EQ(face, rig.menus.Object());  // one face for the builder's life
        EXPECT_EQ(face->typeName(), "CTBCreator");
        // The member is written in lower case on purpose: names are matched without regard to
        // case.
        EXPECT_EQ(call(face, "toolbaradd", {"bar1", "Bar 1", etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop}),
                  Variant(std::int16_t{0}));
        // A command: its item comes back; the state record answers through its own face.
        Variant item = call(face, "CommandAdd", {"cmdcopy", "Copy", "Copy it", "", 0, etbStyleDefault, "bar1"});
        ASSERT_EQ(item.type(), VarType::Object);
        EXPECT_EQ(item.asObject()->get("CmdName"), Variant("cmdcopy"));
        EXPECT_EQ(rig.face->calls.back(), "CommandAdd cmdcopy on bar1 'Copy' tip='Copy it'");
        // A separator by CommandAdd gives its generated name back in the first argument.
        std::vector<Variant> args{"ignored", "", "", "", 0, etbStyleSeparator, "bar1"};
        EXPECT_EQ(face->call("CommandAdd", args).type(), VarType::Object);
        // The text passed in is replaced, which is how a script learns the generated name.
        EXPECT_EQ(args[0], Variant("_SepBar_0"));
        args = {"", "bar1"};
        EXPECT_EQ(face->call("SeparatorSpaceAdd", args), Variant(true));
        EXPECT_EQ(args[0], Variant("_Space_1"));

        call(face, "RequestStatus", {"cmdcopy", false});
        Variant info = call(face, "CmdStateInfo", {"CMDCOPY"});
        ASSERT_EQ(info.type(), VarType::Object);
        EXPECT_EQ(info.asObject()->get("ChangeState"), Variant(true));
        // "Nothing" still has the type Object, with a null reference inside, so a caller must test
        // the reference and not the type.
        EXPECT_EQ(call(face, "CmdStateInfo", {"nosuch"}).type(), VarType::Object);
        EXPECT_EQ(call(face, "CmdStateInfo", {"nosuch"}).asObject(), nullptr);
        Variant list = face->get("AllCmdStateInfo");
        ASSERT_EQ(list.type(), VarType::Object);
        EXPECT_EQ(call(list.asObject(), "Exists", {"cmdcopy"}), Variant(true));
        // The separator and the space added above have no record here, so cmdcopy is the only one.
        // The list counts from 1, as the next line shows.
        EXPECT_EQ(call(list.asObject(), "Count", {}), Variant(std::int32_t{1}));
        EXPECT_EQ(call(list.asObject(), "Item", {1}).asObject()->get("CmdName"), Variant("cmdcopy"));

        // By dispatch id: 9 is CommandDelete, here by position 1 on the bar.
        auto& automation = static_cast<Automation&>(*face);
        std::vector<Variant> del{"cmdcopy", "bar1", 1};
        automation.Invoke(9, CallKind::Method, del);
        EXPECT_EQ(rig.face->calls.back(), "CommandModify cmdcopy 0 on bar1 index=1");
        try {
            call(face, "NoSuchMember", {});
            ADD_FAILURE() << "an unknown member answered";
        } catch (const platform::com::ComError& e) {
            // 438 is the Visual Basic error for a member the object does not have.
            EXPECT_EQ(number(e), 438);
        }
        rig.menus.ReleaseReferences();
        // The builder is still alive but has let go of its control, so the face answers with a
        // null object and raises no error. That differs from the 91 expected once the builder
        // itself is gone.
        EXPECT_EQ(call(face, "CommandItem", {"cmdcopy"}).asObject(), nullptr);  // no control: nothing
    }
    try {
        call(face, "HideAbout", {});
        ADD_FAILURE() << "a face without its builder answered";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(number(e), 91);
    }
}

TEST(TBCreator, StatusRefreshTouchesOnlyChangedCommandsAndTheirTwins) {
    BuilderRig rig;
    CTBCreator& m = rig.menus;
    m.ToolbarAdd("bar1", "Bar 1", etbCaptionAlignBottom, etbMenuStyleIcon, 0, etbLocationTop);
    m.ToolbarAdd("scrv_popup", "Scrivane", etbCaptionAlignBottom, etbMenuStylePopup, 0, etbLocationNone);
    // The name is a fresh string on each round, because CommandAdd needs a variable it can write
    // to.
    for (std::string name : {"cmdcut", "cmdpaste"}) m.CommandAdd(name, name, "", "", 0, 0, "bar1");
    std::string twin = "__cmdcut";
    m.CommandAdd(twin, "Cut", "", "", 0, 0, "scrv_popup");
    // Reads the gray flag from the control's own item, so the checks show what reached the toolbar
    // and not what the builder merely noted.
    auto gray = [&](const char* name) { return rig.control.CommandItem(platform::com::Variant(std::string(name)))->CmdGray(); };

    // Refresh 1: one party disables cut, another asks nothing about paste.
    m.RequestAllStatus(false, true);
    m.RequestStatus("cmdcut", false);
    m.RequestStatus("cmdnever", false);  // no record: ignored
    // Requests are only collected until this call, which carries the outcome to the control.
    m.ApplyStatusChanges();
    EXPECT_TRUE(gray("cmdcut"));
    // The twin on the popup was never named in a request. It goes gray because it shares the
    // record of cmdcut, while cmdpaste, about which nothing was asked, stays as it was.
    EXPECT_TRUE(gray("__cmdcut"));
    EXPECT_FALSE(gray("cmdpaste"));
    // Refresh 2: disable and enable of cut in one refresh: enabled wins.
    m.RequestAllStatus(false, true);
    m.RequestStatus("cmdcut", false);
    m.RequestStatus("cmdcut", true);
    m.ApplyStatusChanges();
    // The new refresh starts afresh: the disable of the first one does not linger, and one
    // enabling party outweighs the disabling one for the command and its twin alike.
    EXPECT_FALSE(gray("cmdcut"));
    EXPECT_FALSE(gray("__cmdcut"));
}

}  // namespace
}  // namespace scrivane
