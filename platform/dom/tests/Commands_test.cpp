// Commands_test.cpp - the editing component's commands on five kinds of selection: the body
// after each command with the command's state before and after, against
// tests/data/commands.out.txt (VORPIX_UPDATE_GOLDEN=1 rewrites it; review the diff). Also undo,
// the Get commands and the user's typing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/com/ComError.h"
#include "platform/dom/Clipboard.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/EditingPrompts.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/tests/FileContents.h"
#include "platform/dom/tests/TextOf.h"

using namespace platform::dom;
namespace com = platform::com;

namespace {

const char* kBody =
    "<P>one two three</P><P>four five</P><TABLE><TBODY><TR><TD>a1</TD><TD colspan=2>b1</TD></TR></TBODY></TABLE>"
    "<P>pic <IMG src=\"i.gif\"> end</P>";

using platform::dom::testing::textOf;

void select(EditingComponent& c, const std::string& kind) {
    Document& d = *c.DOM();
    if (kind == "caret") {
        auto t = textOf(d, "two");
        d.selection().setRange({t, 6}, {t, 6});
    } else if (kind == "word") {
        auto t = textOf(d, "two");
        d.selection().setRange({t, 4}, {t, 7});
    } else if (kind == "two paragraphs") {
        d.selection().setRange({textOf(d, "three"), 8}, {textOf(d, "four"), 2});
    } else if (kind == "table cell") {
        auto t = textOf(d, "a1");
        d.selection().setRange({t, 1}, {t, 1});
    } else if (kind == "image") {
        d.selection().selectControls({d.getElementsByTagName("img")[0]});
    }
}

struct Command {
    const char* name;
    std::int32_t id;
    com::Variant argument;
};

std::string statusName(std::int32_t s) {
    switch (s) {
    case decmdf::NotSupported: return "unsupported";
    case decmdf::Disabled: return "disabled";
    case decmdf::Enabled: return "enabled";
    case decmdf::Latched: return "latched";
    case decmdf::Ninched: return "indeterminate";
    default: return std::to_string(s);
    }
}

using platform::dom::testing::slurp;

TEST(EditingComponent, CommandsOnEachKindOfSelection) {
    const Command commands[] = {
        {"Bold", decmd::Bold, {}},
        {"Italic", decmd::Italic, {}},
        {"Underline", decmd::Underline, {}},
        {"JustifyCenter", decmd::JustifyCenter, {}},
        {"OrderList", decmd::OrderList, {}},
        {"UnorderList", decmd::UnorderList, {}},
        {"Indent", decmd::Indent, {}},
        {"SetBlockFmt Heading 2", decmd::SetBlockFmt, com::Variant("Heading 2")},
        {"SetFontName Arial", decmd::SetFontName, com::Variant("Arial")},
        {"SetFontSize 5", decmd::SetFontSize, com::Variant(" 5")},
        {"SetForeColor #FF0000", decmd::SetForeColor, com::Variant("#FF0000")},
        {"Hyperlink x.htm", decmd::Hyperlink, com::Variant("x.htm")},
        {"RemoveFormat", decmd::RemoveFormat, {}},
        {"Delete", decmd::Delete, {}},
        {"InsertRow", decmd::InsertRow, {}},
        {"InsertCol", decmd::InsertCol, {}},
        {"SplitCell", decmd::SplitCell, {}},
        {"DeleteRows", decmd::DeleteRows, {}},
        {"MakeAbsolute", decmd::MakeAbsolute, {}},
    };
    const char* selections[] = {"caret", "word", "two paragraphs", "table cell", "image"};
    std::string table;
    for (const auto& command : commands) {
        for (const char* selection : selections) {
            EditingComponent c;
            c.setDocumentHTML(std::string("<HTML><BODY>") + kBody + "</BODY></HTML>");
            select(c, selection);
            std::string before = statusName(c.QueryStatus(command.id));
            c.ExecCommand(command.id, 0, command.argument);
            std::string after = statusName(c.QueryStatus(command.id));
            table += std::string(command.name) + " | " + selection + " | " + before + " -> " + after + "\n  " +
                     c.DOM()->body()->innerHTML() + "\n";
            // Every change is one undo step back to the document as it was.
            if (c.canUndo()) {
                c.ExecCommand(decmd::Undo);
                EXPECT_EQ(c.DOM()->body()->innerHTML(), kBody) << command.name << " / " << selection;
            }
        }
    }
    std::string path = std::string(VORPIX_TEST_DATA) + "/commands.out.txt";
    if (std::getenv("VORPIX_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << table;
    EXPECT_EQ(table, slurp(path));
}

TEST(EditingComponent, StatusOfCommandsOutsideTheTable) {
    EditingComponent c;
    c.setDocumentHTML(std::string("<BODY>") + kBody + "</BODY>");
    struct {
        std::int32_t id;
        std::int32_t status;
    } cases[] = {{4999, decmdf::NotSupported}, {decmd::Undo, decmdf::Disabled}, {decmd::Redo, decmdf::Disabled},
                 {decmd::Paste, decmdf::Disabled}, {decmd::Copy, decmdf::Disabled}, {decmd::SelectAll, decmdf::Enabled},
                 {decmd::GetFontName, decmdf::Enabled}, {decmd::InsertTable, decmdf::Enabled},
                 {decmd::BringForward, decmdf::Disabled}};
    for (auto& k : cases) EXPECT_EQ(c.QueryStatus(k.id), k.status) << k.id;
    EXPECT_THROW(c.ExecCommand(4999), com::ComError);
    c.setBrowseMode(true);
    EXPECT_EQ(c.QueryStatus(decmd::Bold), decmdf::Disabled);
    EXPECT_EQ(c.QueryStatus(decmd::SelectAll), decmdf::Enabled);
}

TEST(EditingComponent, GetCommandsAnswerTheFormatAtTheSelection) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><H3><FONT face=Verdana size=2 color=#00ff00>x</FONT></H3><P>y</P></BODY>");
    auto t = textOf(*c.DOM(), "x");
    c.DOM()->selection().setRange({t, 0}, {t, 1});
    EXPECT_EQ(c.ExecCommand(decmd::GetFontName), com::Variant("Verdana"));
    EXPECT_EQ(c.ExecCommand(decmd::GetFontSize), com::Variant("2"));
    EXPECT_EQ(c.ExecCommand(decmd::GetForeColor), com::Variant("#00FF00"));
    EXPECT_EQ(c.ExecCommand(decmd::GetBlockFmt), com::Variant("Heading 3"));
    auto y = textOf(*c.DOM(), "y");
    c.DOM()->selection().setRange({y, 0}, {y, 0});
    EXPECT_EQ(c.ExecCommand(decmd::GetBlockFmt), com::Variant("Normal"));
    EXPECT_EQ(c.ExecCommand(decmd::GetFontSize), com::Variant(std::int32_t{3}));
}

TEST(EditingComponent, TypingBoldAtACaretAndUndoRedo) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>ab</P></BODY>");
    EXPECT_FALSE(c.IsDirty());
    auto t = textOf(*c.DOM(), "ab");
    c.DOM()->selection().setRange({t, 1}, {t, 1});
    c.ExecCommand(decmd::Bold);
    EXPECT_EQ(c.QueryStatus(decmd::Bold), decmdf::Latched);
    c.typeText("X");
    c.typeText("Y");
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>a<STRONG>XY</STRONG>b</P>");
    c.typeText("Z");
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>a<STRONG>XYZ</STRONG>b</P>");
    EXPECT_TRUE(c.IsDirty());
    c.pressKey(KeyEvent{13});
    // No empty copy of the bold is left at the new line's start.
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>a<STRONG>XYZ</STRONG></P><P>b</P>");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>a<STRONG>XYZ</STRONG>b</P>");
    c.ExecCommand(decmd::Undo);  // the whole run of typing goes at once
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>ab</P>");
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>a<STRONG>XYZ</STRONG>b</P>");
    KeyEvent handled{13};
    c.onkeydown.connect([](KeyEvent& k) { k.returnValue = false; });
    c.pressKey(handled);
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>a<STRONG>XYZ</STRONG>b</P>");
}

