// Stylesheet_test.cpp - the apply-style helper in the editor control (headless): the catalogue
// and the style list from a page's linked and inline sheets, and classes applied to the
// selection and removed again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/cleaning/StyleSheetClasses.h"
#include "editor/cleaning/Stylesheet.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "toolbar/CommandItem.h"

using namespace scrivane;
using namespace scrivane::testing;
namespace fs = std::filesystem;

namespace {

// Loads a real page with linked and inline sheets into a headless editor control and drives the
// apply-style helper on it. StyledPage writes the sheets and the configuration to a temporary
// folder, waits until the control is ready and then initialises the helper. The tests rebuild the
// catalogue from the page's sheets, select text and compare captions or the body's markup. After a
// sheet is changed, StyleSheetsChanged and RebuildStyleCatalogue have to run, in that order,
// before the catalogue is read. WRAP in the text below is a placeholder that the constructor
// replaces.
const char* kConfig = R"(<?xml version="1.0"?>
<config product="Scrivane" version="2" revision="1">
  <interface name="stylemenus" allowcustomize="0" context="1">
    <menu name="stylebar" showButtonsCaptions="1">
      <caption>Style</caption>
      <button command="cmdselstyle"/>
      <button command="cmdunstyle"/>
    </menu>
  </interface>
  <features>
    <standard>
      <style equivClass="strict" wrapstylewithdiv="WRAP"/>
      <command name="cmdselstyle" style="list" maxwidth="1800"><caption>Style</caption></command>
      <command name="cmdunstyle"><caption>Remove style</caption></command>
    </standard>
  </features>
</config>
)";

