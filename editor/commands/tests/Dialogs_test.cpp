// Dialogs_test.cpp - the hyperlink, bookmark, HTML and source-view dialogs, driven as a user
// drives them through the commands of a real editor control: the link written for each scheme,
// an existing link read back, Cancel that changes nothing; the document's bookmarks listed,
// renamed, deleted and added; the markup of a selection edited, and bad markup refused with the
// document as it was; the source view's preferences kept for the user across a restart; and the
// captions of every dialog from a German locale table.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/commands/EditHtml.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmBookmark.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmHtml.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmViewAsProperties.h"
#include "editor/commands/tests/ListEntry.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/features/EditorFeatures.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Path.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/ui/FontList.h"
#include "platform/ui/RichTextBox.h"
#include "platform/win32/Registry.h"
#include "toolbar/CommandItem.h"

namespace scrivane {
namespace {

using testing::ScrivanePage;
namespace dom = platform::dom;
namespace ui = platform::ui;

// An editor control with every built-in feature; the hyperlink dialog the command loads is kept
// where the test can reach it while it is shown.
struct Editor {
    frmHyperlink* link = nullptr;
    ScrivanePage page{true, [this](CEditorClasses& classes) {
                          registerEditorFeatures(classes);
                          classes.HyperlinkDialog = [this](CFramework& framework) {
                              auto face = std::make_unique<HyperlinkDialogFace>(framework);
                              link = &face->Dialog();
                              return std::unique_ptr<IHyperlinkDialog>(std::move(face));
                          };
                      }};
    Scrivane& control;
    std::shared_ptr<dom::Document> dom;

    explicit Editor(const std::string& body)
        : control(page.ready("<html><body>" + body + "</body></html>")),
          dom(control.EditingHost()->Component()->DOM()) {}