// Bold switched off at a caret inside bold text: what is typed stands outside the bold, which is
// split around it; switched on and off again before typing, nothing waits.
TEST(EditingComponent, BoldSwitchedOffAtACaret) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P><STRONG>abcd</STRONG></P></BODY>");
    auto t = textOf(*c.DOM(), "abcd");
    c.DOM()->selection().setRange({t, 2}, {t, 2});
    EXPECT_EQ(c.QueryStatus(decmd::Bold), decmdf::Latched);
    c.ExecCommand(decmd::Bold);
    EXPECT_NE(c.QueryStatus(decmd::Bold), decmdf::Latched);
    c.typeText("xy");
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P><STRONG>ab</STRONG>xy<STRONG>cd</STRONG></P>");
    c.ExecCommand(decmd::Bold);
    c.ExecCommand(decmd::Bold);
    c.typeText("z");
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P><STRONG>ab</STRONG>xyz<STRONG>cd</STRONG></P>");
}

// A font setting chosen at a caret waits for what is typed next, as Bold does: the typing stands
// in a FONT with it, the setting is answered at the caret before that, and a caret moved away
// takes it back.
TEST(EditingComponent, FontSettingsAtACaretWaitForTheTyping) {
    const struct {
        const char* name;
        std::vector<std::pair<std::int32_t, com::Variant>> settings;
        const char* typed;
    } rows[] = {
        {"size", {{decmd::SetFontSize, com::Variant(" 5")}}, "<P>ab<FONT size=5>xy</FONT>c</P>"},
        {"face", {{decmd::SetFontName, com::Variant("Arial")}}, "<P>ab<FONT face=Arial>xy</FONT>c</P>"},
        {"colour", {{decmd::SetForeColor, com::Variant("#FF0000")}}, "<P>ab<FONT color=#FF0000>xy</FONT>c</P>"},
        {"back colour", {{decmd::SetBackColor, com::Variant("#FFFF00")}},
         "<P>ab<FONT style=\"BACKGROUND-COLOR: #FFFF00\">xy</FONT>c</P>"},
        {"size chosen twice, and a face",
         {{decmd::SetFontSize, com::Variant("2")}, {decmd::SetFontName, com::Variant("Arial")},
          {decmd::SetFontSize, com::Variant("6")}},
         "<P>ab<FONT size=6 face=Arial>xy</FONT>c</P>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditingComponent c;
        c.setDocumentHTML("<BODY><P>abc</P></BODY>");
        auto t = textOf(*c.DOM(), "abc");
        c.DOM()->selection().setRange({t, 2}, {t, 2});
        for (const auto& [id, value] : row.settings) c.ExecCommand(id, 0, value);
        EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>abc</P>");
        c.typeText("x");
        c.typeText("y");
        EXPECT_EQ(c.DOM()->body()->innerHTML(), row.typed);
        c.ExecCommand(decmd::Undo);
        EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>abc</P>");
    }
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>abc</P></BODY>");
    auto t = textOf(*c.DOM(), "abc");
    c.DOM()->selection().setRange({t, 1}, {t, 1});
    c.ExecCommand(decmd::SetFontSize, 0, com::Variant("5"));
    EXPECT_EQ(c.ExecCommand(decmd::GetFontSize), com::Variant("5"));
    c.DOM()->selection().setRange({t, 2}, {t, 2});
    EXPECT_EQ(c.ExecCommand(decmd::GetFontSize), com::Variant(std::int32_t{3}));
    c.typeText("x");
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>abxc</P>");
}

// A drop puts what the drag brought at its point as one undo step and selects it. What was
// dragged from the page goes as the document holds it (not as the page's drag data has it) and
// leaves its place, forward or back, unless the drag is a copy; nothing moves when it is dropped
// inside itself.
TEST(EditingComponent, ADropMovesOrCopiesWhatWasDragged) {
    const char* pageData = "<span style=\"font-size: 16px\">styled</span>";
    const struct {
        const char* name;
        int from, to;  // the dragged text's offsets in "alpha beta gamma", or -1 for a drop from elsewhere
        bool move;
        const char* into;  // the text the drop point is in, and its offset
        int at;
        const char* html;
        const char* after;
        const char* selected;
    } rows[] = {
        {"moved forward into the next paragraph", 6, 10, true, "delta epsilon", 13, pageData,
         "<P>alpha  gamma</P><P>delta epsilonbeta</P>", "beta"},
        {"moved back in its own paragraph", 11, 16, true, "alpha beta gamma", 0, pageData,
         "<P>gammaalpha beta </P><P>delta epsilon</P>", "gamma"},
        {"moved forward in its own paragraph", 0, 6, true, "alpha beta gamma", 16, pageData,
         "<P>beta gammaalpha </P><P>delta epsilon</P>", "alpha "},
        {"copied", 6, 10, false, "delta epsilon", 6, pageData, "<P>alpha beta gamma</P><P>delta betaepsilon</P>", "beta"},
        {"bold markup from elsewhere", -1, -1, true, "delta epsilon", 6, "<b>new</b> ",
         "<P>alpha beta gamma</P><P>delta <B>new</B> epsilon</P>", "new "},
        {"dropped inside itself", 6, 16, true, "alpha beta gamma", 8, pageData,
         "<P>alpha beta gamma</P><P>delta epsilon</P>", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditingComponent c;
        const std::string start = "<P>alpha beta gamma</P><P>delta epsilon</P>";
        c.setDocumentHTML("<BODY>" + start + "</BODY>");
        auto first = textOf(*c.DOM(), "alpha beta gamma");
        auto into = textOf(*c.DOM(), row.into);
        Range moved;
        if (row.from >= 0) moved.set({first, static_cast<std::size_t>(row.from)}, {first, static_cast<std::size_t>(row.to)});
        c.drop({into, static_cast<std::size_t>(row.at)}, row.from >= 0 ? &moved : nullptr, row.move, row.html, "plain");
        EXPECT_EQ(c.DOM()->body()->innerHTML(), row.after);
        auto range = c.DOM()->selection().createRange();
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->text(), row.selected);
        if (row.selected[0]) {
            c.ExecCommand(decmd::Undo);
            EXPECT_EQ(c.DOM()->body()->innerHTML(), start);
        }
    }
}

// Everything selected and deleted leaves the first block, empty and shown, as the engine keeps
// the block a deletion begins in: what is typed next takes its kind instead of standing bare in
// the body.
TEST(EditingComponent, AllSelectedAndDeletedKeepsTheFirstBlock) {
    EditingComponent c;
    const std::string start = "<H2>Title</H2><P>ab</P><UL><LI>cd</LI></UL>";
    c.setDocumentHTML("<BODY>" + start + "</BODY>");
    c.ExecCommand(decmd::SelectAll);
    c.ExecCommand(decmd::Delete);
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<H2><BR></H2>");
    c.typeText("x");
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<H2>x</H2>");
    c.ExecCommand(decmd::Undo);
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(c.DOM()->body()->innerHTML(), start);
    c.ExecCommand(decmd::SelectAll);
    c.typeText("y");
    EXPECT_EQ(c.DOM()->body()->innerHTML(), "<H2>y</H2>");
}

// Indent of neighbouring list items makes one nested list of them, which a nested list of the
// same kind right before takes in.
TEST(EditingComponent, IndentOfSeveralItemsMakesOneNestedList) {
    struct Row {
        const char* body;
        const char* from;
        const char* to;
        const char* after;
    } rows[] = {
        {"<OL><LI>zero</LI><LI>one</LI><LI>two</LI></OL>", "one", "two",
         "<OL><LI>zero</LI><OL><LI>one</LI><LI>two</LI></OL></OL>"},
        {"<OL><LI>zero</LI><OL><LI>one</LI></OL><LI>two</LI></OL>", "two", "two",
         "<OL><LI>zero</LI><OL><LI>one</LI><LI>two</LI></OL></OL>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        EditingComponent c;
        c.setDocumentHTML(std::string("<BODY>") + row.body + "</BODY>");
        auto from = textOf(*c.DOM(), row.from), to = textOf(*c.DOM(), row.to);
        c.DOM()->selection().setRange({from, 0}, {to, to->length()});
        c.ExecCommand(decmd::Indent);
        EXPECT_EQ(c.DOM()->body()->innerHTML(), row.after);
    }
}

// The properties of a selected object come back from the dialog as a list: what it no longer
// names goes, what it names is set (in place when the element had it), as one undo step, for
// an object of few attributes as of many.
TEST(EditingComponent, TheObjectsPropertiesAsTheDialogGivesThemBack) {
    struct Prompts : EditingPrompts {
        std::function<void(ElementPrompt&)> edit;
        bool font(FontPrompt&) override { return false; }
        bool image(ImagePrompt&) override { return false; }
        bool link(LinkPrompt&) override { return false; }
        bool element(ElementPrompt& request) override {
            edit(request);
            return true;
        }
    } prompts;
    // Drops every name beginning "d", renames "B" to "b", changes "c" and adds "z".
    prompts.edit = [](ElementPrompt& request) {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [name, value] : request.attributes) {
            if (name[0] == 'd') continue;
            out.emplace_back(name == "B" ? "b" : name, name == "c" ? "changed" : value);
        }
        out.emplace_back("z", "new");
        request.attributes = out;
    };
    for (int fillers : {2, 3000}) {
        std::string tag = "<SPAN contentEditable=false B=1 c=2";
        std::string kept = "<SPAN contentEditable=false c=changed";
        for (int i = 0; i < fillers; ++i) {
            tag += " d" + std::to_string(i) + "=x e" + std::to_string(i) + "=y";
            kept += " e" + std::to_string(i) + "=y";
        }
        EditingComponent c;
        c.setPrompts(&prompts);
        c.setDocumentHTML("<BODY><P>" + tag + ">o</SPAN></P></BODY>");
        c.DOM()->selection().selectControls({c.DOM()->getElementsByTagName("span")[0]});
        c.ExecCommand(decmd::Properties);
        EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>" + kept + " b=1 z=new>o</SPAN></P>") << fillers;
        c.ExecCommand(decmd::Undo);
        EXPECT_EQ(c.DOM()->body()->innerHTML(), "<P>" + tag + ">o</SPAN></P>") << fillers;
    }
}

// Reading a range's text clones and cuts nodes outside the document; that, a tree built before it
// is put in, and the host's own changes leave the document unmodified. A change in it counts.
TEST(EditingComponent, OnlyChangesInTheDocumentModifyIt) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>one <B>two</B> three</P></BODY>");
    int changes = 0;
    c.DOM()->changed.connect([&] { ++changes; });
    auto range = std::make_shared<TextRange>(c.DOM(), c.DOM()->createLiveRange());
    range->range().selectNodeContents(*c.DOM()->body());
    range->moveStart("character", 2);
    range->moveEnd("character", -2);
    EXPECT_EQ(range->text(), "e two thr");
    auto p = c.DOM()->createElement("p");
    p->setInnerHTML("<b>new</b>");
    p->setAttribute("class", "x");
    c.changeUnmodified([&] { c.DOM()->body()->setAttribute("class", "own"); });
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(c.IsDirty());
    c.DOM()->body()->appendChild(p);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(c.IsDirty());
}

