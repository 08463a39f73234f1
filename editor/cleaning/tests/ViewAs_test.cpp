// ViewAs_test.cpp - the source views through the real control: switching to the source view and
// back keeps the document (untouched and edited), the length rule of the way back, the
// configured forms, the edit commands and keys of the source view, the command states and
// toolbar toggles, the context menu in each view, and find and replace in the source text.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/control/DhtmlEditHost.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/features/EditorFeatures.h"
#include "editor/foundation/ContextMenu.h"
#include "platform/dom/Clipboard.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Strings.h"
#include "toolbar/CommandItem.h"

namespace scrivane {
namespace {

using testing::ScrivanePage;

struct ViewAsEditor {
    ScrivanePage page{true, registerEditorFeatures};
    Scrivane& control;
    std::shared_ptr<CViewAs> viewas;

    explicit ViewAsEditor(const std::string& doc, const std::string& config = "viewas.xml")
        : control(page.ready(doc, config)),
          viewas(std::dynamic_pointer_cast<CViewAs>(control.Features()->ViewAs())) {}

    std::int32_t run(const std::string& name, const std::string& text = {}, std::int32_t data = 0) {
        std::string n = name, t = text;
        viewas->ExecCommand(n, t, data);
        return data;
    }
    // Through the control, as the toolbar sends it.
    void command(const std::string& name) { control.ExecCommand(name, "", 0); }
    CFramework& fw() { return *control.Framework(); }
    SourceBox& source() { return *viewas->SourceView(); }
    // The user types over the whole source text.
    void type(const std::string& text) {
        source().SelStart(0);
        source().SelLength(source().Length());
        source().SelText(text);
    }
    std::string document() { return control.getDocument(); }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& b : page.prompt->shown()) out.push_back(b.prompt);
        return out;
    }
    std::vector<std::string> contextMenu() {
        CContextMenu menu;
        menu.Framework(control.Framework());
        viewas->AddContextMenu(&menu);
        std::vector<std::string> out;
        for (const auto& entry : menu) {
            out.push_back(entry.item->Command);
        }
        menu.Framework(nullptr);
        return out;
    }
};

bool containsExactly(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}
bool containsNoCase(const std::string& text, const std::string& part) {
    return platform::vb::InStr(1, text, part, platform::vb::CompareMode::Text) > 0;
}

// --- switching --------------------------------------------------------------------------------

struct Kept {
    const char* name;
    const char* doc;
    std::vector<const char*> parts;  // what the document holds before and after an edited round trip
};

TEST(ViewAsSwitch, SourceAndBackKeepsTheDocument) {
    const Kept cases[] = {
        {"head", "<html><head><title>Price list</title><meta name=\"author\" content=\"Ann\"></head><body><p>One</p></body></html>",
         {"<title>Price list</title>", "author", "One"}},
        {"custom tag", "<html><head><title>T</title></head><body><p>Price <cms:field name=\"price\"/></p></body></html>",
         {"cms:field", "Price"}},
        {"server script", "<html><head><title>T</title></head><body><p>Now <% =Now() %></p></body></html>",
         {"<%", "Now()"}},
        {"xml declaration", "<?xml version=\"1.0\"?>\r\n<html><head><title>X</title></head><body><p>Decl</p></body></html>",
         {"<title>X</title>", "Decl"}},
        {"empty body", "<html><head><title>E</title></head><body></body></html>", {"<title>E</title>"}},
    };
    for (const Kept& c : cases) {
        SCOPED_TRACE(c.name);
        ViewAsEditor e(c.doc);
        const std::string before = e.document();
        e.command("cmdviewashtml");
        ASSERT_NE(e.viewas->SourceView(), nullptr);
        EXPECT_FALSE(e.fw().IsStateWYSIWYG());
        EXPECT_EQ(e.fw().ViewQuality(), 4);
        EXPECT_EQ(e.fw().ViewQuantity(), 1);
        EXPECT_TRUE(e.source().Visible());
        EXPECT_FALSE(e.control.EditingHost()->Visible());
        // The body view hides the head.
        EXPECT_FALSE(containsExactly(e.source().Text(), "<head"));
        EXPECT_FALSE(e.viewas->SourceChanged());
        e.command("cmdviewaswysiwyg");
        EXPECT_TRUE(e.fw().IsStateWYSIWYG());
        EXPECT_EQ(e.fw().ViewQuantity(), 2);
        EXPECT_FALSE(e.source().Visible());
        EXPECT_EQ(e.document(), before) << "untouched";

        // Edited: the added paragraph arrives and the hidden parts come back.
        e.command("cmdviewashtml");
        e.type(e.source().Text() + "\r\n<p>Added here</p>");
        EXPECT_TRUE(e.viewas->SourceChanged());
        e.command("cmdviewaswysiwyg");
        const std::string after = e.document();
        EXPECT_TRUE(containsExactly(after, "Added here")) << after;
        for (const char* part : c.parts) EXPECT_TRUE(containsExactly(after, part)) << part << " in " << after;
        // The body view hides the head again after an edit came back.
        e.command("cmdviewashtml");
        EXPECT_FALSE(containsNoCase(e.source().Text(), "<head")) << e.source().Text();
        EXPECT_FALSE(containsNoCase(e.source().Text(), "<title")) << e.source().Text();
        e.command("cmdviewaswysiwyg");
    }
}