// A page with two linked sheets and an inline one, in a folder of its own, in an editor control
// whose apply-style helper the test drives.
struct StyledPage {
    ScrivanePage page;
    // The process id and test name keep parallel runs apart. Cases within one test share the name,
    // which works because each page is destroyed, and its folder removed, before the next is
    // built.
    fs::path dir = fs::temp_directory_path() / ("style-page-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Not owned, and null until the constructor has seen the control become ready; doc()
    // dereferences it unchecked.
    CDhtmlEdit* editor = nullptr;
    CStylesheet helper;

    // The order matters: the files must exist before the control reads them, and the editor is
    // fetched only once the page is ready. The later sheets deliberately repeat the class note, so
    // that the tests can see which caption wins.
    explicit StyledPage(const std::string& body, bool wrapWithDiv = false) {
        fs::create_directories(dir / "css");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the page links to it.
        std::ofstream(dir / "css" / "site.css") << ".note { Caption: Note; color: red } P.note { color: blue }\n"
                                                    ".hidden { Visible: false; color: gray } LI.item { Caption: List item }";
        std::ofstream(dir / "more.css") << "H1.title { Caption: Title }\n.shout { LocaleRef: styShout; font-weight: bold }";
        std::string config = kConfig;
        // Must happen before the file is written: the wrap setting reaches the editor only through
        // the configuration, so a test that wants the other value needs a new page.
        config.replace(config.find("WRAP"), 4, wrapWithDiv ? "1" : "0");
        std::ofstream(dir / "editor.xml") << config;
        registerStyleSheets(CEditorClasses::Instance());
        platform::ui::PropertyBag bag;
        bag.WriteProperty("Config", (dir / "editor.xml").string());
        // The relative links in the head resolve against this address, to css/site.css and
        // more.css in the folder. No page.html is written; the markup comes from setDocument.
        bag.WriteProperty("BaseURL", "file://" + (dir / "page.html").string());
        Scrivane& c = page.create(&bag);
        c.setDocument("<html><head><link rel=stylesheet href=css/site.css>"
                      "<style>.big { Caption: Big; font-size: 20px } .note { Caption: Other note }</style>"
                      "<link rel=stylesheet href=more.css></head><body>" +
                      body + "</body></html>");
        c.Show();
        page.run([&] { return c.ReadySignalled(); });
        editor = c.Framework()->Editor();
        // The spell checker's sheet of the editor's own.
        editor->AddInlineStyle("SPAN.nvMisspelled", "isStyleInternal: True; color: red");
        editor->StyleSheetsChanged(true);
        helper.Init(*c.Framework());
    }
    // The helper lets go of its references here, while the page and editor still exist, as members
    // are destroyed only after this body. The error_code overload keeps a failed removal from
    // throwing out of a destructor.
    ~StyledPage() {
        helper.TerminateReferences();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    platform::dom::Document& doc() { return *editor->HtmlDocument(); }
    // The body's markup; the spaces the surface keeps as no-break spaces around an insertion
    // (and the DOM filter around a removed element) read as the spaces they were.
    std::string body() {
        std::string html = doc().body()->innerHTML();
        // Searching on from the same position is enough, since the space just put there cannot
        // match. A no-break space that belongs to the text is changed too, so expected markup must
        // be written with plain spaces.
        for (auto at = html.find("&nbsp;"); at != std::string::npos; at = html.find("&nbsp;", at))
            html.replace(at, 6, " ");
        return html;
    }
    std::string list() {
        auto item = page.control->Framework()->Menus()->CommandItem("cmdselstyle");
        return item ? item->AllListEntries("|") : "(no item)";
    }
    // Selects the text from the start of `from` to the end of `to` (a caret before `from` when
    // `to` is empty).
    void select(const std::string& from, const std::string& to) {
        // An ASSERT that fails in here leaves only this function; the calling test goes on with
        // the selection it had.
        auto range = doc().selection().createRange();
        range->moveToElementText(*doc().body());
        // Copied while the range still spans the whole body, so `to` is searched from the body's
        // start, not from `from`. That lets select("quick", "quick") pick a single word; a word
        // that occurs twice is found at its first place.
        auto end = range->duplicate();
        ASSERT_TRUE(range->findText(from)) << from;
        if (to.empty()) {
            range->collapse(true);
            // One character on from the word's start, so the caret stands inside it: q|uick.
            range->move("character", 1);
        } else {
            ASSERT_TRUE(end->findText(to)) << to;
            range->setEndPoint("EndToEnd", *end);
        }
        range->select();
    }
};

}  // namespace

// Sheets count in document order: site.css, the inline block, then more.css. So .note keeps the
// caption Note over Other note, and the tags come as P, LI, H1. The class shout has no Caption and
// is listed by its own name.
TEST(Stylesheet, CatalogueAndListFromThePagesSheets) {
    StyledPage p("<UL><LI>one</LI></UL><P>two <B>bold</B></P>");
    p.helper.RebuildStyleCatalogue();
    std::vector<std::string> classes;
    for (const auto& e : p.helper.ClassCatalogue()) {
        auto css = SetElementAs<CSetElementCSS>(e.item);
        classes.push_back(css->Class + "=" + css->ClassCaption);
    }
    // The first sheet's note wins; a hidden rule and the editor's own sheet are left out.
    EXPECT_EQ(classes, (std::vector<std::string>{"note=Note", "big=Big", "shout=shout"}));
    std::vector<std::string> tags;
    for (const auto& e : p.helper.TagCatalogue()) tags.push_back(CSet::KeyOf(e.item));
    EXPECT_EQ(tags, (std::vector<std::string>{"P", "LI", "H1"}));
    // The spell checker's cycle (disabled, its rule added again) keeps its sheet the editor's own.
    p.editor->DisableStyleSheet("SPAN.nvMisspelled", true);
    p.editor->AddInlineStyle("SPAN.nvMisspelled", "isStyleInternal: True; color: blue");
    p.editor->StyleSheetsChanged(true);
    p.helper.RebuildStyleCatalogue();
    EXPECT_FALSE(p.helper.TagCatalogue().IsMember("SPAN"));
    auto note = SetElementAs<CSetElementCSS>(p.helper.ClassCatalogue().Item("note"));
    EXPECT_TRUE(note->ClassAttributes().IsMember("COLOR"));
    // Just COLOR: the Caption beside it is one of the editor's own properties, and P.note is not
    // counted in with the plain class.
    EXPECT_EQ(note->ClassAttributes().Count(), 1);

    struct Case {
        const char* from;
        const char* to;
        const char* list;
    } cases[] = {
        {"one", "", "(Apply Style)|Note|Big|shout|List item"},
        {"two", "", "(Apply Style)|Note|Big|shout"},
        {"two", "bold", "(Apply Style)|Note|Big|shout"},
    };
    for (const auto& c : cases) {
        p.select(c.from, c.to);
        // The list depends on the element passed in. Inside the LI the rule LI.item adds its
        // caption at the end; in the paragraph it is missing, and H1.title appears in neither.
        p.helper.RefreshStyleList(p.doc().selection().createRange()->parentElement());
        EXPECT_EQ(p.list(), c.list) << c.from;
    }
    p.select("one", "");
    auto li = p.doc().getElementsByTagName("li")[0];
    // Set directly on the DOM, so the caption must be found from the element's class, without
    // ApplyStyle having run.
    li->setAttribute("class", "item");
    EXPECT_EQ(p.helper.StyleCaptionOf(li), "List item");
    EXPECT_EQ(p.helper.StyleCaptionOf(p.doc().getElementsByTagName("b")[0]), "(Apply Style)");
}

TEST(Stylesheet, ApplyAndRemoveLeaveTheMarkupAsItWas) {
    struct Case {
        const char* name;
        std::string body;
        // A function, because the elements to select exist only after the loop has built the
        // case's page.
        std::function<void(StyledPage&)> select;
        std::string caption;
        // Shows which element takes the class: a new SPAN around text or a picture, one SPAN per
        // paragraph when the selection crosses two, the tag itself for a tag's own rule, or a DIV
        // around a whole paragraph. A caret takes in its word with the blank after it.
        std::string applied;
        bool wrapWithDiv = false;
        std::string removed;  // "": the markup as it was
    } cases[] = {
        {"caret in a word", "<P>The quick fox</P>", [](StyledPage& p) { p.select("quick", ""); }, "Note",
         "<P>The <SPAN class=\"note\">quick </SPAN>fox</P>", false, ""},
        {"a word", "<P>The quick fox</P>", [](StyledPage& p) { p.select("quick", "quick"); }, "Big",
         "<P>The <SPAN class=\"big\">quick</SPAN> fox</P>", false, ""},
        {"part of two paragraphs", "<P>one two</P><P>three four</P>", [](StyledPage& p) { p.select("two", "three"); },
         "Note", "<P>one <SPAN class=\"note\">two</SPAN></P><P><SPAN class=\"note\">three</SPAN> four</P>", false, ""},
        {"a picture", "<P>a <IMG src=\"a.gif\"> b</P>",
         [](StyledPage& p) { p.doc().selection().selectControls({p.doc().getElementsByTagName("img")[0]}); }, "Note",
         "<P>a <SPAN class=\"note\"><IMG src=\"a.gif\"></SPAN> b</P>", false, ""},
        {"a tag's class", "<UL><LI>one</LI></UL>", [](StyledPage& p) { p.select("one", ""); }, "List item",
         "<UL><LI class=item>one</LI></UL>", false, ""},
        {"a whole paragraph, wrapped in a DIV", "<P>one two</P>", [](StyledPage& p) { p.select("one", "two"); }, "Note",
         "<DIV class=\"note\"><P>one two</P></DIV>", true, "<DIV><P>one two</P></DIV>"},
    };
    for (const auto& c : cases) {
        StyledPage p(c.body, c.wrapWithDiv);
        const std::string before = p.body();
        c.select(p);
        std::string caption = c.caption, result;
        p.helper.ApplyStyle(caption, result);
        EXPECT_EQ(p.body(), c.applied) << c.name;
        // The original bodies carry no classes, so each one found was put there by ApplyStyle.
        // Every pass reads the tree anew and removes the last styled element: two SPANs take two
        // passes, and the third finds none and stops. The limit of ten ends the loop should a
        // class refuse to go; the comparison below then fails.
        for (int guard = 0; guard < 10; ++guard) {
            platform::dom::ElementPtr styled;
            for (const auto& e : p.doc().body()->all())
                if (!e->className().empty()) styled = e;
            if (!styled) break;
            p.helper.RemoveStyle(styled, result);
        }
        EXPECT_EQ(p.body(), c.removed.empty() ? before : c.removed) << c.name;
    }
}

// Reads the names back from the catalogue after adding a rule .many, a class that the page's own
// sheets lack. Names come in capitals and once each, so color, COLOR and Color give one entry, and
// a name ends at the first colon, whatever the value holds.
TEST(Stylesheet, TheAttributeNamesOfARuleAreEachOfItsDeclarations) {
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "p" + std::to_string(i) + ": " + std::to_string(i) + "; ";
    struct Case {
        const char* what;
        std::string declarations;
        std::vector<std::string> names;  // the first and last few, in order
        long count;
    } cases[] = {
        {"the editor's own properties left out", "Caption: C; color: red; Visible: true; font-weight: bold",
         {"COLOR", "FONT-WEIGHT"}, 2},
        {"a name twice, in other letters", "color: red; COLOR: blue; Color: green", {"COLOR"}, 1},
        {"colons in a value", "background: url(http://example.test/a.gif); margin: 0", {"BACKGROUND", "MARGIN"}, 2},
        {"many declarations", many, {"P0", "P1", "P19998", "P19999"}, 20000},
    };
    for (const auto& c : cases) {
        StyledPage p("<P>text</P>");
        p.editor->AddInlineStyle(".many", c.declarations);
        p.editor->StyleSheetsChanged(true);
        p.helper.RebuildStyleCatalogue();
        auto css = SetElementAs<CSetElementCSS>(p.helper.ClassCatalogue().Item("many"));
        // Guards the dereference that follows; a failure ends the whole test, not just this case.
        ASSERT_TRUE(css) << c.what;
        const CSet& names = css->ClassAttributes();
        EXPECT_EQ(names.Count(), c.count) << c.what;
        std::vector<std::string> ends;
        const long count = names.Count();
        // Items count from 1. With 20000 names this keeps 1, 2, 19999 and 20000, that is P0, P1,
        // P19998 and P19999; with one or two names it keeps them all, none twice.
        for (long i = 1; i <= count; ++i)
            if (i <= 2 || i > count - 2) ends.push_back(CSet::KeyOf(*names.Item(i)));
        EXPECT_EQ(ends, c.names) << c.what;
    }
}
