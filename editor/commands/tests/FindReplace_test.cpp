// FindReplace_test.cpp - the find and replace dialog's model (its expressions, its tests of a
// text, its messages and recent entries) and the standard feature's search over a real
// document: down and up from a caret with the wrap, whole words and case, a selection searched
// first, the expression flags, replacing one and all, a text found nowhere and an empty
// document; then once through the dialog shown modally.
#include <gtest/gtest.h>

#include "editor/commands/Standard.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace scrivane {
namespace {

using testing::ScrivanePage;
namespace dom = platform::dom;
namespace ui = platform::ui;

// --- the dialog's model --------------------------------------------------------------------

struct Parsed {
    const char* expression;
    const char* find;         // the find text after parsing (the dialog held "old" before)
    const char* replacement;  // (it held "keep")
    bool findAndReplace;
    bool prompts, global, selection, whole, matchCase, up;  // prompts: PromptsDisabled
};

TEST(FindReplaceDialog, ExpressionsSetTheTextsAndTheSixOptions) {
    const Parsed cases[] = {
        {"/red/blue/gi", "red", "blue", true, false, true, false, false, false, false},
        {"s/red/blue/", "red", "blue", true, false, false, false, false, true, false},
        {"/red/g", "red", "keep", false, false, true, false, false, true, false},
        {"/red/black", "red", "keep", false, false, false, false, false, true, false},
        {"red", "red", "keep", false, false, false, false, false, false, false},
        {"/a\\/b/c/", "a/b", "c", true, false, false, false, false, true, false},
        {"/red", "old", "keep", false, false, false, false, false, true, false},
        {"/x/y/QSWU", "x", "y", true, true, false, true, true, true, true},
        {"/x\\", "old", "keep", false, false, false, false, false, true, false},
        // The escaped "/" joins the empty last part: no flags part is left, so all six are off.
        {"/tail\\/", "tail/", "keep", false, false, false, false, false, false, false},
    };
    for (const Parsed& c : cases) {
        SCOPED_TRACE(c.expression);
        frmFindReplace dlg;
        dlg.Text("old");
        dlg.ReplacementText("keep");
        dlg.MatchWholeWord(true);
        dlg.SearchUp(true);
        bool findAndReplace = true;
        dlg.ParseExpression(c.expression, findAndReplace);
        EXPECT_EQ(dlg.Text(), c.find);
        EXPECT_EQ(dlg.ReplacementText(), c.replacement);
        EXPECT_EQ(findAndReplace, c.findAndReplace);
        EXPECT_EQ(dlg.PromptsDisabled(), c.prompts);
        EXPECT_EQ(dlg.SearchGlobally(), c.global);
        EXPECT_EQ(dlg.SearchSelection(), c.selection);
        EXPECT_EQ(dlg.MatchWholeWord(), c.whole);
        EXPECT_EQ(dlg.MatchCase(), c.matchCase);
        EXPECT_EQ(dlg.SearchUp(), c.up);
    }
    // An empty expression changes nothing; a disabled direction is never set.
    frmFindReplace dlg;
    dlg.Text("old");
    bool fr = true;
    dlg.ParseExpression("", fr);
    EXPECT_FALSE(fr);
    EXPECT_EQ(dlg.Text(), "old");
    dlg.DirectionDisabled(true);
    EXPECT_FALSE(dlg.fraDir.Visible());
    dlg.ParseExpression("/x/u", fr);
    EXPECT_FALSE(dlg.SearchUp());
}

TEST(FindReplaceDialog, WhatMayBeSearchedAndWhatMatches) {
    EXPECT_TRUE(frmFindReplace::IsFindText(std::string(255, 'a')));
    EXPECT_FALSE(frmFindReplace::IsFindText(std::string(256, 'a')));
    EXPECT_FALSE(frmFindReplace::IsFindText("a\r\n"));
    EXPECT_FALSE(frmFindReplace::IsFindText(""));
    EXPECT_TRUE(frmFindReplace::IsFindText(std::string(200, 'a') + std::string(55, 'x') + ""));
    EXPECT_TRUE(frmFindReplace::IsFindText("\xC3\xA4" + std::string(254, 'a')));  // characters, not bytes

    frmFindReplace dlg;
    dlg.Text("blue");
    dlg.ReplacementText("Blue");
    dlg.MatchCase(false);
    EXPECT_FALSE(dlg.IsMatch("Blue"));  // it is the replacement
    EXPECT_TRUE(dlg.IsMatch("BLUE"));
    EXPECT_FALSE(dlg.IsMatch(""));
    dlg.MatchCase(true);
    EXPECT_FALSE(dlg.IsMatch("BLUE"));
    EXPECT_TRUE(dlg.IsMatch("blue"));
}

TEST(FindReplaceDialog, MessagesDisableTheButtonsAndFlagsAnswerWithoutABox) {
    CFramework fw;
    auto prompt = std::make_shared<ui::ScriptedPrompt>();
    fw.Prompt(prompt);
    frmFindReplace dlg;
    fw.LoadForm(dlg);
    dlg.cmbFind.Text("x");
    dlg.SearchSelection(true);
    EXPECT_FALSE(dlg.ShowContinuePrompt());
    dlg.SearchSelection(false);
    dlg.PromptsDisabled(true);
    EXPECT_TRUE(dlg.ShowContinuePrompt());
    dlg.ShowDoneMsg();
    dlg.ShowReplacedMsg(3);
    EXPECT_TRUE(prompt->shown().empty());
    dlg.PromptsDisabled(false);
    prompt->answer(ui::button::Yes);
    bool disabledMeanwhile = false;
    struct Watch : ui::Prompt {
        frmFindReplace* dlg;
        ui::ScriptedPrompt* inner;
        bool* seen;
        std::int32_t messageBox(const std::string& p, std::int32_t s, const std::string& t) override {
            *seen = !dlg->cmdNext.Enabled() && !dlg->cmdCancel.Enabled() && dlg->Busy();
            return inner->messageBox(p, s, t);
        }
    };
    auto watch = std::make_shared<Watch>();
    watch->dlg = &dlg;
    watch->inner = prompt.get();
    watch->seen = &disabledMeanwhile;
    fw.Prompt(watch);
    dlg.Localize(fw);
    EXPECT_TRUE(dlg.ShowContinuePrompt());
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(dlg.cmdNext.Enabled());
    dlg.ShowDoneMsg();
    dlg.ShowReplacedMsg(4);
    ASSERT_EQ(prompt->shown().size(), 3u);
    EXPECT_EQ(prompt->shown()[0].prompt,
              "Finished searching the selection. Do you want to search the rest of the document?");
    EXPECT_EQ(prompt->shown()[0].style, 260 | ui::mb::SystemModal);
    EXPECT_EQ(prompt->shown()[0].title, "Find and Replace");
    EXPECT_EQ(prompt->shown()[1].prompt, "Finished searching the document.");
    EXPECT_EQ(prompt->shown()[2].prompt, "Search text was found. Replacements: 4");
    EXPECT_EQ(prompt->shown()[2].style, ui::mb::SystemModal);
}

TEST(FindReplaceDialog, ButtonsRememberTheirEntriesAndFollowTheReadOnlyState) {
    frmFindReplace dlg;
    dlg.Load();
    EXPECT_FALSE(dlg.cmdNext.Enabled());
    EXPECT_TRUE(dlg.cmdCancel.Enabled());
    int finds = 0, replaces = 0;
    dlg.FindNext.connect([&] { ++finds; });
    dlg.Replace.connect([&] { ++replaces; });
    for (int i = 1; i <= 11; ++i) {
        dlg.cmbFind.Text(" word" + std::to_string(i) + " ");
        dlg.cmdNext.UserClick();
    }
    EXPECT_EQ(finds, 11);
    ASSERT_EQ(dlg.cmbFind.ListCount(), 10);
    EXPECT_EQ(dlg.cmbFind.List(0), "word11");
    EXPECT_EQ(dlg.cmbFind.List(9), "word2");  // the oldest went
    dlg.cmbFind.Text("WORD5");
    dlg.cmdNext.UserClick();
    EXPECT_EQ(dlg.cmbFind.ListCount(), 10);
    EXPECT_EQ(dlg.cmbFind.List(0), "word11");  // not reordered
    dlg.cmbReplace.Text("x");
    dlg.cmdReplace.UserClick();
    EXPECT_EQ(replaces, 1);
    EXPECT_EQ(dlg.cmbReplace.List(0), "x");

    // Read-only: no replacing, whatever is typed.
    dlg.ShowDialog(true);
    EXPECT_FALSE(dlg.cmbReplace.Enabled());
    EXPECT_FALSE(dlg.lblReplaceWith.Enabled());
    dlg.cmbFind.Text("other");
    EXPECT_TRUE(dlg.cmdNext.Enabled());
    EXPECT_FALSE(dlg.cmdReplace.Enabled());
    EXPECT_FALSE(dlg.cmdReplaceAll.Enabled());
    dlg.cmbFind.Text("");
    EXPECT_FALSE(dlg.cmdNext.Enabled());
    // Cancel and the close box hide it and keep it.
    dlg.cmdCancel.UserClick();
    EXPECT_FALSE(dlg.Visible());
    dlg.Show();
    EXPECT_TRUE(dlg.UserClose() == false);
    EXPECT_TRUE(dlg.Loaded());
    EXPECT_FALSE(dlg.Visible());
    EXPECT_EQ(dlg.cmbFind.ListCount(), 10);
}

// --- the search over a document ------------------------------------------------------------

struct SearchEditor {
    ScrivanePage page{true, registerCommandFeatures};
    Scrivane& control;
    std::shared_ptr<CStandard> standard;
    std::shared_ptr<dom::Document> dom;

