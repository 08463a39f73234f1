// SpellCheck_test.cpp - the spell check feature in a real editor control over the installed
// Hunspell dictionaries: the dialog check with each of its answers, the words the walk never
// offers, the user's own word list across sessions, the document's language, the selection and
// rest-of-document passes, the dictionary choice; check as you type with its marks kept out of
// every read of the document, the framework's timer switches and the context menu's suggestions.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/commands/SpellCheck.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/DhtmlEditHost.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/customtags/CustomTags.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/ObjectFactory.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/StyleSheet.h"
#include "platform/dom/TextRange.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"
#include "toolbar/CommandItem.h"

namespace scrivane {
namespace {

using testing::ScrivanePage;
namespace dom = platform::dom;
namespace button = platform::ui::button;
namespace fs = std::filesystem;

// What the user does with the word the dialog shows.
using Answer = std::function<void(frmSpellCheck&)>;
Answer ignore() { return [](frmSpellCheck& f) { f.cmdIgnore.UserClick(); }; }
Answer ignoreAll() { return [](frmSpellCheck& f) { f.cmdIgnoreAll.UserClick(); }; }
Answer cancel() { return [](frmSpellCheck& f) { f.cmdCancel.UserClick(); }; }
Answer closeBox() { return [](frmSpellCheck& f) { f.UserClose(); }; }
// Types the replacement into the text box, or picks a suggestion, then Change or Change All.
Answer change(std::string typed, bool all = false) {
    return [=](frmSpellCheck& f) {
        f.txtText.SelStart(0);
        f.txtText.SelLength(platform::vb::Len(f.txtText.Text()));
        f.txtText.UserType(typed);
        (all ? f.cmdChangeAll : f.cmdChange).UserClick();
    };
}
Answer pick(std::string suggestion, bool all = false) {
    return [=](frmSpellCheck& f) {
        const int at = f.lstSuggestions.FindItem(suggestion);
        ASSERT_GE(at, 0) << suggestion << " is not among the suggestions";
        f.lstSuggestions.UserSelect(at);
        (all ? f.cmdChangeAll : f.cmdChange).UserClick();
    };
}

// Custom tags are plugged in as in the editor, so that a custom tag stands in its placeholder.
void plug(CEditorClasses& classes) {
    registerCommandFeatures(classes);
    registerSpellCheck(classes);
    registerCustomTags(classes);
}

struct Spelling {
    ScrivanePage page{true, plug};
    Scrivane& control;
    std::shared_ptr<CSpellCheck> spell;
    std::shared_ptr<dom::Document> dom;
    std::vector<std::string> offered;  // the words the dialog showed, in order
    std::deque<Answer> answers;        // Cancel once they run out
    bool hooked = false, pending = false;

    explicit Spelling(const std::string& doc, const std::string& config = "spell.xml")
        : control(page.ready(doc, config)),
          spell(std::dynamic_pointer_cast<CSpellCheck>(control.Features()->Item("spellcheck"))),
          dom(control.EditingHost()->Component()->DOM()) {}

    CFramework& fw() { return *control.Framework(); }
    CDhtmlEdit& editor() { return *fw().Editor(); }
    std::string body() { return dom->body()->innerHTML(); }
    long marks() {
        long n = 0;
        for (auto& e : dom->documentElement()->all()) n += e->is("span") && e->id() == "nvMisspelled";
        return n;
    }
    void caretAtEnd() {
        auto r = dom->createLiveRange();
        r->selectNodeContents(*dom->body());
        dom->selection().setRange(r->end, r->end);
    }
    // Selects the first occurrence of the text.
    void select(const std::string& text) {
        auto range = dom->selection().createRange();
        range->collapse(true);
        auto all = std::make_shared<dom::TextRange>(dom, dom->createLiveRange());
        all->range().selectNodeContents(*dom->body());
        ASSERT_TRUE(all->findText(text)) << text;
        all->select();
    }