// The component writes the markup again only after the document changed: each kind of change
// made on the model itself is seen by DocumentHTML and by the next undo step.
TEST(EditingComponent, TheMarkupFollowsEachKindOfChangeOfTheModel) {
    auto first = [](Document& d) -> Element& { return static_cast<Element&>(*d.body()->firstChild()); };
    const struct {
        const char* name;
        std::function<void(Document&)> change;
    } cases[] = {
        {"node inserted", [](Document& d) { d.body()->appendChild(d.createTextNode("new")); }},
        {"node removed", [](Document& d) { d.body()->removeChild(d.body()->lastChild()); }},
        {"text replaced", [](Document& d) { textOf(d, "one")->replaceData(0, 3, "1"); }},
        {"attribute set", [&](Document& d) { first(d).setAttribute("align", "center"); }},
        {"markup read into an element", [&](Document& d) { first(d).setInnerHTML("<x:y/>"); }},
        {"changes in a batch",
         [&](Document& d) {
             Document::Batch batch(d);
             first(d).setBooleanAttribute("nowrap", true);
             textOf(d, "one")->appendData("!");
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EditingComponent c;
        c.setDocumentHTML("<BODY><P>one two</P><P>three</P></BODY>");
        const std::string before = c.DocumentHTML();
        k.change(*c.DOM());
        const std::string after = c.DOM()->documentHTML();
        EXPECT_NE(after, before);
        EXPECT_EQ(c.DocumentHTML(), after);
        c.ExecCommand(decmd::SelectAll);
        c.ExecCommand(decmd::Bold);
        EXPECT_NE(c.DocumentHTML(), after);
        c.ExecCommand(decmd::Undo);
        EXPECT_EQ(c.DocumentHTML(), after);
    }
}

TEST(EditingComponent, SaveAndLoadKeepTheDocument) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>saved</P></BODY>");
    c.typeText("x");
    std::string path = std::string(VORPIX_BINARY_DIR) + "/dom_component_save.html";
    c.SaveDocument(path);
    EXPECT_FALSE(c.IsDirty());
    EditingComponent other;
    other.LoadDocument(path);
    EXPECT_EQ(other.DocumentHTML(), c.DocumentHTML());
    EXPECT_THROW(other.LoadDocument(path + ".missing"), com::ComError);
    EXPECT_EQ(other.DocumentHTML(), c.DocumentHTML());
    EXPECT_THROW(c.SaveDocument("/nonexistent-dir/x.html"), com::ComError);
}

}  // namespace