// After an edit in the source, the way back puts the caret where the writer was in the page when
// the text before it is unchanged (blanks aside), else where the source's caret was; what is typed
// next goes there.
TEST(ViewAsSwitch, TheCaretComesBackWhereTheWriterWasAfterASourceEdit) {
    struct Case {
        const char* what;
        const char* body;
        const char* pageCaret;  // the page's caret stands right after this text ("" the body's start)
        const char* sourceAt;   // the source caret before the text inserted stands right after this
        const char* inserted;
        const char* expect;     // the body after "Yak" was typed, without its line breaks
    };
    const Case cases[] = {
        {"an edit after the caret", "<p>Alpha one.</p><p>Beta two.</p>", "Alpha one.", "Beta two.", " more",
         "<P>Alpha one.Yak</P><P>Beta two. more</P>"},
        {"an edit at the caret", "<p>Alpha one.</p>", "Alpha one.", "Alpha one.", " first", "<P>Alpha one.Yak first</P>"},
        {"a caret after a blank", "<p>Alpha one.</p><p>Beta two.</p>", "Alpha ", "two.", "!",
         "<P>Alpha Yakone.</P><P>Beta two.!</P>"},
        {"a caret at a paragraph's start", "<p>Alpha one.</p><p>Beta two.</p>", "Alpha one.|", "two.", "!",
         "<P>Alpha one.</P><P>YakBeta two.!</P>"},
        {"a caret in a bold word's start", "<p>Alpha <b>bold</b> end.</p>", "Alpha |", "end.", "!",
         "<P>Alpha <B>Yakbold</B> end.!</P>"},
        {"an edit before the caret: where the source caret was", "<p>Alpha one.</p><p>Beta two.</p>", "two.",
         "Alpha", " new", "<P>Alpha newYak one.</P><P>Beta two.</P>"},
        {"a new paragraph before the caret", "<p>Alpha one.</p><p>Beta two.</p>", "two.", "", "<p>First</p>",
         "<P>FirstYak</P><P>Alpha one.</P><P>Beta two.</P>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewAsEditor e(std::string("<html><head><title>T</title></head><body>") + c.body + "</body></html>");
        platform::dom::Document& doc = *e.control.EditingHost()->Component()->DOM();
        // The page's caret: after the text, or with "|" at the start of the next text.
        std::string after = c.pageCaret;
        const bool nextText = !after.empty() && after.back() == '|';
        if (nextText) after.pop_back();
        std::string seen;
        platform::dom::Text* last = nullptr;
        for (platform::dom::Node* n = doc.body()->firstChild(); n; n = n->nextInTree(doc.body())) {
            if (!n->isText()) continue;
            auto* t = static_cast<platform::dom::Text*>(n);
            if (nextText && seen == after) {
                doc.selection().setRange({t->self(), 0}, {t->self(), 0});
                last = nullptr;
                break;
            }
            const std::size_t at = (seen + t->data()).find(after);
            if (!nextText && at != std::string::npos && at + after.size() >= seen.size()) {
                const std::size_t offset = at + after.size() - seen.size();
                doc.selection().setRange({t->self(), offset}, {t->self(), offset});
                last = nullptr;
                break;
            }
            seen += t->data();
            last = t;
        }
        ASSERT_EQ(last, nullptr) << "no place after " << c.pageCaret;
        e.command("cmdviewashtml");
        const std::string source = e.source().Text();
        const std::size_t at = std::string(c.sourceAt).empty() ? 0 : source.find(c.sourceAt);
        ASSERT_NE(at, std::string::npos) << source;
        e.source().SelStart(platform::vb::Len(source.substr(0, at + std::string(c.sourceAt).size())));
        e.source().SelLength(0);
        e.source().SelText(c.inserted);
        ASSERT_TRUE(e.viewas->SourceChanged());
        e.command("cmdviewaswysiwyg");
        ASSERT_TRUE(e.fw().IsStateWYSIWYG());
        platform::dom::Document& rebuilt = *e.control.EditingHost()->Component()->DOM();
        rebuilt.selection().typeText("Yak");
        std::string body = rebuilt.body()->innerHTML();
        body.erase(std::remove_if(body.begin(), body.end(), [](char ch) { return ch == '\r' || ch == '\n'; }), body.end());
        EXPECT_EQ(body, c.expect);
    }
}

TEST(ViewAsSwitch, TheLengthRuleAndTypedWholeDocuments) {
    struct Case {
        const char* typed;
        const char* expect;     // in the document afterwards
        const char* notExpect;  // not in it
    };
    const Case cases[] = {
        // 31 characters or fewer are the new body as they stand: the hidden head is not put back.
        {"<p>short</p>", "short", "<p>One</p>"},
        // 32 or more get the hidden head again.
        {"<p>a paragraph long enough to be wrapped</p>", "Old title", "<p>One</p>"},
        // The least document: an empty page, nothing of the old one.
        {"<HTML></HTML>", "<body", "One"},
        {"<html>\r\n</html>", "<body", "One"},
        // A whole document typed into the body view brings its own head.
        {"<html><head><title>New title</title></head><body><p>Typed</p></body></html>", "New title", "Old title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ViewAsEditor e("<html><head><title>Old title</title></head><body><p>One</p></body></html>");
        e.command("cmdviewashtml");
        e.type(c.typed);
        e.command("cmdviewaswysiwyg");
        EXPECT_TRUE(e.fw().IsStateWYSIWYG());
        const std::string doc = e.document();
        EXPECT_EQ(occurrences(doc, c.expect), 1) << doc;
        EXPECT_FALSE(containsExactly(doc, c.notExpect)) << doc;
        EXPECT_LE(occurrences(doc, "<title"), 1) << doc;
    }
}

TEST(ViewAsSwitch, FormsAndWhatStopsASwitch) {
    ViewAsEditor e("<html><head><title>T</title></head><body><P>One&nbsp;<b>two</b></P></body></html>");
    // A source form other than the configured one before the first cmdviewashtml finds no source view.
    e.command("cmdviewaswholexhtml");
    EXPECT_TRUE(e.fw().IsStateWYSIWYG());
    e.command("cmdviewashtml");
    e.command("cmdviewaswysiwyg");
    // Whole forms show the head; the raw form shows the document as the surface holds it.
    e.command("cmdviewaswholexhtml");
    EXPECT_EQ(e.fw().ViewQuality(), 5);
    EXPECT_EQ(e.fw().ViewQuantity(), 2);
    EXPECT_TRUE(containsExactly(e.source().Text(), "<title>T</title>"));
    // In a source view another form is refused until the way back.
    EXPECT_EQ(e.run("cmdviewasbodyminimal"), 0);
    EXPECT_EQ(e.fw().ViewQuality(), 5);
    e.command("cmdviewaswysiwyg");
    e.command("cmdviewasraw");
    EXPECT_EQ(e.fw().ViewQuality(), 2);
    EXPECT_EQ(e.fw().ViewQuantity(), 1);
    EXPECT_FALSE(containsExactly(e.source().Text(), "<title>"));
    e.command("cmdviewaswysiwyg");

    // An empty paragraph shows as an empty source view.
    e.control.setDocument("<html><body><p>&nbsp;</p></body></html>");
    e.command("cmdviewashtml");
    EXPECT_EQ(e.source().Text(), "");
    e.command("cmdviewaswysiwyg");
}

TEST(ViewAsSwitch, AnUnknownConfiguredFormDoesNothing) {
    ViewAsEditor e("<p>One</p>", "viewas-odd.xml");
    e.command("cmdviewashtml");
    EXPECT_TRUE(e.fw().IsStateWYSIWYG());
}

// --- commands, keys and states ----------------------------------------------------------------

TEST(ViewAsCommands, AnswersInEachView) {
    ViewAsEditor e("<p>One</p>");
    struct Answer {
        const char* command;
        std::int32_t wysiwyg, source;  // ExecCommand's answer in each view
    };
    const Answer answers[] = {
        {"cmdcopy", 1, 3}, {"cmdundo", 1, 3}, {"cmdselectall", 0, 3}, {"cmdclean", 0, 3},
        {"cmdbold", 0, 0}, {"cmdviewashtml", 3, 1}, {"cmdviewasbodyxhtml", 3, 1},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.command);
        std::string n = a.command, t;
        std::int32_t d = 1;
        if (std::string(a.command).rfind("cmdviewas", 0) != 0) {
            EXPECT_EQ(e.viewas->ExecCommand(n, t, d), a.wysiwyg);
        }
        e.command("cmdviewashtml");
        n = a.command;
        d = 1;
        EXPECT_EQ(e.viewas->ExecCommand(n, t, d), a.source);
        e.command("cmdviewaswysiwyg");
    }
    std::string wys = "cmdviewaswysiwyg", t;
    std::int32_t d = 0;
    EXPECT_EQ(e.viewas->ExecCommand(wys, t, d), 1);

    struct State {
        const char* command;
        std::int32_t wysiwyg, source;
    };
    const State states[] = {{"cmdviewashtml", 3, 3}, {"cmdviewaswholexhtml", 3, 3}, {"cmdcut", 1, 3},
                            {"cmdviewasproperties", 1, 3}, {"cmdviewasbodyraw", 0, 0}, {"cmdbold", 0, 0}};
    for (const State& s : states) {
        std::string n = s.command;
        EXPECT_EQ(e.viewas->QueryStatus(n), s.wysiwyg) << s.command;
    }
    e.command("cmdviewashtml");
    for (const State& s : states) {
        std::string n = s.command;
        EXPECT_EQ(e.viewas->QueryStatus(n), s.source) << s.command;
    }
}

TEST(ViewAsCommands, EditingInTheSourceView) {
    ViewAsEditor e("<p>One two</p>");
    e.command("cmdviewashtml");
    SourceBox& box = e.source();
    const std::string shown = box.Text();
    // Nothing edited yet: undo does nothing, although the box could undo the loading of its text.
    e.run("cmdundo");
    EXPECT_EQ(box.Text(), shown);

    e.run("cmdselectall");
    EXPECT_EQ(box.SelLength(), box.Length());
    e.run("cmdcopy");
    EXPECT_EQ(platform::dom::Clipboard::instance().text(), shown);
    box.SelStart(0);
    box.SelLength(0);
    e.run("cmdpaste");
    EXPECT_EQ(box.Text(), shown + shown);
    EXPECT_TRUE(e.viewas->SourceChanged());
    e.run("cmdundo");
    EXPECT_EQ(box.Text(), shown);
    e.run("cmdredo");
    EXPECT_EQ(box.Text(), shown + shown);
    box.SelStart(0);
    box.SelLength(box.Length() / 2);
    e.run("cmdcut");
    EXPECT_EQ(box.Text(), shown);
    // Delete cannot be undone.
    box.SelStart(0);
    box.SelLength(3);
    e.run("cmddelete");
    const std::string deleted = box.Text();
    EXPECT_EQ(deleted, shown.substr(3));
    e.run("cmdundo");
    EXPECT_EQ(box.Text(), deleted);

    // Ctrl+A selects everything; F3 without a find text opens the find dialog.
    box.SelStart(0);
    box.SelLength(0);
    e.viewas->HandleSourceKeyUp(65, 2);
    EXPECT_EQ(box.SelLength(), box.Length());
    EXPECT_EQ(e.viewas->FindDialog(), nullptr);
    bool dialogShown = false;
    e.page.loop.Post([&] {
        dialogShown = e.viewas->FindDialog() && e.viewas->FindDialog()->Visible();
        if (e.viewas->FindDialog()) e.viewas->FindDialog()->cmdCancel.UserClick();
    });
    e.viewas->HandleSourceKeyUp(114, 0);
    EXPECT_TRUE(dialogShown);
}

TEST(ViewAsCommands, ToolbarStatesTogglesAndTheReadOnlyEditor) {
    ViewAsEditor e("<p>One</p>");
    CTBCreator& menus = *e.fw().Menus();
    e.fw().RefreshCommandStatus();
    EXPECT_TRUE(menus.CommandItem("cmdviewaswysiwyg")->CmdToggledOn());
    EXPECT_FALSE(menus.CommandItem("cmdviewashtml")->CmdToggledOn());
    EXPECT_TRUE(menus.CommandItem("cmdviewasproperties")->CmdGray());
    EXPECT_FALSE(menus.CommandItem("cmdviewashtml")->CmdGray());
    e.command("cmdviewashtml");
    EXPECT_FALSE(menus.CommandItem("cmdviewaswysiwyg")->CmdToggledOn());
    EXPECT_TRUE(menus.CommandItem("cmdviewashtml")->CmdToggledOn());
    EXPECT_FALSE(menus.CommandItem("cmdviewasproperties")->CmdGray());
    EXPECT_FALSE(menus.CommandItem("cmdcut")->CmdGray());

    // Read-only: the finding, copying and view commands stay; nothing that changes the text.
    e.control.ReadOnly(true);
    e.fw().RefreshCommandStatus();
    for (const char* on : {"cmdcopy", "cmdselectall", "cmdfindreplace", "cmdviewasproperties", "cmdviewaswysiwyg"})
        EXPECT_FALSE(menus.CommandItem(on)->CmdGray()) << on;
    for (const char* off : {"cmdcut", "cmdpaste", "cmdundo"}) {
        ASSERT_EQ(menus.CommandItem(off)->CmdName(), off);
        EXPECT_TRUE(menus.CommandItem(off)->CmdGray()) << off;
    }
}

TEST(ViewAsCommands, TheContextMenuInEachView) {
    ViewAsEditor e("<p>One</p>");
    EXPECT_EQ(e.contextMenu(), (std::vector<std::string>{"cmdviewaswysiwyg", "cmdviewashtml"}));
    e.command("cmdviewashtml");
    // Paste Text is switched off in the standard section.
    EXPECT_EQ(e.contextMenu(), (std::vector<std::string>{"cmdcut", "cmdcopy", "cmdpaste", "cmdselectall", "cmdclean",
                                                         "cmdviewasproperties", "cmdviewaswysiwyg", "cmdviewashtml"}));
    e.control.ReadOnly(true);
    EXPECT_EQ(e.contextMenu(), (std::vector<std::string>{"cmdcopy", "cmdselectall", "cmdviewasproperties",
                                                         "cmdviewaswysiwyg", "cmdviewashtml"}));
}

TEST(ViewAsCommands, CleanInTheSourceViewAndItsMessage) {
    ViewAsEditor e("<html><head><title>T</title></head><body><P>One</P></body></html>");
    e.command("cmdviewashtml");
    e.type("<P>Two<B>bold</B>");
    e.run("cmdclean");
    EXPECT_TRUE(containsExactly(e.source().Text(), "Two")) << e.source().Text();
    EXPECT_FALSE(containsExactly(e.source().Text(), "<body")) << e.source().Text();
    EXPECT_EQ(e.boxes(), (std::vector<std::string>{"The cleaning of the HTML source is complete."}));
    e.run("cmdclean", {}, 1);
    EXPECT_EQ(e.boxes().size(), 1u) << "a number other than 0 keeps the message back";
}

// --- find and replace -------------------------------------------------------------------------

TEST(ViewAsFind, ReplaceAllCountsAndTheRangeKeepsItsLength) {
    struct Case {
        const char* text;
        long caret;
        const char* expression;
        std::int32_t count;
        const char* after;
    };
    const Case cases[] = {
        {"a b a b a", 0, "/a/c/gq", 3, "c b c b c"},
        // From the caret to the end, then wrapped to the top.
        {"a b a b a", 3, "/a/c/gq", 3, "c b c b c"},
        {"a b a", 0, "/z/c/gq", 0, "a b a"},
        // The range moves with the replacements: a longer one pushes the rest on, not out of it.
        {"x y x", 0, "/x/xx/gq", 2, "xx y xx"},
        {"xx y xx", 0, "/xx/x/gq", 2, "x y x"},
        {"x y x y x", 4, "/x/xyz/gq", 3, "xyz y xyz y xyz"},
        // Whole words and case.
        {"cat Cat concat", 0, "/cat/dog/gw", 1, "dog Cat concat"},
        {"cat Cat concat", 0, "/cat/dog/gi", 3, "dog dog condog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression + std::string(" on ") + c.text);
        ViewAsEditor e("<p>One</p>");
        e.command("cmdviewashtml");
        e.type(c.text);
        e.source().SelStart(c.caret);
        e.source().SelLength(0);
        EXPECT_EQ(e.run("cmdfindreplace", c.expression), c.count);
        EXPECT_EQ(e.source().Text(), c.after);
    }
    // Ten lines, the caret after the seventh's "seven": every line's word is replaced, those
    // after the caret and, wrapped to the top, those before, however much longer the text gets.
    {
        const char* numbers[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
        std::string lines, replaced;
        for (const char* n : numbers) {
            lines += std::string("<p>Line ") + n + " tide here.</p>\r\n";
            replaced += std::string("<p>Line ") + n + " spring tide here.</p>\r\n";
        }
        ViewAsEditor e("<p>One</p>");
        e.command("cmdviewashtml");
        e.type(lines);
        e.source().SelStart(static_cast<long>(lines.find("seven") + 5));
        e.source().SelLength(0);
        EXPECT_EQ(e.run("cmdfindreplace", "/tide/spring tide/g"), 10);
        EXPECT_EQ(e.source().Text(), replaced);
        EXPECT_EQ(e.boxes(), (std::vector<std::string>{"Search text was found. Replacements: 10"}));
    }
    // With its messages: the count alone, or, when nothing was replaced, that the search is done.
    ViewAsEditor e("<p>One</p>");
    e.command("cmdviewashtml");
    e.type("a b a");
    e.source().SelStart(0);
    e.source().SelLength(0);
    EXPECT_EQ(e.run("cmdfindreplace", "/a/c/g"), 2);
    EXPECT_EQ(e.boxes(), (std::vector<std::string>{"Search text was found. Replacements: 2"}));
    e.source().SelStart(0);
    e.source().SelLength(0);
    EXPECT_EQ(e.run("cmdfindreplace", "/a/c/g"), 0);
    EXPECT_EQ(e.boxes(), (std::vector<std::string>{"Search text was found. Replacements: 2", "Finished searching the document."}));
}

TEST(ViewAsFind, FindNextWrapsAsksAtTheSelectionAndTellsWhenDone) {
    ViewAsEditor e("<p>One</p>");
    e.command("cmdviewashtml");
    e.type("one two one two one");
    // The caret in the middle: to the end, wrapped to the top without asking, then done.
    e.source().SelStart(5);
    e.source().SelLength(0);
    EXPECT_EQ(e.run("cmdfindreplace", "/one/"), 1);
    EXPECT_EQ(e.source().SelStart(), 8);
    EXPECT_EQ(e.run("cmdfindnext"), 1);
    EXPECT_EQ(e.source().SelStart(), 16);
    EXPECT_EQ(e.run("cmdfindnext"), 1);
    EXPECT_EQ(e.source().SelStart(), 0);
    EXPECT_TRUE(e.boxes().empty());
    EXPECT_EQ(e.run("cmdfindnext"), 0);
    ASSERT_EQ(e.boxes().size(), 1u);

    // A selected word becomes the find text and the first Find Next skips it.
    e.source().SelStart(4);
    e.source().SelLength(3);
    e.page.loop.Post([&] { e.viewas->FindDialog()->cmdCancel.UserClick(); });
    e.viewas->HandleSourceKeyUp(70, 2);
    EXPECT_EQ(e.viewas->FindDialog()->Text(), "two");
    e.viewas->FindNextInSource({});
    EXPECT_EQ(e.source().SelStart(), 12);

    // Inside a selection: the match beyond it is not taken without the prompt's yes.
    e.source().SelStart(0);
    e.source().SelLength(7);
    e.page.prompt->answer(7);  // No
    EXPECT_EQ(e.run("cmdfindreplace", "/one/"), 1);
    EXPECT_EQ(e.source().SelStart(), 0);
    const std::size_t asked = e.boxes().size();
    EXPECT_EQ(e.run("cmdfindnext"), 0);
    EXPECT_EQ(e.boxes().size(), asked + 1);
    EXPECT_EQ(e.source().SelStart(), 0) << "the previous selection comes back";
    EXPECT_EQ(e.source().SelLength(), 3);
}

}  // namespace
}  // namespace scrivane