    // The dialog shows a word: record it and answer it at the loop's next turn.
    void offer(frmSpellCheck& f) {
        if (pending || !f.Visible()) return;
        pending = true;
        offered.push_back(f.txtText.Text());
        page.loop.Post([this, &f] {
            pending = false;
            Answer a = answers.empty() ? cancel() : answers.front();
            if (!answers.empty()) answers.pop_front();
            a(f);
            if (f.Visible()) offer(f);
        });
    }
    void hook() {
        frmSpellCheck* f = spell->Dialog();
        if (!f) return;
        if (!hooked) {
            hooked = true;
            f->OnActivate.connect([this, f] { offer(*f); });
        }
        offer(*f);
    }
    std::int32_t run(const std::string& name, std::int32_t data = 0) {
        std::string n = name, t;
        page.loop.Post([this] { hook(); });
        return spell->ExecCommand(n, t, data);
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& b : page.prompt->shown()) out.push_back(b.prompt);
        return out;
    }
    // Lets check as you type walk for a while of test time.
    void walk(int ms = 3000) { page.loop.Advance(platform::ui::Millis(ms)); }
    // Lets it walk until its timer stops: the walk has reached the page's end.
    void walkToTheEnd() {
        for (int i = 0; i < 400 && spell->Dialog()->tmrBackground.Running(); ++i) walk(1000);
        EXPECT_FALSE(spell->Dialog()->tmrBackground.Running());
    }
};

const std::string kCheckComplete = "The spell check is complete.";

TEST(SpellCheckDialog, OffersOnlyTheWordsTheWalkChecksAndAppliesEachAnswer) {
    Spelling s("<html lang=\"en-US\"><body><p>Teh cat and teh dog, it's 3.5 or 1,000. École naïve "
               "<a href=\"http://example.com/speling\">linkk</a> <b>wrongg</b> zorblat, TEH "
               "<vrx:menu type=\"menuu\"></vrx:menu>.</p></body></html>");
    ASSERT_TRUE(s.spell);
    s.answers = {change("The", true), pick("naive"), change("wrong"), ignore()};
    EXPECT_EQ(s.run("cmdspellcheck"), 3);
    // Numbers, a word starting with an accented letter, a link's text and address and the custom
    // tag's markup are never offered; "it's" is one word; Change All took the later "teh" and "TEH".
    EXPECT_EQ(s.offered, (std::vector<std::string>{"Teh", "naïve", "wrongg", "zorblat"}));
    const std::string body = s.body();
    EXPECT_EQ(platform::vb::LCase(body).find("teh"), std::string::npos) << body;
    EXPECT_NE(body.find("The cat and The dog, it's 3.5 or 1,000. École naive"), std::string::npos) << body;
    EXPECT_NE(body.find("<B>wrong</B> zorblat, The"), std::string::npos) << body;
    EXPECT_NE(body.find("href=\"http://example.com/speling\">linkk</A>"), std::string::npos) << body;
    // The custom tag stands in its placeholder, untouched: published, it comes back as it was.
    std::string read = body;
    ASSERT_NE(s.fw().SurfaceFace().DOMFilter(), nullptr);
    s.fw().SurfaceFace().DOMFilter()->ReadyHtmlForPublish(read);
    EXPECT_NE(read.find("<vrx:menu type=\"menuu\">"), std::string::npos) << read;
    EXPECT_EQ(s.boxes(), std::vector<std::string>{kCheckComplete});
    EXPECT_TRUE(s.spell->IsInternalDictionary());
    EXPECT_FALSE(s.spell->Dialog()->Visible());
}

// Once the last misspelt word is changed the dialog ends with the completion message, whichever
// button changed it and wherever the word stands; no button pressed after that reaches the walk.
TEST(SpellCheckDialog, ChangingTheLastWordEndsTheCheck) {
    const struct {
        const char* body;
        Answer answer;
        const char* after;
    } cases[] = {
        {"<p>Our club recieved a gift.</p><p>Thank you to everyone who helped.</p>", pick("received"),
         "<P>Our club received a gift.</P>"},
        {"<p>Our club recieved a gift.</p><p>Thank you to everyone who helped.</p>", change("got", true),
         "<P>Our club got a gift.</P>"},
        {"<p>A gift <b>recieved</b></p>\n<p>Thanks </p>\n<p>all.</p>", pick("received"),
         "<P>A gift <B>received</B></P>"},
        {"<p>Thanks to <i>everyonne</i></p>", change("everyone"), "<P>Thanks to <I>everyone</I></P>"},
        // As the editor saves a page: its paragraphs apart by line breaks, one ending in a word.
        {"<p>Our club recieved a gift</p>\r\n\r\n<p>Thank you to everyone who helped</p>\r\n", pick("received"),
         "<P>Our club received a gift</P>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Spelling s(std::string("<html lang=\"en-US\"><body>") + c.body + "</body></html>");
        s.dom->selection().setRange({s.dom->body()->shared_from_this(), 0}, {s.dom->body()->shared_from_this(), 0});
        s.answers = {c.answer};
        EXPECT_EQ(s.run("cmdspellcheck"), 3);
        EXPECT_EQ(s.offered.size(), 1u);
        EXPECT_EQ(s.boxes(), std::vector<std::string>{kCheckComplete});
        EXPECT_FALSE(s.spell->Dialog()->Visible());
        EXPECT_NE(s.body().find(c.after), std::string::npos) << s.body();
        // The buttons of the hidden dialog do nothing now.
        const std::string before = s.body();
        s.spell->Dialog()->cmdChange.UserClick();
        s.spell->Dialog()->cmdChangeAll.UserClick();
        EXPECT_EQ(s.body(), before);
    }
}

TEST(SpellCheckDialog, IgnoreAllLastsForLaterChecksWhateverTheCase) {
    Spelling s("<html lang=\"en\"><body><p>Zorblat one zorblat two ZORBLAT</p></body></html>");
    s.answers = {ignoreAll()};
    s.run("cmdspellcheck");
    EXPECT_EQ(s.offered, std::vector<std::string>{"Zorblat"});
    s.offered.clear();
    s.dom->selection().reset();
    s.run("cmdspellcheck");
    EXPECT_TRUE(s.offered.empty());
    EXPECT_EQ(s.boxes(), (std::vector<std::string>{kCheckComplete, kCheckComplete}));
}

// Ignore All while checking as one types marks the word elsewhere: every mark of it goes at once,
// whatever its case; the marks of other words stay.
TEST(SpellCheckDialog, IgnoreAllTakesTheWordsMarksAwayEverywhere) {
    Spelling s("<html lang=\"en\"><body><p>Zorblat one zorblat two Badd ZORBLAT</p></body></html>");
    s.caretAtEnd();
    EXPECT_EQ(s.run("cmdspellayt", 1), 3);
    s.walk();
    ASSERT_EQ(s.marks(), 4) << s.body();
    s.dom->selection().reset();
    s.answers = {ignoreAll()};
    bool marksAfterIgnoreAll = false;
    s.answers.push_back([&](frmSpellCheck& f) {
        // The next word asked about: by now the ignored word has no mark left, the other its own.
        marksAfterIgnoreAll = s.marks() == 1;
        f.cmdCancel.UserClick();
    });
    s.run("cmdspellcheck");
    EXPECT_TRUE(marksAfterIgnoreAll) << s.body();
    EXPECT_EQ(platform::vb::LCase(s.body()).find("nvmisspelled\">zorblat"), std::string::npos) << s.body();
}

TEST(SpellCheckDialog, TheWordsOfTheUsersOwnListAreAccepted) {
    fs::path file = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "spellcheck-words" / "words.dic";
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "Quixotrix\n";
    Spelling again("<html lang=\"en\"><body><p>Quixotrix again, and qwzx</p></body></html>");
    again.spell->UserWordFile(file);
    again.answers = {ignore()};
    again.run("cmdspellcheck");
    EXPECT_EQ(again.offered, std::vector<std::string>{"qwzx"});
}