// A copy holds what the selection shows: a line selected from its start into the next block's
// start (Home and Shift+Down) carries that paragraph alone, not an empty copy of the block below.
TEST(EditingComponent, ACopyHoldsWhatTheSelectionShows) {
    const struct {
        const char* to;  // the text the selection ends in
        std::size_t at;  // ... and where in it
        const char* clipboard;
    } cases[] = {
        {"Head", 0, "<P>Line one.</P>"},
        {"Item", 0, "<P>Line one.</P><H2>Head</H2>"},
        {"Head", 1, "<P>Line one.</P><H2>H</H2>"},
    };
    for (const auto& c : cases) {
        EditingComponent component;
        component.setDocumentHTML("<html><body><p>Line one.</p><h2>Head</h2><ul><li>Item</li></ul></body></html>");
        Document& d = *component.DOM();
        d.selection().setRange({textOf(d, "Line one."), 0}, {textOf(d, c.to), c.at});
        component.ExecCommand(decmd::Copy);
        EXPECT_EQ(Clipboard::instance().html(), c.clipboard) << c.to << " " << c.at;
    }
    Clipboard::instance().clear();
}

TEST(EditingComponent, PasteOfAWholeDocumentPutsInItsFragment) {
    struct Case {
        const char* name;
        std::string clipboard;
        std::string body;
    } cases[] = {
        {"its body's content", "<html><head><title>t</title></head><body lang=en><p>in</p></body></html>",
         "<P>ain</P><P>b</P>"},
        {"the part between its fragment markers",
         "<html><body><!--StartFragment--><b>bold</b><!--EndFragment--></body></html>", "<P>a<B>bold</B></P><P>b</P>"},
        {"a plain fragment as it is", "<i>it</i>", "<P>a<I>it</I></P><P>b</P>"},
    };
    for (const auto& c : cases) {
        EditingComponent component;
        component.setDocumentHTML("<html><body><p>a</p><p>b</p></body></html>");
        auto t = textOf(*component.DOM(), "a");
        component.DOM()->selection().setRange({t, 1}, {t, 1});
        Clipboard::instance().set(c.clipboard, "");
        component.ExecCommand(decmd::Paste);
        EXPECT_EQ(component.DOM()->body()->innerHTML(), c.body) << c.name;
    }
    Clipboard::instance().clear();
}