    explicit SearchEditor(const std::string& doc)
        : control(page.ready(doc)),
          standard(std::dynamic_pointer_cast<CStandard>(control.Features()->Item("standard"))),
          dom(control.EditingHost()->Component()->DOM()) {}

    std::shared_ptr<dom::Node> text() {
        auto p = dom->getElementsByTagName("p");
        return p.empty() ? std::shared_ptr<dom::Node>() : p.front()->firstChild()->shared_from_this();
    }
    void select(std::size_t from, std::size_t to) { dom->selection().setRange({text(), from}, {text(), to}); }
    // The selected text and the character after it ("" after the end), or "-" for none.
    std::string selected() {
        if (dom->selection().type() != "Text") return "-";
        auto range = dom->selection().createRange();
        const auto& end = dom->selection().range().end;
        std::string after;
        // The next character, in this text or the next one (a replacement is a text of its own).
        dom::Node* first = end.node.get();
        if (first && !first->isText())
            first = end.offset < first->childNodes().size() ? first->childNodes()[end.offset].get() : nullptr;
        for (dom::Node* n = first; n && after.empty(); n = n->nextSibling()) {
            if (!n->isText()) break;
            const std::string data = n->textContent();
            const std::size_t from = n == end.node.get() ? end.offset : 0;
            if (from < data.size()) after = data.substr(from, 1);
        }
        return range->text() + "|" + after;
    }
    std::int32_t run(const std::string& name, const std::string& text = {}, std::int32_t data = 0) {
        std::string n = name, t = text;
        standard->ExecCommand(n, t, data);
        return data;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& b : page.prompt->shown()) out.push_back(b.prompt);
        return out;
    }
    std::string body() { return dom->body()->innerHTML(); }
};