TEST(SpellCheckDialog, TheLanguageOfTheDocumentOrOfTheCommandPicksTheDictionary) {
    const std::string unavailable =
        "Unable to check spelling.\r\n\r\nNo spelling dictionary is installed for the language of this document.";
    struct Case {
        const char* html;
        std::int32_t data;
        std::vector<std::string> offered;
        std::vector<std::string> boxes;
    } cases[] = {
        {"<html lang=\"de-DE\"><body><p>Haus house Straße</p></body></html>", 0, {"house"}, {kCheckComplete}},
        {"<html lang=\"en-US\"><body><p>Haus house Straße</p></body></html>", 0, {"Haus", "Straße"}, {kCheckComplete}},
        {"<html><body lang=\"fr\"><p>maison qwzx</p></body></html>", 0, {"qwzx"}, {kCheckComplete}},
        {"<html lang=\"de\"><body><p>maison qwzx</p></body></html>", 1036, {"qwzx"}, {kCheckComplete}},
        {"<html lang=\"it\"><body><p>casa house</p></body></html>", 0, {}, {unavailable}},
    };
    for (const auto& c : cases) {
        Spelling s(c.html);
        s.answers = {ignore(), ignore()};
        s.run("cmdspellcheck", c.data);
        EXPECT_EQ(s.offered, c.offered) << c.html;
        EXPECT_EQ(s.boxes(), c.boxes) << c.html;
        if (c.data > 1) {
            EXPECT_EQ(s.spell->LanguageID(), c.data);
        }
    }
}

// Whether spelling can be checked follows the language checked each time: a user's locale
// without a dictionary does not refuse an English page, and a page in a language without one
// does not refuse the pages after it.
TEST(SpellCheckDialog, AvailabilityFollowsTheLanguageOfEachCheck) {
    const std::string unavailable =
        "Unable to check spelling.\r\n\r\nNo spelling dictionary is installed for the language of this document.";
    // The user's locale: Italian, for which no dictionary is installed.
    ::setenv("LC_ALL", "it_IT.UTF-8", 1);
    Spelling s("<html lang=\"en-US\"><body><p>One wrongg word</p></body></html>");
    s.answers = {ignore()};
    s.run("cmdspellcheck");
    EXPECT_EQ(s.offered, std::vector<std::string>{"wrongg"});
    EXPECT_EQ(s.boxes(), std::vector<std::string>{kCheckComplete});
    // A page in Italian, then English again in the same editor.
    const struct {
        const char* html;
        std::vector<std::string> offered;
        std::string box;
    } pages[] = {
        {"<html lang=\"it\"><body><p>casa wrongg</p></body></html>", {}, unavailable},
        {"<html lang=\"en\"><body><p>Another wrongg</p></body></html>", {"wrongg"}, kCheckComplete},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.html);
        s.control.setDocument(page.html);
        s.offered.clear();
        s.answers = {ignore()};
        const std::size_t before = s.page.prompt->shown().size();
        s.run("cmdspellcheck");
        EXPECT_EQ(s.offered, page.offered);
        ASSERT_EQ(s.page.prompt->shown().size(), before + 1);
        EXPECT_EQ(s.page.prompt->shown().back().prompt, page.box);
    }
    ::unsetenv("LC_ALL");
}

TEST(SpellCheckDialog, TheSelectionAndTheRestOfTheDocument) {
    const std::string rest = "Do you want to check the rest of the document?";
    const std::string finished = "Finished checking the selection. Do you want to check the rest of the document?";
    const char* html = "<html lang=\"en\"><body><p>Wrongg one</p><p>two Badd zorblat</p></body></html>";
    struct Case {
        const char* select;  // selected text, or "^" + the word where the caret stands
        std::int32_t reply;
        std::vector<std::string> offered;
        std::vector<std::string> boxes;
    } cases[] = {
        {"two Badd", button::No, {"Badd"}, {finished}},
        {"two Badd", button::Yes, {"Badd", "Wrongg", "Badd", "zorblat"}, {finished, kCheckComplete}},
        {"^two", button::Yes, {"Badd", "zorblat", "Wrongg"}, {rest, kCheckComplete}},
        {"^two", button::No, {"Badd", "zorblat"}, {rest, kCheckComplete}},
        // The caret before the first word is at the top: there is no rest to ask about.
        {"^Wrongg", button::Yes, {"Wrongg", "Badd", "zorblat"}, {kCheckComplete}},
    };
    for (const auto& c : cases) {
        Spelling s(html);
        std::string sel = c.select;
        if (sel[0] == '^') {
            s.select(sel.substr(1));
            s.dom->selection().range().collapse(true);
        } else {
            s.select(sel);
        }
        s.page.prompt->answer(c.reply);
        s.answers = {ignore(), ignore(), ignore(), ignore()};
        s.run("cmdspellcheck");
        EXPECT_EQ(s.offered, c.offered) << c.select << " " << c.reply;
        EXPECT_EQ(s.boxes(), c.boxes) << c.select << " " << c.reply;
    }
}

TEST(SpellCheckDialog, CancelAndTheCloseBoxEndTheCheckWithTheCaretAtTheWord) {
    for (const Answer& end : {cancel(), closeBox()}) {
        Spelling s("<html lang=\"en\"><body><p>one Wrongg two Badd</p></body></html>");
        s.answers = {end};
        s.run("cmdspellcheck");
        EXPECT_EQ(s.offered, std::vector<std::string>{"Wrongg"});
        EXPECT_TRUE(s.boxes().empty());
        EXPECT_TRUE(s.spell->Dialog()->Cancelled());
        EXPECT_TRUE(s.spell->Dialog()->Loaded());
        auto caret = s.dom->selection().createRange();
        caret->moveEnd("word", 1);
        EXPECT_EQ(caret->text(), "Wrongg ");
    }
}

