// Standard_test.cpp - the standard feature in a real editor control: its command table as the
// configuration shapes it, what each command runs on the document with its argument, the states
// it reports for a caret, a text selection, a selected picture and a read-only document, the
// lists the status refresh keeps in step with the selection, and its context-menu entries.
#include <gtest/gtest.h>

#include "editor/commands/ColorLib.h"
#include "editor/commands/Standard.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/foundation/ContextMenu.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/dialogs/FontDialog.h"
#include "platform/dom/dialogs/PromptDialog.h"
#include "toolbar/CommandItem.h"

namespace scrivane {
namespace {

using testing::ScrivanePage;
namespace dom = platform::dom;

constexpr const char* kDoc =
    "<html><body><p>Hello world</p><p><img src=\"a.gif\"></p></body></html>";

struct StandardEditor {
    ScrivanePage page{true, registerCommandFeatures};
    Scrivane& control = page.ready(kDoc);
    std::shared_ptr<CStandard> standard = std::dynamic_pointer_cast<CStandard>(control.Features()->Item("standard"));
    std::shared_ptr<dom::Document> dom = control.EditingHost()->Component()->DOM();
    // What the user does in the component's dialog that comes up: Cancel unless a test says.
    std::function<void(dom::dialogs::PromptDialog&)> answer = [](dom::dialogs::PromptDialog& d) { d.cmdCancel.Value(true); };
    std::vector<std::string> dialogs;

    StandardEditor() {
        control.EditingHost()->Prompts()->Shown = [this](dom::dialogs::PromptDialog& d) {
            dialogs.push_back(d.Caption());
            page.loop.Post([this, &d] { answer(d); });
        };
    }