constexpr const char* kDone = "Finished searching the document.";
constexpr const char* kContinue = "Finished searching the selection. Do you want to search the rest of the document?";

// One search: where the user stands, the expression that sets the options and runs the first
// find, then one cmdfindnext after another: what each selected ("-" when it found nothing) and
// the boxes shown on the way.
struct SearchCase {
    const char* name;
    const char* paragraph;
    std::size_t from, to;                 // the selection in the paragraph's text
    const char* expression;
    std::vector<const char*> selections;  // after the expression, then after each cmdfindnext
    std::vector<std::int32_t> answers;    // to the continue prompts, in order
    std::vector<const char*> boxesShown;
};

TEST(StandardFind, EachSearchFindsItsOccurrencesInOrder) {
    const SearchCase cases[] = {
        {"down from a caret, wrapping once", "fox1 aa fox2 fox3", 6, 6, "/fox/",
         {"fox|2", "fox|3", "fox|1", "-"}, {}, {kDone}},
        {"up from a caret, wrapping to the end", "fox1 aa fox2 fox3", 6, 6, "/fox/u",
         {"fox|1", "fox|3", "fox|2", "-"}, {}, {kDone}},
        {"whole words only", "cat catalog cat", 0, 0, "/cat/w", {"cat| ", "cat|", "-"}, {}, {kDone}},
        {"match case", "Fox fox FOX", 0, 0, "/FOX/", {"FOX|", "-"}, {}, {kDone}},
        {"case ignored", "Fox fox FOX", 4, 4, "/FOX/i", {"fox| ", "FOX|", "Fox| ", "-"}, {}, {kDone}},
        {"found nowhere", "fox", 0, 0, "/dog/", {"-"}, {}, {kDone}},
        {"a selection, then Yes beyond it", "fox1 fox2 fox3", 0, 6, "/fox/", {"fox|1", "fox|2", "fox|3", "-"},
         {ui::button::Yes}, {kContinue, kDone}},
        {"a selection, then No", "fox1 fox2 fox3", 0, 6, "/fox/", {"fox|1", "-"}, {ui::button::No}, {kContinue}},
        {"s: the selection is never left", "fox1 fox2 fox3", 0, 6, "/fox/s", {"fox|1", "-"}, {}, {}},
        {"s searching up: the selection's occurrences from its end", "fox1 fox2 fox3", 0, 9, "/fox/su",
         {"fox|2", "fox|1", "-"}, {}, {}},
        {"q: beyond the selection and around without a box", "fox1 fox2 fox3", 5, 9, "/fox/q",
         {"fox|2", "fox|3", "fox|1", "-"}, {}, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchEditor e(std::string("<html><body><p>") + c.paragraph + "</p></body></html>");
        for (auto a : c.answers) e.page.prompt->answer(a);
        e.select(c.from, c.to);
        std::vector<std::string> seen;
        seen.push_back(e.run("cmdfindreplace", c.expression) == 1 ? e.selected() : "-");
        while (seen.size() < c.selections.size()) seen.push_back(e.run("cmdfindnext") == 1 ? e.selected() : "-");
        EXPECT_EQ(seen, std::vector<std::string>(c.selections.begin(), c.selections.end()));
        EXPECT_EQ(e.boxes(), std::vector<std::string>(c.boxesShown.begin(), c.boxesShown.end()));
    }
}

TEST(StandardFind, AnEmptyDocumentAndAPictureSelected) {
    SearchEditor empty("<html><body></body></html>");
    EXPECT_EQ(empty.run("cmdfindreplace", "/fox/"), 0);
    EXPECT_EQ(empty.run("cmdfindnext"), 0);
    EXPECT_EQ(empty.boxes(), (std::vector<std::string>{kDone, kDone}));

    // With a picture selected the whole body is searched.
    SearchEditor e("<html><body><p>fox1 <img src=\"a.gif\"> fox2</p></body></html>");
    e.dom->selection().selectControls({e.dom->getElementsByTagName("img").front()});
    EXPECT_EQ(e.run("cmdfindreplace", "/fox/"), 1);
    EXPECT_EQ(e.selected(), "fox|1");
    EXPECT_EQ(e.run("cmdfindnext"), 1);
    EXPECT_EQ(e.selected(), "fox|2");
}

TEST(StandardFind, MovingTheCaretStartsANewSearchThere) {
    SearchEditor e("<html><body><p>fox1 fox2 fox3</p></body></html>");
    e.select(0, 0);
    e.run("cmdfindreplace", "/fox/");
    EXPECT_EQ(e.selected(), "fox|1");
    e.select(10, 10);
    EXPECT_EQ(e.run("cmdfindnext"), 1);
    EXPECT_EQ(e.selected(), "fox|3");
}

TEST(StandardFind, ReplacingOneAndAll) {
    // Replace All from a caret at the start: four, and the count alone (the search that ends the
    // series says nothing of its own); one that replaces nothing says the document was searched.
    SearchEditor all("<html><body><p>a a a a</p></body></html>");
    all.select(0, 0);
    EXPECT_EQ(all.run("cmdfindreplace", "/a/b/g"), 4);
    EXPECT_EQ(all.body(), "<P>b b b b</P>");
    EXPECT_EQ(all.boxes(), (std::vector<std::string>{"Search text was found. Replacements: 4"}));
    EXPECT_EQ(all.run("cmdfindreplace", "/a/b/g"), 0);
    EXPECT_EQ(all.boxes(), (std::vector<std::string>{"Search text was found. Replacements: 4", kDone}));
    // A Find Next after it says so again.
    EXPECT_EQ(all.run("cmdfindreplace", "/b/"), 1);
    while (all.run("cmdfindnext") == 1) {}
    EXPECT_EQ(all.boxes().back(), kDone);

    // Replace with the selection an occurrence: replaced, the new text selected; a selection that
    // already is the replacement is not replaced again, the next occurrence is found instead.
    SearchEditor one("<html><body><p>red Red red</p></body></html>");
    one.select(0, 3);
    EXPECT_EQ(one.run("cmdfindreplace", "/red/Blue/i"), 1);
    EXPECT_EQ(one.body(), "<P>Blue Red red</P>");
    EXPECT_EQ(one.selected(), "Blue| ");
    EXPECT_EQ(one.run("cmdfindreplace", "/red/Blue/i"), 1);  // the selection is the replacement
    EXPECT_EQ(one.body(), "<P>Blue Blue red</P>");
    // Replace All of a text by one that holds it ends: every occurrence once.
    SearchEditor grow("<html><body><p>ab ab</p></body></html>");
    grow.select(2, 2);
    EXPECT_EQ(grow.run("cmdfindreplace", "/ab/abab/gq"), 2);
    EXPECT_EQ(grow.body(), "<P>abab abab</P>");
}

// Replace All replaces every occurrence in the document wherever the caret stands: at the start,
// inside, at the end of the last paragraph, after the last block, by an expression and by the
// dialog's button alike.
TEST(StandardFind, ReplaceAllFromAnyCaretReplacesEveryOccurrence) {
    const std::string page = "<html><body><p>a dog</p><p>x a a</p><table><tr><td>a</td></tr></table><p>end a</p></body></html>";
    const std::string replaced = "<P>b dog</P><P>x b b</P><TABLE><TR><TD>b</TD></TR></TABLE><P>end b</P>";
    // The caret: in the text of the n-th paragraph or cell at an offset, or after the body's last child.
    const struct {
        const char* where;
        int block;  // -1: after the last block
        std::size_t offset;
    } carets[] = {{"at the start", 0, 0}, {"inside", 1, 3}, {"right after the last one", 3, 5},
                  {"after the last block", -1, 0}};
    for (const bool button : {false, true})
        for (const auto& c : carets) {
            SCOPED_TRACE(std::string(c.where) + (button ? ", the dialog's button" : ", an expression"));
            SearchEditor e(page);
            dom::Element* body = e.dom->body();
            std::vector<dom::Node*> blocks;
            for (const auto& el : e.dom->all())
                if (el->is("p") || el->is("td")) blocks.push_back(el.get());
            dom::BoundaryPoint at{body->shared_from_this(), body->childNodes().size()};
            if (c.block >= 0) at = {blocks[static_cast<std::size_t>(c.block)]->firstChild()->shared_from_this(), c.offset};
            e.dom->selection().setRange(at, at);
            if (!button) {
                EXPECT_EQ(e.run("cmdfindreplace", "/a/b/gq"), 5);
            } else {
                e.page.loop.Post([&] {
                    frmFindReplace* dlg = e.standard->FindDialog();
                    ASSERT_NE(dlg, nullptr);
                    dlg->cmbFind.Text("a");
                    dlg->cmbReplace.Text("b");
                    dlg->cmdReplaceAll.UserClick();
                    dlg->cmdCancel.UserClick();
                });
                e.run("cmdfindreplace");
            }
            EXPECT_EQ(e.body(), replaced);
        }
    // A document whose markup ends in a line break after its last block, the caret in it.
    for (const char* tail : {"\n", "\n<p>&nbsp;</p>\n", "<br>"}) {
        SCOPED_TRACE(tail);
        SearchEditor e(std::string("<html><body><p>the cat</p>") + tail + "</body></html>");
        dom::Element* body = e.dom->body();
        dom::Node* last = body;
        while (last->lastChild()) last = last->lastChild();
        const std::size_t end = last->isText() ? last->textContent().size() : 0;
        e.dom->selection().setRange({last->shared_from_this(), end}, {last->shared_from_this(), end});
        EXPECT_EQ(e.run("cmdfindreplace", "/cat/dog/g"), 1);
        EXPECT_NE(e.body().find("the dog"), std::string::npos) << e.body();
        EXPECT_EQ(e.boxes(), (std::vector<std::string>{"Search text was found. Replacements: 1"}));
    }
    // One occurrence, the caret right after it at the end of the document, or before it.
    for (const std::size_t caret : {std::size_t(7), std::size_t(4), std::size_t(0)}) {
        SCOPED_TRACE(caret);
        SearchEditor one("<html><body><p>the cat</p></body></html>");
        one.select(caret, caret);
        EXPECT_EQ(one.run("cmdfindreplace", "/cat/dog/g"), 1);
        EXPECT_EQ(one.body(), "<P>the dog</P>");
        EXPECT_EQ(one.boxes(), (std::vector<std::string>{"Search text was found. Replacements: 1"}));
    }
}

// Replace All after Find Next: the search Find Next left would go on from its last occurrence and
// end where it began, so that Replace All passed over what it had found and, with the caret put
// back at the end after the last occurrence, replaced nothing at all and said only that the
// document was searched. Replace All searches the whole document afresh, up and down, with whole
// words and case, by the expression and by the dialog's button.
TEST(StandardFind, ReplaceAllAfterFindNextReplacesEveryOccurrence) {
    const std::string two = "A cat sat. The harbour has one cat", one = "A dog sat. The harbour has one cat";
    const struct {
        const char* name;
        const std::string& paragraph;
        const char* find;     // the expression of the Find Next searches, from the start (up: the end)
        int finds;            // how many
        bool caretAtTheEnd;   // then the caret goes after the last word; else the last found stays selected
        const char* replace;  // the Replace All expression
    } cases[] = {
        {"the only one found, the caret after it", one, "/cat/", 1, true, "/cat/dog/g"},
        {"the last one found, the caret after it", two, "/cat/", 2, true, "/cat/dog/g"},
        {"the last one found and selected", two, "/cat/", 2, false, "/cat/dog/g"},
        {"the first one found and selected", two, "/cat/", 1, false, "/cat/dog/g"},
        {"the first one found, the caret after the last", two, "/cat/", 1, true, "/cat/dog/g"},
        {"whole words and case", two, "/cat/w", 2, true, "/cat/dog/gw"},
        {"searching up", two, "/cat/u", 1, false, "/cat/dog/gu"},
        {"searching up, the caret at the end", two, "/cat/u", 2, true, "/cat/dog/gui"},
    };
    for (const bool button : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (button ? ", the dialog's button" : ", an expression"));
            SearchEditor e("<html><body><p>" + c.paragraph + "</p></body></html>");
            const std::size_t end = c.paragraph.size();
            const bool up = std::string(c.find).find('u') != std::string::npos;
            e.select(up ? end : 0, up ? end : 0);
            EXPECT_EQ(e.run("cmdfindreplace", c.find), 1);
            for (int i = 1; i < c.finds; ++i) EXPECT_EQ(e.run("cmdfindnext"), 1);
            if (c.caretAtTheEnd) e.select(end, end);
            const std::int32_t count = &c.paragraph == &two ? 2 : 1;
            if (!button) {
                EXPECT_EQ(e.run("cmdfindreplace", c.replace), count);
            } else {
                e.page.loop.Post([&] {
                    frmFindReplace* dlg = e.standard->FindDialog();
                    ASSERT_NE(dlg, nullptr);
                    dlg->cmbReplace.Text("dog");
                    dlg->cmdReplaceAll.UserClick();
                    dlg->cmdCancel.UserClick();
                });
                e.run("cmdfindreplace");
            }
            EXPECT_EQ(e.body(), "<P>A dog sat. The harbour has one dog</P>");
            EXPECT_EQ(e.boxes().back(), "Search text was found. Replacements: " + std::to_string(count));
            if (c.caretAtTheEnd) {
                // The caret stays after the last word, where the writer put it.
                auto caret = e.dom->selection().createRange();
                ASSERT_NE(caret, nullptr);
                EXPECT_EQ(caret->text(), "");
                caret->moveStart("character", -4);
                EXPECT_EQ(caret->text(), " dog");
            }
        }
    // A selection of the user's own is still searched first: only its occurrences, with the
    // flag that keeps the search inside it.
    SearchEditor e("<html><body><p>cat cat cat</p></body></html>");
    e.run("cmdfindreplace", "/cat/");
    e.select(0, 7);
    EXPECT_EQ(e.run("cmdfindreplace", "/cat/dog/gs"), 2);
    EXPECT_EQ(e.body(), "<P>dog dog cat</P>");
}