TEST(SpellCheckDialog, EditingTheWordSwitchesTheButtonsAndUndoEditGivesItBack) {
    Spelling s("<html lang=\"en\"><body><p>one Wrongg</p></body></html>");
    struct State {
        std::string ignore;
        bool ignoreAll, list, change, changeAll;
    };
    std::vector<State> seen;
    auto look = [&](frmSpellCheck& f) {
        seen.push_back({f.cmdIgnore.Caption(), f.cmdIgnoreAll.Enabled(), f.lstSuggestions.Enabled(), f.cmdChange.Enabled(),
                        f.cmdChangeAll.Enabled()});
    };
    s.answers = {[&](frmSpellCheck& f) {
                     look(f);
                     f.txtText.SelStart(0);
                     f.txtText.SelLength(6);
                     f.txtText.UserType("Wrong");
                     EXPECT_EQ(f.txtText.Text(), "Wrong");
                     look(f);
                     f.cmdIgnore.UserClick();  // Undo Edit
                     look(f);
                     EXPECT_EQ(f.txtText.Text(), "Wrongg");
                 },
                 ignore()};
    s.run("cmdspellcheck");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].ignore, "&Ignore");
    EXPECT_TRUE(seen[0].ignoreAll && seen[0].list && seen[0].change && seen[0].changeAll);
    EXPECT_EQ(seen[1].ignore, "&Undo Edit");
    EXPECT_TRUE(!seen[1].ignoreAll && !seen[1].list && seen[1].change && seen[1].changeAll);
    EXPECT_EQ(seen[2].ignore, "&Ignore");
    EXPECT_TRUE(seen[2].ignoreAll && seen[2].list);
    // Ignore (after Undo Edit) went on to the end: the word is as it was.
    EXPECT_NE(s.body().find("one Wrongg"), std::string::npos);
}

TEST(SpellCheckDialog, AWordWithoutSuggestionsLeavesChangeOff) {
    Spelling s("<html lang=\"en\"><body><p>xqzvkjwq</p></body></html>");
    s.answers = {[](frmSpellCheck& f) {
        EXPECT_EQ(f.lstSuggestions.ListCount(), 1);
        EXPECT_EQ(f.lstSuggestions.List(0), "(no spelling suggestions)");
        EXPECT_EQ(f.lstSuggestions.ListIndex(), -1);
        EXPECT_FALSE(f.cmdChange.Enabled());
        f.cmdIgnore.UserClick();
    }};
    s.run("cmdspellcheck");
    EXPECT_EQ(s.offered.size(), 1u);
}

TEST(SpellCheckCommands, TheSourceViewLeavesThemOffAndOtherNamesAreNotTheirs) {
    Spelling s("<html lang=\"en\"><body><p>Wrongg</p></body></html>");
    std::string check = "cmdspellcheck", ayt = "cmdspellayt", upper = "CMDSPELLCHECK", other = "cmdbold";
    EXPECT_EQ(s.spell->QueryStatus(check), COMMAND_ENABLED);
    EXPECT_EQ(s.spell->QueryStatus(ayt), COMMAND_ENABLED);
    EXPECT_EQ(s.spell->QueryStatus(upper), COMMAND_NOTSUPPORTED);
    EXPECT_EQ(s.spell->QueryStatus(other), COMMAND_NOTSUPPORTED);
    s.fw().ViewQuality(VIEW_RAW);
    EXPECT_EQ(s.spell->QueryStatus(check), COMMAND_DISABLED);
    EXPECT_EQ(s.run("cmdspellcheck"), 0);
    EXPECT_TRUE(s.offered.empty());
    EXPECT_EQ(s.spell->Dialog(), nullptr);
}

TEST(SpellCheckCommands, ScanIntervalAndSymbolTables) {
    const std::pair<std::int16_t, std::int32_t> paces[] = {{20, 6}, {7, 2}, {9, 3}, {1, 1}, {32764, 8192}, {32765, 0}};
    for (auto [delay, pace] : paces) EXPECT_EQ(CSpellCheck::ScanInterval(delay), pace) << delay;
    const std::pair<const char*, bool> symbols[] = {
        {"(word", true}, {"-word", true}, {"#1", true}, {"École", true}, {"été", true}, {"{x", true},
        {"'tis", false}, {"3rd", false}, {"word", false}, {"Zed", false}, {"ÿes", false}, {"", false},
        {"\xD0\x96uk", true},  // a letter the ANSI code page lacks reads as "?"
    };
    for (auto [text, symbol] : symbols) EXPECT_EQ(CSpellCheck::StartsWithSymbol(text), symbol) << text;
}

// An outside dictionary that rejects only "bad".
class OutsideDict : public platform::com::Dispatch, public ISpellCheckDict {
public:
    std::string typeName() const override { return "OutsideDict"; }
    bool CheckSpelling(std::string& word) override { return word != "bad"; }
    SpellingSuggestions GetSpellingSuggestions(std::string&) override {
        return std::make_shared<std::vector<std::string>>(std::vector<std::string>{"good"});
    }
    bool IsValid() override { return true; }
};

TEST(SpellCheckDictionary, AnOutsideDictionaryOnlyWhereTheMachineAllowsIt) {
    platform::com::ObjectRegistry::instance().add("Spelling.OutsideDict",
                                                  [] { return std::make_shared<OutsideDict>(); });
    for (bool allowed : {true, false}) {
        Spelling s("<html lang=\"en\"><body><p>bad wordz</p></body></html>", "spell-outside.xml");
        if (allowed)
            s.page.env.registry->setString(platform::win32::HKEY_LOCAL_MACHINE,
                                           std::string(kFeatureAllowListKey) + "spellcheck\\dictionaries", "ProgId",
                                           "Spelling.OutsideDict");
        s.answers = {ignore(), ignore()};
        s.run("cmdspellcheck");
        EXPECT_EQ(s.spell->IsInternalDictionary(), !allowed);
        EXPECT_EQ(s.offered, allowed ? std::vector<std::string>{"bad"} : std::vector<std::string>{"wordz"});
    }
}

// ---- check as you type