    dom::Element& para() { return *dom->getElementsByTagName("p").front(); }
    // "world" of the first paragraph selected, or the caret inside it.
    void selectWord() {
        auto text = para().firstChild()->shared_from_this();
        dom->selection().setRange({text, 6}, {text, 11});
    }
    void caret() {
        auto text = para().firstChild()->shared_from_this();
        dom->selection().setRange({text, 3}, {text, 3});
    }
    void picture() { dom->selection().selectControls({dom->getElementsByTagName("img").front()}); }
    std::int32_t state(const std::string& name) {
        std::string n = name;
        return standard->QueryStatus(n);
    }
    std::int32_t run(const std::string& name, const std::string& text = {}, std::int32_t data = 0) {
        std::string n = name, t = text;
        return standard->ExecCommand(n, t, data);
    }
    std::string body() { return dom->body()->innerHTML(); }
};

TEST(StandardTable, RowsFollowTheFixedListAndTheConfiguration) {
    StandardEditor e;
    ASSERT_TRUE(e.standard);
    ASSERT_TRUE(e.standard->CommandsBuilt());
    const auto& rows = e.standard->Commands();
    // Switched off in the configuration: no row; a forced row stays whatever it says.
    EXPECT_EQ(e.standard->CommandIndex("cmdstrike"), 0);
    EXPECT_EQ(e.standard->CommandIndex("cmdpastetext"), 0);
    EXPECT_NE(e.standard->CommandIndex("cmdselectall"), 0);
    EXPECT_NE(e.standard->CommandIndex("xcmdinsertparagraph"), 0);
    // 84 fixed rows less the two switched off, plus the configured xcmd.
    EXPECT_EQ(rows.size(), 83u);
    EXPECT_EQ(rows.front().strMenuCommand, "cmdbold");
    EXPECT_EQ(rows.back().strMenuCommand, "xcmdinsertparagraph");
    EXPECT_EQ(e.standard->CommandIndex("CMDBOLD"), 0);  // names compare exactly
    // The toolbar's styles are remembered: toggles and lists get states of their own.
    EXPECT_EQ(rows[static_cast<std::size_t>(e.standard->CommandIndex("cmdbold") - 1)].eCmdType, 1);
    EXPECT_EQ(rows[static_cast<std::size_t>(e.standard->CommandIndex("cmdfontsize") - 1)].eCmdType, 5);
    EXPECT_EQ(rows[static_cast<std::size_t>(e.standard->CommandIndex("cmdundo") - 1)].eCmdType, 0);
    // The lists the table build loaded.
    EXPECT_EQ(e.standard->FontSizePosition(3), 3);
    EXPECT_EQ(e.standard->FontSizePosition(4), 4);
    EXPECT_EQ(e.standard->FontSizePosition(5), 0);
    EXPECT_EQ(e.standard->BlockFormatCaption("Heading 1"), "Heading 1");
    EXPECT_EQ(e.standard->BlockFormatCaption("Normal"), "Normal text");
    EXPECT_EQ(e.standard->BlockFormatFromCaption("Normal text"), "Normal");
    EXPECT_EQ(e.standard->BlockFormatFromCaption("nothing"), "Normal");
    EXPECT_EQ(e.standard->BlockFormatFromCommand("cmdheading2"), "Heading 2");
    EXPECT_EQ(e.standard->BlockFormats()[15].strFormatName, "Paragraph");
    EXPECT_EQ(CStandard::ColorListPosition(e.standard->FontColors(), "#0000FF"), 2);
    EXPECT_EQ(CStandard::ColorListPosition(e.standard->FontColors(), "0"), 0);
    EXPECT_EQ(CStandard::ColorListPosition(e.standard->FontColors(), "#123456"), 0);
}

// One command: what it runs, with what, and the states it reports for a caret, the selected word,
// a selected picture and the read-only document.
struct CommandCase {
    const char* name;
    std::int32_t id;           // the component command of its row (0: none)
    const char* text;          // text data
    std::int32_t data;         // number
    const char* argument;      // the argument the component gets ("" none)
    const char* after;         // the first paragraph after running it on the selected word
    std::int32_t result;       // 0 on the general path, 3 for a step of its own or a prefix
    std::int32_t caret, selection, control, readOnly;
};

const CommandCase kCommands[] = {
    {"cmdbold", 5000, "", 0, "", "Hello <STRONG>world</STRONG>", 0, 3, 3, 1, 1},
    {"cmditalic", 5023, "", 0, "", "Hello <EM>world</EM>", 0, 3, 3, 1, 1},
    {"cmdfontsize", 5045, "", 3, " 3", "Hello <FONT size=3>world</FONT>", 0, 3, 3, 1, 1},
    {"cmdfontsize5", 0, "", 0, "", "Hello <FONT size=5>world</FONT>", 3, 0, 0, 0, 0},
    {"cmdfontcolorvalue", 5046, "", 255, "", "Hello <FONT color=#0000FF>world</FONT>", 3, 3, 3, 1, 1},
    {"cmdfontcolor", 5046, "#FF0000", 0, "#FF0000", "Hello <FONT color=#FF0000>world</FONT>", 0, 3, 3, 1, 1},
    {"cmdfontname", 5044, "Georgia", 0, "Georgia", "Hello <FONT face=Georgia>world</FONT>", 0, 3, 3, 1, 1},
    {"cmdheading1", 0, "", 0, "", "", 3, 0, 0, 0, 0},
    {"cmdheaderlevel", 5043, "Heading 2", 0, "Heading 2", "", 0, 3, 3, 1, 1},
    {"cmdindentright", 5018, "", 0, "", "", 0, 3, 3, 1, 1},
    {"cmdcopy", 5002, "", 0, "", "Hello world", 0, 1, 3, 3, 3},
    {"cmdselectall", 5035, "", 0, "", "Hello world", 0, 3, 3, 3, 3},
    {"cmdsub", 0, "", 0, "", "Hello <SUB>world</SUB>", 0, 3, 3, 1, 1},
    {"cmdhr", 0, "", 0, "", "Hello <HR>", 0, 3, 3, 3, 1},
    {"cmdfont", 5009, "", 0, "", "Hello world", 0, 1, 3, 1, 1},
    {"cmdprop", 5052, "", 0, "", "Hello world", 0, 1, 1, 3, 1},
    {"xcmdinsertparagraph", 0, "", 0, "", "Hello&nbsp;", 3, 0, 0, 0, 0},
};

TEST(StandardTable, EachCommandRunsItsComponentCommandAndReportsItsStates) {
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.name);
        StandardEditor e;
        EXPECT_EQ(e.standard->CommandId(c.name), c.id);
        if (c.id != 0) {
            EXPECT_EQ(e.standard->CommandArgument(c.id, c.text, c.data, c.name), c.argument);
        }
        e.caret();
        EXPECT_EQ(e.state(c.name), c.caret);
        e.picture();
        EXPECT_EQ(e.state(c.name), c.control);
        e.selectWord();
        EXPECT_EQ(e.state(c.name), c.selection);
        // A plain command gives 0 on the general path and 3 on a step of its own.
        const std::int32_t result = e.run(c.name, c.text, c.data);
        EXPECT_EQ(result, c.result);
        if (*c.after) {
            EXPECT_EQ(e.para().innerHTML(), c.after) << e.body();
        }
        e.control.ReadOnly(true);
        EXPECT_EQ(e.state(c.name), c.readOnly);
    }
}

TEST(StandardTable, TheFontAndPropertiesCommandsAskInTheComponentsDialogs) {
    StandardEditor e;
    e.selectWord();
    e.answer = [](dom::dialogs::PromptDialog& d) {
        auto& font = static_cast<dom::dialogs::FontDialog&>(d);
        font.cboFace.Text("Georgia");
        font.chkItalic.Value(platform::ui::check::Checked);
        font.cmdOK.Value(true);
    };
    e.run("cmdfont");
    EXPECT_EQ(e.para().innerHTML(), "Hello <FONT face=Georgia><EM>world</EM></FONT>");
    e.run("cmdundo");
    EXPECT_EQ(e.para().innerHTML(), "Hello world");
    // The picture's properties: cancelled, nothing changes.
    e.picture();
    e.answer = [](dom::dialogs::PromptDialog& d) { d.cmdCancel.Value(true); };
    e.run("cmdprop");
    EXPECT_EQ(e.dialogs, (std::vector<std::string>{"Font", "Picture Properties"}));
    EXPECT_EQ(e.dom->getElementsByTagName("img").front()->outerHTML(), "<IMG src=\"a.gif\">");
}