// Replace All by a text that begins with a blank or doubles one replaces each occurrence once and
// ends, searching down or up: the new text reads back as it was put in, so it is never taken for
// the find text again.
TEST(StandardFind, ReplaceAllWithBlanksInTheReplacementEnds) {
    const struct {
        const char* paragraph;
        const char* expression;
        std::int32_t count;
        const char* body;
    } cases[] = {
        {"cat, cat and cat", "/cat/ cat/gq", 3, "<P> cat,  cat and  cat</P>"},
        {"one, two, three", "/,/ ,/gq", 2, "<P>one , two , three</P>"},
        {"a b and a b", "/a b/a  b/gq", 2, "<P>a  b and a  b</P>"},
        {"a b", "/a b/ a b /gq", 1, "<P> a b </P>"},
    };
    for (const auto& c : cases)
        for (const std::string up : {"", "u"}) {
            SCOPED_TRACE(c.expression + up);
            SearchEditor e(std::string("<html><body><p>") + c.paragraph + "</p></body></html>");
            e.select(0, 0);
            EXPECT_EQ(e.run("cmdfindreplace", c.expression + up), c.count);
            EXPECT_EQ(e.body(), c.body);
        }
}

TEST(StandardFind, TheDialogOpensOnASelectedWordAndDrivesTheSearch) {
    SearchEditor e("<html><body><p>fox1 dog fox2 fox3</p></body></html>");
    e.select(0, 3);  // "fox" selected
    std::vector<std::string> seen;
    frmFindReplace* dlg = nullptr;
    e.page.loop.Post([&] {
        dlg = e.standard->FindDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->Visible());
        EXPECT_EQ(dlg->Text(), "fox");
        dlg->cmdNext.UserClick();  // the word itself is passed over
        seen.push_back(e.selected());
        dlg->cmbReplace.Text("cat");
        dlg->cmdReplace.UserClick();  // fox2 becomes cat, fox3 is selected
        seen.push_back(e.selected());
        dlg->cmdReplaceAll.UserClick();
        seen.push_back(e.body());
        dlg->cmdCancel.UserClick();
    });
    EXPECT_EQ(e.run("cmdfindreplace"), 0);
    // Replace All is a search of its own, around the whole document: the word the dialog opened
    // on, which Find Next passed over, is replaced too.
    EXPECT_EQ(seen, (std::vector<std::string>{"fox|2", "fox|3", "<P>cat1 dog cat2 cat3</P>"}));
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->Visible());
    EXPECT_EQ(dlg->cmbFind.List(0), "fox");
    EXPECT_EQ(dlg->cmbReplace.List(0), "cat");
    // Read-only: the dialog offers no replacing.
    e.control.ReadOnly(true);
    e.page.loop.Post([&] {
        EXPECT_FALSE(dlg->cmdReplace.Enabled());
        dlg->UserClose();
    });
    e.run("cmdfindreplace");
    EXPECT_FALSE(dlg->Visible());
}

}  // namespace
}  // namespace scrivane