    template <typename T>
    std::shared_ptr<T> feature(const char* name) {
        return std::dynamic_pointer_cast<T>(control.Features()->Item(name));
    }
    // Selects characters [from, to) of the first text that holds `word`.
    void select(const std::string& word, std::size_t from, std::size_t to) {
        std::function<dom::Node*(dom::Node&)> find = [&](dom::Node& n) -> dom::Node* {
            if (n.isText() && n.textContent().find(word) != std::string::npos) return &n;
            for (auto* c = n.firstChild(); c; c = c->nextSibling())
                if (auto* hit = find(*c)) return hit;
            return nullptr;
        };
        dom::Node* text = find(*dom->body());
        ASSERT_NE(text, nullptr) << word;
        const std::size_t at = text->textContent().find(word);
        dom->selection().setRange({text->shared_from_this(), at + from}, {text->shared_from_this(), at + to});
    }
    // Runs the command while `user` acts in the dialog it shows.
    void run(const std::string& name, std::function<void()> user) {
        page.loop.Post(std::move(user));
        std::string n = name, t;
        std::int32_t d = 0;
        control.Features()->ExecCommand(n, t, d);
    }
    std::string body() { return dom->body()->innerHTML(); }
};

// --- hyperlinks ------------------------------------------------------------------------------

TEST(HyperlinkDialog, ATypeChosenRewritesTheSchemeOfTheLink) {
    struct Case {
        const char* link;
        const char* type;
        const char* rewritten;
    };
    const Case cases[] = {
        {"mailto:ann", "http:", "http:ann"},                        // a rest keeps its text
        {"http://example.com/a", "news:", "news:example.com/a"},    // no "//" after news:
        {"http:", "https:", "https://"},                            // an empty rest gets "//"
        {"HTTP://example.com", "ftp:", "ftp://example.com"},        // the scheme in any case
        {"pages/about.html", "ftp:", "pages/about.html"},           // no listed scheme: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        CFramework fw;
        frmHyperlink dlg;
        fw.LoadForm(dlg);
        dlg.txtLink.Text(c.link);
        dlg.Init(nullptr);
        ASSERT_TRUE(dlg.cboType.UserSelect(testing::Entry(dlg.cboType, c.type)));
        EXPECT_EQ(dlg.txtLink.Text(), c.rewritten);
    }
    // A new link: "http:", all of it selected and with the keys, the type "http:", no target; the bookmark keeps
    // letters and digits only, also when it comes in with the address.
    CFramework fw;
    frmHyperlink dlg;
    fw.LoadForm(dlg);
    dlg.Init(nullptr);
    EXPECT_EQ(dlg.txtLink.Text(), "http:");
    EXPECT_EQ(dlg.txtLink.SelLength(), 5);
    EXPECT_TRUE(dlg.txtLink.HasFocus());
    EXPECT_EQ(dlg.cboType.Text(), "http:");
    EXPECT_EQ(dlg.TargetFrame(), "");
    dlg.txtURL("page.html#sec-1.2");
    EXPECT_EQ(dlg.txtLink.Text(), "page.html");
    EXPECT_EQ(dlg.txtBookmark.Text(), "sec_1_2");
    EXPECT_EQ(dlg.txtURL(), "page.html#sec_1_2");
}

// The configured lists: types after "(other)" with their flags and default, targets by value,
// quick links with their addresses and targets; the page's own links come after them.
TEST(HyperlinkDialog, TheConfiguredListsAndQuickLinks) {
    CFramework fw;
    ASSERT_TRUE(fw.Config()->OpenConfiguration(R"(<config><features><standard>
  <command name="cmdhyperlink">
    <selections name="type"><listchoice data="0">http:</listchoice><listchoice data="1" default="true">mailto:</listchoice></selections>
    <selections name="target"><listchoice value="_top" default="true">Whole window</listchoice><listchoice value="main">Main frame</listchoice></selections>
    <selections name="quicklink" listtop="false">
      <listchoice href="Help/Index.html" target="main">Help</listchoice>
      <listchoice href="mailto:team@example.com">Write to us</listchoice>
    </selections>
  </command>
</standard></features></config>)"));
    auto& classes = CEditorClasses::Instance();
    auto plugged = classes.PageHyperlinks;
    classes.PageHyperlinks = [] { return std::vector<PageHyperlink>{{"News page", "news.html"}}; };
    frmHyperlink dlg;
    fw.LoadForm(dlg);
    classes.PageHyperlinks = plugged;
    ASSERT_EQ(dlg.cboType.ListCount(), 3);
    EXPECT_EQ(dlg.cboType.List(0), "(other)");
    dlg.Init(nullptr);
    EXPECT_EQ(dlg.txtLink.Text(), "mailto:");  // the configured default type
    EXPECT_EQ(dlg.TargetFrame(), "_top");
    std::vector<std::string> entries;
    for (int i = 0; i < dlg.cboLink.ListCount(); ++i) entries.push_back(dlg.cboLink.List(i));
    // Sorted, the select-link entry first; no top entry (listtop off).
    EXPECT_EQ(entries, (std::vector<std::string>{" (select link)", "Help", "News page", "Write to us"}));
    // A configured link sets the address, the target and (the text being empty) the text.
    ASSERT_TRUE(dlg.cboLink.UserSelect(1));
    EXPECT_EQ(dlg.txtURL(), "Help/Index.html");
    EXPECT_EQ(dlg.TargetFrame(), "main");
    EXPECT_EQ(dlg.txtText.Text(), "Help");
    // One without a target clears it; the page's link leaves the target alone.
    ASSERT_TRUE(dlg.cboLink.UserSelect(3));
    EXPECT_EQ(dlg.txtURL(), "mailto:team@example.com");
    EXPECT_EQ(dlg.TargetFrame(), "");
    EXPECT_EQ(dlg.cboType.Text(), "mailto:");
    dlg.TargetFrame("_top");
    ASSERT_TRUE(dlg.cboLink.UserSelect(2));
    EXPECT_EQ(dlg.txtURL(), "news.html");
    EXPECT_EQ(dlg.TargetFrame(), "_top");
}

TEST(HyperlinkDialog, TheCommandWritesTheLinkOfEachScheme) {
    struct Case {
        const char* name;
        const char* type;      // chosen first (nullptr: none)
        const char* typed;     // then appended to the link (or, with no type, the whole link)
        const char* quick;     // a quick link chosen instead (nullptr: none)
        const char* target;    // a target entry chosen (nullptr: none)
        const char* markup;
    };
    const Case cases[] = {
        {"mailto", "mailto:", "ann@example.com", nullptr, nullptr, "<A href=\"mailto:ann@example.com\">word</A>"},
        {"news", "news:", "comp.lang.c", nullptr, nullptr, "<A href=\"news:comp.lang.c\">word</A>"},
        {"http with a target", "https:", "example.com/a.html", nullptr, "New Window (_blank)",
         "<A href=\"https://example.com/a.html\" target=\"_blank\">word</A>"},
        {"a relative address", nullptr, "pages/about.html", nullptr, nullptr, "<A href=\"pages/about.html\">word</A>"},
        {"a bookmark of this page", nullptr, nullptr, "(this page) intro", nullptr, "<A href=\"#intro\">word</A>"},
        // The bookmark typed while the link keeps the new link's bare scheme.
        {"a bookmark typed", nullptr, nullptr, nullptr, nullptr, "<A href=\"#intro\">word</A>"},
        {"a bookmark typed after a scheme's slashes", "https:", nullptr, nullptr, nullptr, "<A href=\"#intro\">word</A>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e("<p><a name=\"intro\"></a>one word here</p>");
        e.select("word", 0, 4);
        e.run("cmdhyperlink", [&] {
            frmHyperlink& d = *e.link;
            EXPECT_TRUE(d.Visible());
            EXPECT_EQ(d.txtText.Text(), "word");
            if (c.type) {
                ASSERT_TRUE(d.cboType.UserSelect(testing::Entry(d.cboType, c.type)));
            }
            if (c.typed) d.txtLink.Text(c.type ? d.txtLink.Text() + c.typed : std::string(c.typed));
            if (c.quick) {
                ASSERT_TRUE(d.cboLink.UserSelect(testing::Entry(d.cboLink, c.quick)));
            }
            if (c.target) {
                ASSERT_TRUE(d.cboTarget.UserSelect(testing::Entry(d.cboTarget, c.target)));
            }
            if (!c.typed && !c.quick) d.txtBookmark.UserType("intro");
            d.cmdOk.UserClick();
        });
        // The blanks beside the new link stay as they were.
        EXPECT_EQ(e.body(), std::string("<P><A name=\"intro\"></A>one ") + c.markup + " here</P>");
    }
}

// A word whose whole text is in a formatting element keeps that element inside its new link,
// edited or not; a selection that is part of one gets the link inside it.
TEST(HyperlinkDialog, AFormattedWordStaysFormattedInItsLink) {
    const struct {
        const char* body;
        const char* word;
        std::size_t from, to;  // in the word's own text
        const char* text;      // typed over the dialog's text ("" keeps it)
        const char* after;
    } cases[] = {
        {"<p>Write to <b>Anna</b> today</p>", "Anna", 0, 4, "", "<P>Write to <A href=\"x.html\"><B>Anna</B></A> today</P>"},
        {"<p>Write to <b><i>Anna</i></b> today</p>", "Anna", 0, 4, "Ann",
         "<P>Write to <B><A href=\"x.html\"><I>Ann</I></A></B> today</P>"},
        {"<p>Write to <b>Annabel</b> today</p>", "Annabel", 0, 4, "", "<P>Write to <B><A href=\"x.html\">Anna</A>bel</B> today</P>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Editor e(c.body);
        e.select(c.word, c.from, c.to);
        e.run("cmdhyperlink", [&] {
            frmHyperlink& d = *e.link;
            if (*c.text) d.txtText.Text(c.text);
            d.txtLink.Text("x.html");
            d.cmdOk.UserClick();
        });
        EXPECT_EQ(e.body(), c.after);
    }
}

TEST(HyperlinkDialog, AnExistingLinkIsReadBackAndCancelChangesNothing) {
    Editor e("<p>see <a href=\"page.html#part2\" target=\"_top\">the page</a> now</p>");
    const std::string before = e.body();
    e.select("the page", 0, 8);
    e.run("cmdhyperlink", [&] {
        frmHyperlink& d = *e.link;
        EXPECT_EQ(d.txtLink.Text(), "page.html");
        EXPECT_EQ(d.txtBookmark.Text(), "part2");
        EXPECT_EQ(d.TargetFrame(), "_top");
        EXPECT_EQ(d.cboTarget.Text(), "Browser Window (_top)");
        EXPECT_EQ(d.txtText.Text(), "the page");
        d.txtLink.Text("other.html");
        d.cmdCancel.UserClick();
    });
    EXPECT_EQ(e.body(), before);
    // The close box is Cancel too.
    e.select("the page", 0, 8);
    e.run("cmdhyperlink", [&] {
        e.link->txtLink.Text("other.html");
        e.link->UserClose();
    });
    EXPECT_EQ(e.body(), before);
    // OK writes the changed fields.
    e.select("the page", 0, 8);
    e.run("cmdhyperlink", [&] {
        e.link->txtBookmark.Text("");
        e.link->txtText.Text("that page");
        e.link->cmdOk.UserClick();
    });
    EXPECT_EQ(e.body(), "<P>see <A href=\"page.html\" target=\"_top\">that page</A> now</P>");
}

// --- bookmarks -------------------------------------------------------------------------------

TEST(BookmarkDialog, ListsRenamesDeletesAndAddsTheDocumentsBookmarks) {
    Editor e("<p><a name=\"one\">First</a> text <a name=\"two\"></a>end</p>");
    auto standard = e.feature<CStandard>("standard");
    e.page.prompt->answerInput("re named");
    e.select("end", 3, 3);
    e.run("cmdbookmark", [&] {
        frmBookmark* d = standard->BookmarkDialog();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->lstBookmark.ListCount(), 2);
        EXPECT_EQ(d->lstBookmark.List(0), "one");
        EXPECT_FALSE(d->cmdAdd.Enabled());
        EXPECT_FALSE(d->cmdDelete.Enabled());
        // The identifier rule on typing; Add follows the name.
        d->AnchorName.SetFocus();
        d->AnchorName.UserType("a b!");
        EXPECT_EQ(d->AnchorName.Text(), "a_b_");
        EXPECT_TRUE(d->cmdAdd.Enabled());
        // Choosing an entry: its name, Add off until the name differs.
        ASSERT_TRUE(d->lstBookmark.UserSelect(1));
        EXPECT_EQ(d->AnchorName.Text(), "two");
        EXPECT_FALSE(d->cmdAdd.Enabled());
        EXPECT_TRUE(d->cmdRename.Enabled());
        // Rename: the document and the list keep the blank, the box shows a name.
        d->cmdRename.UserClick();
        EXPECT_EQ(d->lstBookmark.List(1), "re named");
        EXPECT_EQ(d->AnchorName.Text(), "re_named");
        // Delete takes the anchor with its text.
        ASSERT_TRUE(d->lstBookmark.UserSelect(0));
        d->cmdDelete.UserClick();
        EXPECT_EQ(d->lstBookmark.ListCount(), 1);
        EXPECT_EQ(d->AnchorName.Text(), "");
        EXPECT_FALSE(d->cmdDelete.Enabled());
        d->AnchorName.UserType("fresh");
        d->cmdAdd.UserClick();
    });
    EXPECT_EQ(standard->BookmarkDialog(), nullptr);
    ASSERT_EQ(e.page.prompt->asked().size(), 1u);
    EXPECT_EQ(e.page.prompt->asked()[0].prompt, "Enter new name:");
    EXPECT_EQ(e.page.prompt->asked()[0].defaultText, "two");
    EXPECT_EQ(e.body(), "<P> text <A name=\"re named\"></A>end<A name=\"fresh\"></A></P>");

    // Closed without Add: nothing is inserted, but what the dialog did stays.
    e.run("cmdbookmark", [&] {
        frmBookmark* d = standard->BookmarkDialog();
        ASSERT_EQ(d->lstBookmark.ListCount(), 2);
        d->AnchorName.UserType("unused");
        d->UserClose();
    });
    EXPECT_EQ(e.body(), "<P> text <A name=\"re named\"></A>end<A name=\"fresh\"></A></P>");
}

// --- the HTML of a selection -------------------------------------------------------------------

TEST(HtmlDialog, EditsTheSelectionsMarkupAndRefusesBadMarkup) {
    Editor e("<p>one two three</p>");
    auto html = e.feature<CEditHtml>("edithtml");
    ASSERT_NE(html, nullptr);
    e.select("two", 0, 3);
    e.run("cmdedithtml", [&] {
        frmHtml* d = html->Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TextHTML.Text(), "two");
        d->TextHTML.Text("<b>2</b>");
        d->cmdOk.UserClick();
    });
    EXPECT_EQ(e.body(), "<P>one <B>2</B> three</P>");

    // Bad markup: the errors are shown, the dialog comes back with the text, and Cancel leaves
    // the document as it was.
    const std::string before = e.body();
    e.select("three", 0, 5);
    bool cameBack = false;
    e.run("cmdedithtml", [&] {
        html->Dialog()->TextHTML.Text("<b <i>three</i>");
        e.page.loop.Post([&] {
            cameBack = html->Dialog() && html->Dialog()->Visible() &&
                       html->Dialog()->TextHTML.Text() == "<b <i>three</i>";
            html->Dialog()->cmdCancel.UserClick();
        });
        html->Dialog()->cmdOk.UserClick();
    });
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(e.body(), before);
    ASSERT_EQ(e.page.prompt->shown().size(), 1u);
    EXPECT_NE(e.page.prompt->shown()[0].prompt.find("The HTML cannot be inserted until these errors are fixed:"),
              std::string::npos)
        << e.page.prompt->shown()[0].prompt;

    // At a caret the dialog opens empty and inserts what is typed.
    e.select("one", 0, 0);
    e.run("cmdedithtml", [&] {
        EXPECT_EQ(html->Dialog()->TextHTML.Text(), "");
        html->Dialog()->TextHTML.Text("<u>zero</u> ");
        html->Dialog()->cmdOk.UserClick();
    });
    EXPECT_EQ(e.body(), "<P><U>zero</U> one <B>2</B> three</P>");
}

// The context menu offers Insert HTML at a caret and Edit HTML over a selection, nothing on a
// read-only page; the command's state, the name compared exactly.
TEST(HtmlDialog, TheContextMenuEntryAndTheCommandsState) {
    Editor e("<p>one two</p>");
    auto html = e.feature<CEditHtml>("edithtml");
    auto entries = [&] {
        CContextMenu menu;
        menu.Framework(e.control.Framework());
        html->AddContextMenu(&menu);
        std::vector<std::string> captions;
        for (const auto& entry : menu) {
            auto item = menu.Item(entry.item->Command);
            captions.push_back(entry.item->Command + " " + (item ? item->CmdCaption() : std::string("?")));
        }
        menu.Framework(nullptr);
        return captions;
    };
    e.select("one", 0, 0);
    EXPECT_EQ(entries(), (std::vector<std::string>{"cmdedithtml Insert HTML..."}));
    e.select("one", 0, 3);
    EXPECT_EQ(entries(), (std::vector<std::string>{"cmdedithtml Edit HTML..."}));
    std::string name = "cmdedithtml", upper = "CMDEDITHTML";
    EXPECT_EQ(html->QueryStatus(name), 3);
    EXPECT_EQ(html->QueryStatus(upper), 0);
    e.control.ReadOnly(true);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(html->QueryStatus(name), 3);
}

// --- the source view's preferences ------------------------------------------------------------

struct SourceRig {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("scrivane-viewas-" + std::to_string(::getpid()));
    std::shared_ptr<ui::FixedFontList> fonts =
        std::make_shared<ui::FixedFontList>(std::vector<std::string>{"Verdana", "Courier New", "DejaVu Sans Mono"});
    SourceRig() { std::filesystem::create_directories(folder); }
    ~SourceRig() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// One run of the program: its own settings store over the user's folder, its own source view.
struct Session {
    CFramework fw;
    std::shared_ptr<ui::RichTextBox> source = std::make_shared<ui::RichTextBox>("rtfSource");
    frmViewAsProperties dlg;
    explicit Session(SourceRig& rig) {
        fw.Desktop(nullptr, nullptr, std::make_shared<platform::win32::Registry>(rig.folder));
        fw.Fonts(rig.fonts);
        source->Text("<p>source</p>");
        fw.SourceView(source);
        fw.LoadForm(dlg);
    }
    std::string choices() { return dlg.cmbFontColor.Text() + " " + dlg.cmbFontSize.Text() + " " + dlg.cmbFontName.Text(); }
};

TEST(ViewAsPropertiesDialog, ChoicesShowAtOnceAndOkKeepsThemAcrossARestart) {
    SourceRig rig;
    {
        // Without the default face, a fixed-pitch one.
        const auto installed = rig.fonts;
        rig.fonts = std::make_shared<ui::FixedFontList>(
            std::vector<std::string>{"Verdana", "DejaVu Math TeX Gyre", "DejaVu Sans Mono"});
        Session s(rig);
        EXPECT_EQ(s.dlg.cmbFontName.Text(), "DejaVu Sans Mono");
        rig.fonts = installed;
    }
    {
        Session s(rig);
        EXPECT_EQ(s.choices(), "Black 10 Courier New");
        EXPECT_EQ(s.dlg.cmbFontName.ListCount(), 3);
        s.dlg.ApplySourceFormat();
        s.source->SelStart(0);
        s.source->SelLength(6);
        EXPECT_EQ(s.source->SelFontName(), "Courier New");
        EXPECT_EQ(s.source->SelFontSize(), 10);
        // Red shows at once, the writer's selection kept; Cancel takes it back.
        s.source->SelStart(3);
        s.source->SelLength(2);
        ASSERT_TRUE(s.dlg.cmbFontColor.UserSelect(2));
        EXPECT_EQ(s.source->SelStart(), 3);
        EXPECT_EQ(s.source->SelLength(), 2);
        s.source->SelStart(0);
        s.source->SelLength(6);
        EXPECT_EQ(s.source->SelColor(), 0xFF);
        s.dlg.cmdCancel.UserClick();
        EXPECT_TRUE(s.dlg.Cancelled());
        EXPECT_EQ(s.choices(), "Black 10 Courier New");
        s.source->SelStart(0);
        s.source->SelLength(6);
        EXPECT_EQ(s.source->SelColor(), 0);
        // Blue, 14 and another font, kept with OK.
        s.dlg.cmbFontColor.UserSelect(1);
        s.dlg.cmbFontSize.UserSelect(testing::Entry(s.dlg.cmbFontSize, "14"));
        s.dlg.cmbFontName.UserSelect(testing::Entry(s.dlg.cmbFontName, "Verdana"));
        s.dlg.cmdOK.UserClick();
        EXPECT_FALSE(s.dlg.Cancelled());
        EXPECT_EQ(s.fw.Settings()->GetSetting("Scrivane", "Defaults", "SourceSize", ""), "14");
    }
    {
        Session again(rig);  // the program started anew
        EXPECT_EQ(again.choices(), "Blue 14 Verdana");
        again.source->SelStart(0);
        again.source->SelLength(6);
        EXPECT_EQ(again.source->SelColor(), 0xFF0000);
    }
    // Settings that name nothing known fall back to the defaults.
    struct Bad {
        const char* color;
        const char* size;
        const char* font;
    };
    for (const Bad& b : {Bad{"7", "13", "No Such Font"}, Bad{"x", "big", ""}}) {
        SCOPED_TRACE(b.color);
        platform::win32::Registry settings(rig.folder);
        settings.SaveSetting("Scrivane", "Defaults", "SourceColor", b.color);
        settings.SaveSetting("Scrivane", "Defaults", "SourceSize", b.size);
        settings.SaveSetting("Scrivane", "Defaults", "SourceFont", b.font);
        Session s(rig);
        EXPECT_EQ(s.choices(), "Black 10 Courier New");
    }
}

// --- captions from a locale ------------------------------------------------------------------

TEST(DialogCaptions, EveryDialogTakesItsCaptionsFromTheLocale) {
    CFramework fw;
    auto path = std::make_shared<CPath>();
    path->Location(std::string(VORPIX_TEST_DATA) + "/");
    fw.Locale()->Path(path);
    fw.Locale()->UserLCIDSource([] { return 0x0407; });
    fw.Locale()->Init("locales/de/");

    frmFindReplace find;
    fw.LoadForm(find);
    EXPECT_EQ(find.Caption(), "Suchen und Ersetzen");
    EXPECT_EQ(find.cmdNext.Caption(), "&Weitersuchen");
    EXPECT_EQ(find.cmdCancel.Caption(), "Abbrechen");
    frmHyperlink link;
    fw.LoadForm(link);
    EXPECT_EQ(link.Caption(), "Hyperlink");
    EXPECT_EQ(link.lblTarget.Caption(), "Ziel&rahmen:");
    EXPECT_EQ(link.cboType.List(0), "(andere)");
    frmBookmark bookmark;
    fw.LoadForm(bookmark);
    EXPECT_EQ(bookmark.Caption(), "Textmarke");
    EXPECT_EQ(bookmark.cmdCancel.Caption(), "&Schlie\xC3\x9F" "en");
    frmHtml html;
    fw.LoadForm(html);
    EXPECT_EQ(html.cmdCancel.Caption(), "Abbrechen");
    frmViewAsProperties view;
    fw.LoadForm(view);
    EXPECT_EQ(view.Caption(), "Ansichtseinstellungen");
    EXPECT_EQ(view.cmbFontColor.List(2), "Rot");
    // Controls whose tag is "x" keep their text.
    EXPECT_EQ(link.txtLink.Tag(), "x");
}

}  // namespace
}  // namespace scrivane