TEST(StandardTable, HeadingsIndentsAndUndoOnTheParagraph) {
    StandardEditor e;
    e.selectWord();
    e.run("cmdheading1");
    EXPECT_EQ(e.body().substr(0, 20), "<H1>Hello world</H1>");
    e.run("cmdheaderlevel", "Normal text");
    EXPECT_EQ(e.body().substr(0, 18), "<P>Hello world</P>");
    e.run("cmdundo");
    e.run("cmdundo");
    EXPECT_EQ(e.body().substr(0, 18), "<P>Hello world</P>");
    // Outside the WYSIWYG view nothing runs: 1 for a command of the table, 0 for any other.
    e.control.Framework()->ViewQuality(VIEW_RAW);
    EXPECT_EQ(e.run("cmdbold"), 1);
    EXPECT_EQ(e.run("cmdnosuch"), 0);
}

// A character by its code: from the text data's first character, or from the number in the name;
// a number a Long cannot hold is an error that inserts nothing.
TEST(StandardTable, CharacterCodesInsertTheirReferenceAndANumberOutOfRangeNothing) {
    struct Case {
        const char* name;
        const char* text;
        std::int32_t result;
        const char* after;  // the first paragraph, "world" replaced
    };
    const Case cases[] = {
        {"cmdchr", "  A", 3, "Hello A"},
        {"cmdchr8364", "", 3, "Hello \xE2\x82\xAC"},
        {"cmdchr65.5", "", 3, "Hello B"},
        {"cmdchr2147483647", "", 3, nullptr},
        {"cmdchr2147483648", "", 0, "Hello world"},
        {"cmdchr99999999999999999999", "", 0, "Hello world"},
        {"cmdchr-2147483649", "", 0, "Hello world"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandardEditor e;
        e.selectWord();
        EXPECT_EQ(e.run(c.name, c.text), c.result);
        if (c.after) {
            EXPECT_EQ(e.para().innerHTML(), c.after);
        }
    }
}

TEST(StandardStates, TheRefreshLatchesTogglesAndChoosesListEntries) {
    StandardEditor e;
    CTBCreator& menus = *e.control.Framework()->Menus();
    e.selectWord();
    e.run("cmdbold");
    e.run("cmdfontsize", "", 3);
    e.run("cmdfontcolorvalue", "", 255);
    e.caret();
    e.control.Framework()->RefreshCommandStatus();
    EXPECT_FALSE(menus.CommandItem("cmdbold")->CmdToggledOn());
    // The caret in the bold, blue, size-3 word.
    auto strong = e.dom->getElementsByTagName("font").front();
    e.dom->selection().setRange({strong->firstChild()->shared_from_this(), 2}, {strong->firstChild()->shared_from_this(), 2});
    e.control.Framework()->RefreshCommandStatus();
    EXPECT_TRUE(menus.CommandItem("cmdbold")->CmdToggledOn());
    EXPECT_EQ(menus.CommandItem("cmdfontsize")->CmdIndex(), 2);
    EXPECT_EQ(menus.CommandItem("cmdfontcolorvalue")->CmdIndex(), 2);
    EXPECT_EQ(menus.CommandItem("cmdheaderlevel")->CmdText(), "Normal text");
    // Read-only: only the read-only rows stay enabled.
    e.control.ReadOnly(true);
    e.control.Framework()->RefreshCommandStatus();
    EXPECT_TRUE(menus.CommandItem("cmdbold")->CmdGray());
    EXPECT_TRUE(menus.CommandItem("cmdcut")->CmdGray());
    EXPECT_FALSE(menus.CommandItem("cmdcopy")->CmdGray());
}

TEST(StandardContextMenu, ClipboardEntriesAndTheReadOnlyDocument) {
    StandardEditor e;
    CContextMenu menu;
    menu.Framework(e.control.Framework());
    e.standard->AddContextMenu(&menu);
    std::vector<std::string> names;
    for (const auto& entry : menu) names.push_back(entry.item->Command);
    // Paste Text is switched off in the configuration.
    EXPECT_EQ(names, (std::vector<std::string>{"cmdcut", "cmdcopy", "cmdpaste", "cmdselectall", "cmdclean", "cmdhyperlink"}));
    menu.Clear();
    e.control.ReadOnly(true);
    e.standard->AddContextMenu(&menu);
    names.clear();
    for (const auto& entry : menu) names.push_back(entry.item->Command);
    EXPECT_EQ(names, (std::vector<std::string>{"cmdcopy", "cmdselectall"}));
    menu.Framework(nullptr);
}

}  // namespace
}  // namespace scrivane