TEST(SpellCheckAsYouType, MarksTheWordsInTheModelAndNeverInAnyRead) {
    Spelling s("<html lang=\"en\"><head><title>t</title></head><body><p>Teh cat saw <b>teh</b> dog.</p></body></html>");
    s.caretAtEnd();
    EXPECT_EQ(s.run("cmdspellayt", 1), 3);
    EXPECT_TRUE(s.spell->IsBackgroundSpellCheckStarted());
    s.walk();
    EXPECT_EQ(s.marks(), 2) << s.body();
    EXPECT_NE(s.body().find("nvMisspelled\">Teh</SPAN>"), std::string::npos) << s.body();

    // Between DocWash and DocRestore the document holds no mark and the mark's sheet is off.
    std::vector<std::string> washed;
    s.fw().DocWash.connect([&](const std::string&) {
        auto sheet = s.editor().FindStyleSheet(CSpellCheck::MarkStyleName).first;
        washed.push_back(std::to_string(s.marks()) + (sheet && sheet->disabled() ? " off" : " on"));
    });
    const std::vector<std::pair<const char*, std::function<void(std::string&)>>> reads = {
        {"whole publish", [&](std::string& h) { s.editor().RetrieveWholePub(h); }},
        {"whole draft", [&](std::string& h) { s.editor().RetrieveWholeDraft(h); }},
        {"body publish", [&](std::string& h) { s.editor().RetrieveBodyPub(h); }},
        {"body draft", [&](std::string& h) { s.editor().RetrieveBodyDraft(h); }},
        {"body text", [&](std::string& h) { s.editor().RetrieveBodyText(h); }},
        {"document", [&](std::string& h) { s.editor().RetrieveDocument(h, ""); }},
        {"selection", [&](std::string& h) {
             s.select("saw teh");
             h = s.fw().SelectionHTML();
             s.caretAtEnd();
         }},
    };
    for (const auto& [name, read] : reads) {
        std::string html;
        read(html);
        // The whole document keeps the mark's sheet, disabled and empty, as the editor's own.
        std::string rest = html;
        const std::string sheet = "<STYLE disabled title=SPAN.nvMisspelled></STYLE>";
        if (const auto at = rest.find(sheet); at != std::string::npos) rest.erase(at, sheet.size());
        EXPECT_EQ(platform::vb::LCase(rest).find("nvmisspelled"), std::string::npos) << name << ": " << html;
        // After the read the marks come back as the walk passes.
        s.walk();
        EXPECT_EQ(s.marks(), 2) << name;
    }
    for (const auto& w : washed) EXPECT_EQ(w, "0 off");
    EXPECT_FALSE(washed.empty());
}

// The marks and their sheet are the editor's own: putting them in or taking them out is no change
// of the user's, so a page stays unmodified and an undo snapshot (the one Clean takes) stays usable.
TEST(SpellCheckAsYouType, TheMarksAndTheirSheetNeverModifyTheDocument) {
    Spelling s("<html lang=\"en\"><body><p>one Wrongg two Badd</p></body></html>", "spell-auto.xml");
    EXPECT_FALSE(s.editor().IsDirty());
    s.editor().SaveUndoSnapshot();
    std::string html;
    s.editor().RetrieveWholePub(html);
    EXPECT_TRUE(s.editor().CanRestoreUndoSnapshot());
    s.caretAtEnd();
    s.spell->RestoreHighlight();
    s.walk();
    EXPECT_EQ(s.marks(), 2);
    EXPECT_FALSE(s.editor().IsDirty());
    EXPECT_TRUE(s.editor().CanRestoreUndoSnapshot());
    s.run("cmdspellayt", 0);
    EXPECT_EQ(s.marks(), 0);
    EXPECT_FALSE(s.editor().IsDirty());
    // A change of the user's still counts.
    s.dom->body()->setInnerHTML("<p>typed</p>");
    EXPECT_TRUE(s.editor().IsDirty());
    EXPECT_FALSE(s.editor().CanRestoreUndoSnapshot());
}

// The editing page has no address of its own to load a local file from: a local mark picture is
// put into the rule as a data URL; web addresses and what cannot be read stay as they are.
TEST(SpellCheckAsYouType, ALocalMarkPictureBecomesADataUrl) {
    const std::string gif = std::string(VORPIX_SOURCE_DIR) + "/editor/container/wavyred.gif";
    const std::string data = "data:image/gif;base64,R0lGODlhBAADAIEAAP////8AAAAAAAAAACH5BAEAAAAALAAAAAAEAAMAAAIIDAgQIUKAQQEAOw==";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file://" + gif, data},
        {gif, data},
        {"http://example.com/wavy.gif", "http://example.com/wavy.gif"},
        {"file:///nonexistent/wavy.gif", "file:///nonexistent/wavy.gif"},
        {std::string(VORPIX_SOURCE_DIR) + "/editor/container/scrivane.xml",
         std::string(VORPIX_SOURCE_DIR) + "/editor/container/scrivane.xml"},
        {data, data},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(CSpellCheck::MarkPictureUrl(url), expected) << url;
}

TEST(SpellCheckAsYouType, TheTimerStopsAtTimersOffAndGoesOnAtTimersOn) {
    Spelling s("<html lang=\"en\"><body><p>one Wrongg two Badd</p></body></html>");
    s.caretAtEnd();
    s.run("cmdspellayt", 1);
    s.fw().TimersOff.raise("test");
    EXPECT_TRUE(s.spell->TimersSuspended());
    EXPECT_FALSE(s.spell->Dialog()->tmrBackground.Running());
    s.walk();
    EXPECT_EQ(s.marks(), 0);
    s.fw().TimersOn.raise("test");
    EXPECT_FALSE(s.spell->TimersSuspended());
    s.walk();
    EXPECT_EQ(s.marks(), 2);
    // Twice off before on: the walk waits for the next restart.
    s.fw().TimersOff.raise("test");
    s.fw().TimersOff.raise("test");
    s.fw().TimersOn.raise("test");
    EXPECT_FALSE(s.spell->Dialog()->tmrBackground.Running());
    s.spell->RestoreHighlight();
    EXPECT_TRUE(s.spell->Dialog()->tmrBackground.Running());
}