// What a paste puts in takes the place the block at the caret gives it, and the caret goes on
// after it: a list's items join the list of an item, other blocks stay inside an item or cell, a
// plain paragraph keeps its kind where nothing on the line stands beside it, and a letter typed
// then goes at the end of what was pasted, in its format.
TEST(EditingComponent, PasteFitsTheBlockAtTheCaretAndTypingGoesOnAfterIt) {
    struct Case {
        const char* name;
        const char* body;  // "|" at the caret
        const char* html;  // or, where null, `text`
        const char* text;
        const char* after;  // the body after the paste and a letter typed
    } cases[] = {
        {"a list into an item", "<ul><li>ab|cd</li></ul>", "<ul><li>one</li><li>two</li></ul>", "",
         "<UL><LI>ab</LI><LI>one</LI><LI>twox</LI><LI>cd</LI></UL>"},
        {"a list at an item's end", "<ul><li>ab|</li><li>z</li></ul>", "<ul><li>one</li><li>two</li></ul>", "",
         "<UL><LI>ab</LI><LI>one</LI><LI>twox</LI><LI>z</LI></UL>"},
        {"items cut out of a list, at an item's end", "<ul><li>ab|</li><li>z</li></ul>", "<li>one</li><li>two</li>", "",
         "<UL><LI>ab</LI><LI>one</LI><LI>twox</LI><LI>z</LI></UL>"},
        {"a list into an empty item", "<ul><li>a</li><li>|<br></li></ul>", "<ol><li>one</li><li>two</li></ol>", "",
         "<UL><LI>a</LI><LI>one</LI><LI>twox</LI></UL>"},
        {"a list at a nested item's start", "<ul><li>a<ul><li>|bc</li></ul></li></ul>",
         "<ul><li>one</li><li>two</li></ul>", "", "<UL><LI>a<UL><LI>one</LI><LI>twox</LI><LI>bc</LI></UL></LI></UL>"},
        {"a heading into an item", "<ul><li>ab|cd</li></ul>", "<h3>head</h3>", "",
         "<UL><LI>ab<H3>headx</H3>cd</LI></UL>"},
        {"a heading into a paragraph", "<p>ab|cd</p>", "<h3>head</h3>", "", "<P>ab</P><H3>headx</H3><P>cd</P>"},
        {"a list at a paragraph's end", "<p>ab|</p><p>z</p>", "<ul><li>one</li><li>two</li></ul>", "",
         "<P>ab</P><UL><LI>one</LI><LI>twox</LI></UL><P>z</P>"},
        {"two paragraphs at a heading's end", "<h2>ab|</h2>", "<p>one</p><p>two</p>", "", "<H2>abone</H2><P>twox</P>"},
        {"two paragraphs at a heading's start", "<h2>|ab</h2>", "<p>one</p><p>two</p>", "", "<P>one</P><H2>twoxab</H2>"},
        {"two paragraphs inside a heading", "<h2>a|b</h2>", "<p>one</p><p>two</p>", "", "<H2>aone</H2><H2>twoxb</H2>"},
        {"two lines of text at a heading's end", "<h2>ab|</h2>", nullptr, "one\ntwo", "<H2>abone</H2><H2>twox</H2>"},
        {"two paragraphs into a cell", "<table><tr><td>a|b</td></tr></table>", "<p>one</p><p>two</p>", "",
         "<TABLE><TR><TD>aone<BR>twoxb</TD></TR></TABLE>"},
        {"a paragraph into a cell", "<table><tr><td>a|b</td></tr></table>", "<p>one</p>", "",
         "<TABLE><TR><TD>aonexb</TD></TR></TABLE>"},
        {"bold into a paragraph", "<p>a|b</p>", "<b>bold</b>", "", "<P>a<B>boldx</B>b</P>"},
        {"a paragraph into an empty cell", "<table><tr><td>|<br></td></tr></table>", "<p class=c>one</p>", "",
         "<TABLE><TR><TD><P class=c>onex</P></TD></TR></TABLE>"},
        {"a paragraph at the body's start", "|<p>z</p>", "<p class=c>one</p>", "", "<P class=c>onex</P><P>z</P>"},
        // The stray end tags after the blocks, which the reader keeps as markup that shows nothing,
        // go with the empty rest of the line: the caret was left in that removed line.
        {"blocks and stray end tags at a paragraph's end", "<p>ab|</p>", "<p><m>x<form>a</form></m></p>", "",
         "<P>ab<m>x</m></P><FORM>ax</FORM>"},
    };
    for (const auto& c : cases) {
        EditingComponent component;
        component.setDocumentHTML(std::string("<html><body>") + c.body + "</body></html>");
        Document& d = *component.DOM();
        auto t = textOf(d, "|");
        ASSERT_TRUE(t) << c.name;
        const std::size_t at = t->data().find('|');
        t->deleteData(at, 1);
        d.selection().setRange({t, at}, {t, at});
        Clipboard::instance().set(c.html ? c.html : "", c.text);
        component.ExecCommand(decmd::Paste);
        component.typeText("x");
        EXPECT_EQ(d.body()->innerHTML(), c.after) << c.name;
    }
    Clipboard::instance().clear();
}

// Over a selection from one block into the next, pasted blocks go between the two, the second
// keeping its kind and a space at its new start shown; inline content joins the two, as typing
// does, but never two list items.
TEST(EditingComponent, PasteOverTwoBlocksJoinsThemOnlyForInlineContent) {
    struct Case {
        const char* name;
        const char* body;  // "[" and "]" around the selection, in two texts
        const char* html;
        const char* after;
    } cases[] = {
        {"a list over a heading and a paragraph", "<h2>ab[c</h2><p>d] e</p>", "<ul><li>one</li></ul>",
         "<H2>ab</H2><UL><LI>onex</LI></UL><P>&nbsp;e</P>"},
        {"two paragraphs over a heading and a paragraph", "<h2>ab[c</h2><p>d]e</p>", "<p>one</p><p>two</p>",
         "<H2>abone</H2><P>twoxe</P>"},
        {"bold over two paragraphs", "<p>ab[c</p><p>d]e</p>", "<b>bold</b>", "<P>ab<B>boldx</B>e</P>"},
        {"a paragraph over two paragraphs", "<p>ab[c</p><p>d]e</p>", "<p>one</p>", "<P>abonexe</P>"},
        {"a word over two items", "<ul><li>ab[c</li><li>d] e</li></ul>", "one", "<UL><LI>abonex</LI><LI>&nbsp;e</LI></UL>"},
        {"a heading over a whole second item", "<ul><li>ab[c</li><li>d]</li></ul>", "<h3>head</h3>",
         "<UL><LI>ab<H3>headx</H3></LI></UL>"},
    };
    for (const auto& c : cases) {
        EditingComponent component;
        component.setDocumentHTML(std::string("<html><body>") + c.body + "</body></html>");
        Document& d = *component.DOM();
        auto s = textOf(d, "[");
        auto e = textOf(d, "]");
        ASSERT_TRUE(s && e) << c.name;
        const std::size_t from = s->data().find('[');
        s->deleteData(from, 1);
        const std::size_t to = e->data().find(']');
        e->deleteData(to, 1);
        d.selection().setRange({s, from}, {e, to});
        const bool markup = std::string(c.html).find('<') != std::string::npos;
        Clipboard::instance().set(markup ? c.html : "", markup ? "" : c.html);
        component.ExecCommand(decmd::Paste);
        component.typeText("x");
        EXPECT_EQ(d.body()->innerHTML(), c.after) << c.name;
    }
    Clipboard::instance().clear();
}