// Check as you type marks the whole page: on past a paragraph that ends with a blank before white
// space, and again after the document is cleaned.
TEST(SpellCheckAsYouType, MarksTheWholePageAndGoesOnAfterClean) {
    Spelling s("<html lang=\"en\"><body><p>First wrongg </p>\n  <p>Second zorblat</p>\n<p>Third "
               "qwzx.</p></body></html>");
    s.caretAtEnd();
    s.run("cmdspellayt", 1);
    s.walk(6000);
    EXPECT_EQ(s.marks(), 3) << s.body();
    std::string name = "cmdclean", text;
    std::int32_t quiet = 1;
    s.control.Features()->ExecCommand(name, text, quiet);
    s.walk(6000);
    EXPECT_TRUE(s.spell->IsBackgroundSpellCheckStarted());
    EXPECT_EQ(s.marks(), 3) << s.body();
    // What is typed after the clean is marked at the next refresh of the command states.
    s.caretAtEnd();
    std::string typed = " Wonderfull day";
    s.editor().InsertFragmentText(typed, true);
    s.caretAtEnd();
    s.fw().RefreshCommandStatus();
    s.walk(6000);
    EXPECT_EQ(s.marks(), 4) << s.body();
}

// Every text of the body cut into texts of one character each.
void oneTextPerCharacter(dom::Node& root) {
    std::vector<std::shared_ptr<dom::Text>> texts;
    for (dom::Node* n = &root; n; n = n->nextInTree(&root))
        if (n->isText()) texts.push_back(std::static_pointer_cast<dom::Text>(n->shared_from_this()));
    for (auto text : texts)
        for (std::size_t at = 0; text;) {
            at = 0;
            platform::vb::utf8::next(text->data(), at);
            text = at < text->data().size() ? text->splitText(at) : nullptr;
        }
}

// A word that lies inside one text is read and marked from that text alone; on the same page with
// one text per character every word is read and marked across texts. The two give the same marks
// and the dialog offers the same words, over a page of many shapes.
TEST(SpellCheckAsYouType, WordsInsideOneTextAreReadAndMarkedAsAcrossTexts) {
    const std::string page =
        "<html lang=\"en\"><body><p>Teh cat  saw\tteh dog.Wrongg,again it's teh's dont'x "
        "\xE2\x80\x99twas caf\xC3\xA9 naïvv\xC2\xA0word zorblat 3.5 1,000 x_y qwzx!</p>"
        "<p><b>bold</b>boldd <i>wrongg </i> tail<br>sentense end.</p><ul><li>lisst</li><li> two  "
        "itemz</li></ul><table><tr><td>cel wrongg</td><td> </td></tr></table><pre>  pree  formm \n done</pre>"
        "<p><a href=\"x\">linkk</a> amd <span>spann</span>edd AT&amp;T teh.</p><p> tehh </p><p>\xC2\xA0wrongg\xC2\xA0</p>"
        "<p>a zorblat\xC2\xA0</p></body></html>";
    struct Result {
        std::string marked;
        std::vector<std::string> offered;
    };
    auto walk = [&](bool split) {
        Spelling s(page);
        if (split) oneTextPerCharacter(*s.dom->body());
        s.caretAtEnd();
        s.run("cmdspellayt", 1);
        s.walkToTheEnd();
        Result r{s.body(), {}};
        s.run("cmdspellayt", 0);
        s.answers.assign(100, ignore());
        s.run("cmdspellcheck");
        r.offered = s.offered;
        return r;
    };
    const Result inText = walk(false), across = walk(true);
    EXPECT_EQ(inText.marked, across.marked);
    EXPECT_EQ(inText.offered, across.offered);
    EXPECT_NE(inText.marked.find("nvMisspelled\">Teh</SPAN>"), std::string::npos) << inText.marked;
    EXPECT_GT(inText.offered.size(), 10u);
}

// The walk's shortcuts (a word inside one text, a symbol that ends a text and the blanks after it
// into the next, a start outside a text) read what the general range moves read: from every point
// of pages of many shapes, the same words at the same places, one by one to the end.
TEST(SpellCheckAsYouType, TheWalksShortcutsReadWhatTheGeneralMovesRead) {
    const std::vector<std::string> bodies = {
        "<p>One wrongg.</p>\n<p>Two teh <span id=\"nvMisspelled\">documnet</span> end.</p>\n<p>Three.</p>",
        "<p>end. </p><p>next;\t</p>\n  <p>\t\r\nafter!</p><p>no blank.</p><p>x</p>",
        "<p>it.<b>'s</b> so.</p><p>'quoted' here.</p><p>\xE2\x80\x99tis x.</p><p>a.</p><p>b'c</p>",
        "<p>a.<!-- note --> b.<script>var x;</script> c.<script> </script> d</p><p>e.</p>",
        "<p>x;\xC2\xA0</p><p>\xC3\xA9t\xC3\xA9 caf\xC3\xA9.</p><p>(y)</p><p>3.</p><p>1,000.</p>",
        "<p>line.<br>next.<br> <br>last</p><ul><li>one.</li>\n <li> two!</li></ul><table><tr><td>c.</td>"
        "<td> </td><td>d.</td></tr></table>",
        "<pre> pre.\n  formm.\n</pre><p><a href=\"x\">link.</a> after.</p><p><span contenteditable=\"false\">"
        "locked.</span> free.</p>",
        "<div> <p> inner.</p> </div><p><b> </b><i> lead.</i>tail.</p><p>x_y. 42. a-b. ...?!</p>",
        "<pre>a.<script>xyz</script> bb cc.<!-- note --> dd ee.<script> </script> ff.</pre><textarea>f.<b>g</b> h.</textarea>",
    };
    struct Read {
        std::string word;
        const dom::Node* startNode;
        std::size_t start;
        const dom::Node* endNode;
        std::size_t end;
        bool operator==(const Read&) const = default;
    };
    long walks = 0;
    for (const auto& body : bodies) {
        auto doc = dom::Document::create();
        doc->body()->setInnerHTML(body);
        std::vector<dom::BoundaryPoint> points;
        for (dom::Node* n = doc->body(); n; n = n->nextInTree(doc->body())) {
            const std::size_t length = n->nodeLength();
            for (std::size_t i = 0; i <= length; ++i)
                if (!n->isText() || i == length ||
                    (static_cast<unsigned char>(static_cast<dom::Text*>(n)->data()[i]) & 0xC0) != 0x80)
                    points.push_back({n->self(), i});
        }
        auto walk = [&](const dom::BoundaryPoint& from, bool shortcuts) {
            SpellCursor cursor;
            cursor.Range = std::make_shared<dom::TextRange>(doc, doc->createLiveRange());
            cursor.Range->range().start = cursor.Range->range().end = from;
            cursor.Shortcuts = shortcuts;
            std::vector<Read> out;
            for (std::string word; !(word = CSpellCheck::NextWord(cursor)).empty();) {
                const dom::Range& r = cursor.Range->range();
                out.push_back({word, r.start.node.get(), r.start.offset, r.end.node.get(), r.end.offset});
            }
            return out;
        };
        for (const auto& from : points) {
            const auto general = walk(from, false), shortcut = walk(from, true);
            ASSERT_EQ(general.size(), shortcut.size()) << body << " from " << from.node->nodeName() << " @" << from.offset;
            for (std::size_t i = 0; i < general.size(); ++i)
                ASSERT_TRUE(general[i] == shortcut[i])
                    << body << " from " << from.node->nodeName() << " @" << from.offset << ": word " << i << " "
                    << general[i].word << " / " << shortcut[i].word << " at " << general[i].start << " / " << shortcut[i].start;
            walks += !general.empty();
        }
    }
    EXPECT_GT(walks, 100);
}

// A word read across the edges of inline elements is marked and unmarked without changing the
// writer's markup: the saved page with marks is the page without them, and switching the marks off
// leaves the body as it was, wherever the word starts and ends in those elements.
TEST(SpellCheckAsYouType, AMarkAcrossElementEdgesLeavesTheMarkupAsItWas) {
    const std::vector<std::string> bodies = {
        "<P><B>bold</B>boldd tail</P>",
        "<P>one <I>ital</I>icc two</P>",
        "<P><SPAN>spann</SPAN>edd</P>",
        "<P>see <A href=\"x\">linkk</A>edd now</P>",
        "<P>wron<B>gg</B> end</P>",
        "<P>x <B>y wron</B>gg z</P>",
        "<P>x <I>wron</I>gg<B>ss</B> z</P>",
        "<P>pre<I>wron</I>gg</P>",
        "<P><B>wr<I>on</I></B>gg tail</P>",
        "<P>a <SPAN class=\"c\">qw zor</SPAN><B>bl</B>at<I>zz wrongg</I></P>",
        "<P>ab<A href=\"y\">cdefg hijk</A></P>",
    };
    for (const auto& body : bodies) {
        Spelling s("<html lang=\"en\"><body>" + body + "</body></html>");
        ASSERT_EQ(s.body(), body);
        std::string unmarked;
        s.editor().RetrieveWholePub(unmarked);
        s.caretAtEnd();
        s.run("cmdspellayt", 1);
        s.walkToTheEnd();
        EXPECT_GT(s.marks(), 0) << body << " -> " << s.body();
        std::string saved;
        s.editor().RetrieveWholePub(saved);
        EXPECT_EQ(saved, unmarked) << body << " -> " << s.body();
        s.run("cmdspellayt", 0);
        EXPECT_EQ(s.marks(), 0) << body;
        EXPECT_EQ(s.body(), body);
    }
    // A word corrected in the texts of its marks loses every one of them.
    const struct {
        std::string body, marked, corrected, result;
    } corrections[] = {
        {"<P>x <B>y wron</B>gg z</P>", "wron", "ri", "<P>x <B>y ri</B>ng z</P>"},
        {"<P><B>bold</B>boldd tail</P>", "boldd", "ness", "<P><B>bold</B>ness tail</P>"},
    };
    for (const auto& c : corrections) {
        Spelling s("<html lang=\"en\"><body>" + c.body + "</body></html>");
        s.caretAtEnd();
        s.run("cmdspellayt", 1);
        s.walkToTheEnd();
        ASSERT_GT(s.marks(), 0) << s.body();
        for (dom::Node* n = s.dom->body(); n; n = n->nextInTree(s.dom->body()))
            if (n->isText() && static_cast<dom::Text*>(n)->data() == c.marked) static_cast<dom::Text*>(n)->setData(c.corrected);
            else if (n->isText() && static_cast<dom::Text*>(n)->data() == "gg") static_cast<dom::Text*>(n)->setData("ng");
        s.spell->RestoreHighlight();
        s.walkToTheEnd();
        EXPECT_EQ(s.marks(), 0) << s.body();
        EXPECT_EQ(s.body(), c.result);
    }
}

// A misspelt word that is all its element holds (blanks after it aside) is marked inside the element,
// its markup kept; one beside other text, or beside visible characters written as entities, is
// marked alone.
TEST(SpellCheckAsYouType, AWordThatIsAllItsElementHoldsIsMarkedInsideIt) {
    const struct {
        std::string body, marked;
    } cases[] = {
        {"<P>wrongg</P>", "<P><SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">wrongg</SPAN></P>"},
        {"<P>wrongg   </P>", "<P><SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">wrongg   </SPAN></P>"},
        {"<P><B>wrongg</B> </P>", "<P><B><SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">wrongg</SPAN></B> </P>"},
        {"<P>wrongg &lt;</P>", "<P><SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">wrongg</SPAN> &lt;</P>"},
        {"<P>wrongg and</P>", "<P><SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">wrongg</SPAN> and</P>"},
    };
    for (const auto& c : cases) {
        Spelling s("<html lang=\"en\"><body>" + c.body + "</body></html>");
        ASSERT_EQ(s.body(), c.body);
        s.caretAtEnd();
        s.run("cmdspellayt", 1);
        s.walkToTheEnd();
        EXPECT_EQ(s.body(), c.marked) << c.body;
        s.run("cmdspellayt", 0);
        EXPECT_EQ(s.body(), c.body);
    }
}

// The walk begins where the view's window shows the page from (its top-left corner), so that the
// words in view are marked first: those above wait for a walk that starts above them. The corner
// stays before the word it stood at while the walk marks it and a read takes the marks out and
// puts them back, and it follows changes above it; a new document is walked from its top again.
TEST(SpellCheckAsYouType, TheWalkBeginsAtTheWindowsTopLeftCorner) {
    Spelling s("<html lang=\"en\"><body><p>Above zorblat</p><p>Wrongg shown</p><p>Below qwzx</p></body></html>");
    s.caretAtEnd();
    s.dom->setWindowTopLeft({s.dom->body()->firstChild()->nextSibling()->firstChild()->shared_from_this(), 0});
    s.run("cmdspellayt", 1);
    s.walk();
    const std::string marked = "<P>Above zorblat</P><P><SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">Wrongg</SPAN> shown</P>"
                               "<P>Below <SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">qwzx</SPAN></P>";
    EXPECT_EQ(s.body(), marked);
    // The view reports the corner while the word is marked: at the start of the mark's text.
    s.dom->setWindowTopLeft({s.dom->getElementById("nvMisspelled")->firstChild()->shared_from_this(), 0});
    for (int read = 0; read < 2; ++read) {
        std::string html;
        s.editor().RetrieveWholePub(html);
        s.walk();
        EXPECT_EQ(s.body(), marked) << read;
    }
    s.dom->body()->removeChild(s.dom->body()->firstChild());
    s.spell->RestoreHighlight();
    s.walk();
    EXPECT_EQ(s.marks(), 2) << s.body();
    std::string next = "<html lang=\"en\"><body><p>Teh top</p><p>wrongg</p></body></html>";
    s.editor().InsertWholeHTML(next);
    s.caretAtEnd();
    s.spell->RestoreHighlight();
    s.walk();
    EXPECT_EQ(s.marks(), 2) << s.body();
}

TEST(SpellCheckAsYouType, TheWordUnderTheCaretWaitsAndACorrectedWordLosesItsMark) {
    Spelling s("<html lang=\"en\"><body><p>one zorblat</p></body></html>");
    // The caret right after the word, as it stands while the word is typed.
    s.select("zorblat");
    s.dom->selection().range().collapse(false);
    s.run("cmdspellayt", 1);
    s.walk();
    EXPECT_EQ(s.marks(), 0);
    s.select("one");
    s.dom->selection().range().collapse(true);
    s.spell->RestoreHighlight();
    s.walk();
    ASSERT_EQ(s.marks(), 1) << s.body();
    // The user corrects the marked word; the next walk takes the mark away and keeps the text.
    for (auto& e : s.dom->documentElement()->all())
        if (e->id() == "nvMisspelled") e->setInnerHTML("the");
    s.spell->RestoreHighlight();
    s.walk();
    EXPECT_EQ(s.marks(), 0);
    EXPECT_EQ(s.body(), "<P>one the</P>");
}

TEST(SpellCheckAsYouType, TheContextMenuOffersAtMostTheConfiguredSuggestions) {
    Spelling s("<html lang=\"en\"><body><p>I saw teh dog</p></body></html>");
    s.caretAtEnd();
    s.run("cmdspellayt", 1);
    s.walk();
    ASSERT_EQ(s.marks(), 1);
    s.select("teh");
    s.dom->selection().range().collapse(true);
    std::string word = "teh";
    auto all = s.spell->Dictionary()->GetSpellingSuggestions(word);
    ASSERT_GT(all->size(), 4u);
    CContextMenu menu;
    menu.Framework(&s.fw());
    s.spell->AddContextMenu(&menu);
    std::vector<std::string> names, captions;
    for (const auto& entry : menu) names.push_back(entry.item->Command);
    for (const auto& entry : menu) captions.push_back(s.fw().Menus()->CommandItem(entry.item->PopupName)->CmdCaption());
    EXPECT_EQ(names, (std::vector<std::string>{"cmdspellingsuggestion1", "cmdspellingsuggestion2",
                                               "cmdspellingsuggestion3", "cmdspellingsuggestion4"}));
    EXPECT_EQ(captions, (std::vector<std::string>(all->begin(), all->begin() + 4)));
    menu.Framework(nullptr);
    s.run("cmdspellingsuggestion2");
    EXPECT_EQ(s.body(), "<P>I saw " + (*all)[1] + " dog</P>");
    EXPECT_EQ(s.marks(), 0);
}

TEST(SpellCheckAsYouType, AutostartShowsTheToggleAndSwitchingOffTakesEveryMarkAway) {
    Spelling s("<html lang=\"en\"><body><p>one Wrongg two Badd</p></body></html>", "spell-auto.xml");
    EXPECT_TRUE(s.spell->IsBackgroundSpellCheckStarted());
    auto toggle = s.fw().Menus()->CommandItem("cmdspellayt");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->CmdToggledOn());
    s.caretAtEnd();
    s.spell->RestoreHighlight();
    s.walk();
    EXPECT_EQ(s.marks(), 2);
    // No suggestions are configured: with text selected the menu offers the dialog check alone.
    s.select("Wrongg");
    CContextMenu menu;
    menu.Framework(&s.fw());
    s.spell->AddContextMenu(&menu);
    std::vector<std::string> names;
    for (const auto& entry : menu) names.push_back(entry.item->Command);
    EXPECT_EQ(names, std::vector<std::string>{"cmdspellcheck"});
    menu.Framework(nullptr);

    s.run("cmdspellayt", 0);
    EXPECT_EQ(s.marks(), 0);
    EXPECT_EQ(s.body(), "<P>one Wrongg two Badd</P>");
    s.fw().RefreshCommandStatus();
    EXPECT_FALSE(toggle->CmdToggledOn());
}

}  // namespace
}  // namespace scrivane
