// DialogFocusWindow_test.cpp - scrivane on a desktop with a window manager: every dialog of the
// editor, opened by its key or its bar's button and typed into at once, has the letters in the
// field a writer types into first.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/cleaning/ViewAs.h"
#include "editor/commands/DhtmlTable.h"
#include "editor/commands/EditHtml.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmBookmark.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmHtml.h"
#include "editor/commands/SpellCheck.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/commands/frmTable.h"
#include "editor/commands/frmViewAsProperties.h"
#include "editor/container/tests/ReadmeXml.h"
#include "editor/customtags/CCustomTagFeature.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"
#include "editor/container/tests/qt/SiteUnderTest.h"
#include "editor/container/tests/qt/SiteWindowUnderTest.h"
#include "editor/control/DhtmlEditHost.h"
#include "editor/foundation/frmConfigToolbar.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/CMediaUpload.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmConnectionLogin.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/dialogs/ElementDialog.h"
#include "platform/dom/dialogs/FontDialog.h"
#include "platform/dom/dialogs/FormPrompts.h"
#include "platform/dom/dialogs/ImageDialog.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/Snapshot.h"

using namespace scrivane;
using namespace scrivane::container::testing;
namespace ui = platform::ui;
namespace dialogs = platform::dom::dialogs;
namespace fs = std::filesystem;

namespace {

// What the test reaches of the dialogs the commands make for themselves.
struct Catches {
    HyperlinkDialogCatch link;
    dialogs::PromptDialog* prompt = nullptr;
};

// The dialog shown and the field in it that the letters must reach; nulls while it is not up.
using Field = std::pair<ui::Form*, ui::Control*>;

template <typename Feature>
std::shared_ptr<Feature> FeatureOf(OpenWindow& w, const char* name) {
    return std::dynamic_pointer_cast<Feature>(w.form->Editor().Features()->Item(name));
}

// The xdotool words of the letters of a text as a keyboard types them.
QStringList Letters(const std::string& text) {
    QStringList keys;
    for (char c : text) keys << (c == ' ' ? QStringLiteral("space") : QString(QChar(c)));
    return keys;
}

// The text of a dialog's field: a text box's or a combo box's.
std::string TextOf(const ui::Control& field) {
    if (auto* box = dynamic_cast<const ui::TextBox*>(&field)) return box->Text();
    if (auto* combo = dynamic_cast<const ui::ComboBox*>(&field)) return combo->Text();
    if (auto* list = dynamic_cast<const ui::ListBox*>(&field)) return list->Text();
    ADD_FAILURE() << field.Name() << " holds no text";
    return {};
}

const std::string kHarbour = "<p>The harbour wall was built of granite.</p>";
const std::string kTable = "<table border=\"1\"><tr><td>harbour</td><td>wall</td></tr></table>";

}  // namespace

// Each dialog opened as a writer opens it, the letters typed at once after the key or the click
// (no wait for the dialog to come up): they stand in the dialog's first field, the one with the
// keys. Esc then closes the dialog and the keys come back to the page.
TEST(DialogFocusWindow, EveryDialogTakesTheLettersTypedAtOnceInItsFirstField) {
    struct Case {
        const char* what;
        const char* band;  // the bar of the button; null: opened by `key`
        const char* command;
        const char* key;
        std::string typed;
        std::string expected;  // the field's text afterwards
        std::function<Field(OpenWindow&, Catches&)> field;
        // Where the writer is when the dialog opens.
        enum { Caret, Word, Line, Source } at = Caret;  // after "harbour"; "granite" selected; the line
                                                        // clicked; the caret after "harbour" in the source view
        std::string body = kHarbour;  // the page's body, saved unchanged after Esc
    };
    auto link = [](OpenWindow&, Catches& c) -> Field {
        return c.link.link ? Field{c.link.link, &c.link.link->txtLink} : Field{};
    };
    auto find = [](OpenWindow& w, Catches&) -> Field {
        frmFindReplace* d = FeatureOf<CStandard>(w, "standard")->FindDialog();
        return d ? Field{d, &d->cmbFind} : Field{};
    };
    const Case cases[] = {
        // The new link's "http:" is selected: the address typed replaces it.
        {"the link dialog by Ctrl+K", nullptr, "cmdhyperlink", "ctrl+k", "example", "example", link},
        {"the link dialog by the insert bar", "insertbar", "cmdhyperlink", nullptr, "example", "example", link},
        {"the bookmark dialog", "insertbar", "cmdbookmark", nullptr, "contact", "contact",
         [](OpenWindow& w, Catches&) -> Field {
             frmBookmark* d = FeatureOf<CStandard>(w, "standard")->BookmarkDialog();
             return d ? Field{d, &d->AnchorName} : Field{};
         }},
        {"the find dialog by Ctrl+F", nullptr, "cmdfindreplace", "ctrl+f", "harbour", "harbour", find},
        {"the find dialog by Ctrl+H", nullptr, "cmdfindreplace", "ctrl+h", "harbour", "harbour", find},
        {"the find dialog by the edit bar", "editbar", "cmdfindreplace", nullptr, "harbour", "harbour", find},
        {"the HTML dialog", "toolsbar", "cmdedithtml", nullptr, "words", "words",
         [](OpenWindow& w, Catches&) -> Field {
             frmHtml* d = FeatureOf<CEditHtml>(w, "edithtml")->Dialog();
             return d ? Field{d, &d->TextHTML} : Field{};
         }},
        // The proposed number of rows is selected: the number typed replaces it.
        {"the insert table dialog", "tablebar", "cmdinserttable", nullptr, "4", "4",
         [](OpenWindow& w, Catches&) -> Field {
             frmTable* d = FeatureOf<CDhtmlTable>(w, "table")->Dialog();
             return d ? Field{d, &d->NumRows} : Field{};
         }},
        {"the picture dialog", "mediabar", "cmdmfumedia", nullptr, "boat", "boat",
         [](OpenWindow& w, Catches&) -> Field {
             frmInternalSelectMediaFile* d = FeatureOf<CMediaUpload>(w, "mediafiles")->PictureDialog();
             return d ? Field{d, &d->SelectedFilePath} : Field{};
         }},
        {"the component's picture dialog", "insertbar", "cmdimage2", nullptr, "boat", "boat",
         [](OpenWindow&, Catches& c) -> Field {
             auto* d = dynamic_cast<dialogs::ImageDialog*>(c.prompt);
             return d ? Field{d, &d->txtSrc} : Field{};
         }},
        {"the font dialog", "formatbar", "cmdfont", nullptr, "georgia", "georgia",
         [](OpenWindow&, Catches& c) -> Field {
             auto* d = dynamic_cast<dialogs::FontDialog*>(c.prompt);
             return d ? Field{d, &d->cboFace} : Field{};
         },
         Case::Word},
        // The caret in the table's first cell for the table's and the cell's dialogs.
        {"the table properties dialog", "tablebar", "cmdtableproperties", nullptr, "50", "50",
         [](OpenWindow& w, Catches&) -> Field {
             frmTable* d = FeatureOf<CDhtmlTable>(w, "table")->Dialog();
             return d ? Field{d, &d->TableWidth} : Field{};
         },
         Case::Caret, kTable},
        {"the cell properties dialog", "tablebar", "cmdcellproperties", nullptr, "2", "2",
         [](OpenWindow& w, Catches&) -> Field {
             frmTable* d = FeatureOf<CDhtmlTable>(w, "table")->Dialog();
             return d ? Field{d, &d->NumRows} : Field{};
         },
         Case::Caret, kTable},
        // The word asked about, after the caret, stands selected in the dialog: the word typed
        // replaces it.
        {"the spelling dialog", "toolsbar", "cmdspellcheck", nullptr, "built", "built",
         [](OpenWindow& w, Catches&) -> Field {
             frmSpellCheck* d = FeatureOf<CSpellCheck>(w, "spellcheck")->Dialog();
             return d ? Field{d, &d->txtText} : Field{};
         },
         Case::Caret, "<p>The harbour wall.</p><p>It was bilt of granite.</p>"},
        // The attribute's name first: the list above it shows what the element has.
        {"the properties dialog of a line", "insertbar", "cmdprop", nullptr, "width", "width",
         [](OpenWindow&, Catches& c) -> Field {
             auto* d = dynamic_cast<dialogs::ElementDialog*>(c.prompt);
             return d ? Field{d, &d->txtName} : Field{};
         },
         Case::Line, kHarbour + "<hr>"},
        // A list of the colours: the letter typed picks the colour it begins.
        {"the source view's preferences", "viewbar", "cmdviewasproperties", nullptr, "r", "Red",
         [](OpenWindow& w, Catches&) -> Field {
             auto viewAs = FeatureOf<CViewAs>(w, "viewas");
             frmViewAsProperties* d = viewAs ? viewAs->Preferences() : nullptr;
             return d ? Field{d, &d->cmbFontColor} : Field{};
         },
         Case::Source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Dialogs</title></head><body>" + c.body + "</body></html>"},
                     "", true);
        // A message box instead of the dialog is answered and told.
        DesktopDialogs boxes({}, {}, "dialog-focus-box", true);
        Catches caught;
        w.form->Editor().EditingHost()->Prompts()->Shown = [&](dialogs::PromptDialog& d) { caught.prompt = &d; };
        if (c.at == Case::Word) {
            w.selectWord(w.wordAt("granite"));
        } else if (c.at == Case::Line) {
            QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.elementAt("hr"));
            w.settle();
            ASSERT_TRUE(w.until([&] { return !w.dom().selection().controls().empty(); })) << "the line is not selected";
        } else {
            ToTheEndOf(w, "harbour");
        }
        if (c.at == Case::Source) w.click("viewbar", "cmdviewashtml");
        const QStringList keys = Letters(c.typed);
        Hands hands;
        if (c.band) {
            QWidget* button = w.tool(c.band, c.command);
            ASSERT_NE(button, nullptr) << c.command;
            hands.start(ClickOn(button) + Then(keys));
        } else {
            hands.start(Then(QStringList{c.key} + keys));
        }
        // Looked at from a timer: the dialog runs a loop of its own while it is up. Once every
        // key went and the dialog is in front, its field shows what reached it, and Esc closes it.
        std::string seen;
        bool shown = false, closed = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (shown || !hands.done()) return;
            const Field field = c.field(w, caught);
            if (!field.first || !field.first->Visible()) return;
            QWidget* dialog = w.rt.Loop().ViewOf(*field.first).window();
            if (!dialog->isActiveWindow()) return;
            shown = true;
            // Keys typed ahead of the dialog reach it once it is up, each in its turn.
            (void)QTest::qWaitFor([&] { return TextOf(*field.second) == c.expected; }, 30000);
            seen = TextOf(*field.second);
            EXPECT_TRUE(KeysIn(dialog, w.rt.Loop().ViewOf(*field.first).widgetOf(*field.second)))
                << "the keys are not in the field: " << WhereTheKeysGo();
            EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("dialog-focus-") + std::to_string(&c - cases))));
            ui::qt::RenderFormToPng(w.rt.Loop(), *field.first,
                                    SnapshotPath(std::string("dialog-focus-dialog-") + std::to_string(&c - cases)));
            PressWhereTheKeysGo("{Escape}");
            closed = true;
        });
        look.start(50);
        ASSERT_TRUE(w.until([&] { return closed && !QApplication::activeModalWidget(); }, 90000))
            << "the dialog did not come up or go: " << WhereTheKeysGo();
        look.stop();
        EXPECT_EQ(seen, c.expected);
        w.keysBack(c.at == Case::Source ? nullptr : w.input());
        // Esc changed nothing in the page.
        EXPECT_EQ(w.save(), c.body);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    }
}

// The README's article, the caret after its title: Insert Tag from the XML bar, and at once Down
// and Enter pick the element offered and insert it; its required attribute is typed into the
// attributes dialog that comes next, Enter again, and Ctrl+S saves the article with the new
// paragraph after the title.
TEST(DialogFocusWindow, EnterInTheInsertTagDialogInsertsTheElementChosenByTheKeys) {
    const fs::path folder = fs::temp_directory_path() / ("scrivane-standard-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ReadmeFiles files(folder);
    const std::string article =
        "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n<title id=\"t\">Spring</title>\n</article>\n";
    OpenWindow w(OpenWindow::File{"article.xml", article}, files.config.string(), true);
    DesktopDialogs dialogs({}, {}, "insert-tag", true);
    platform::dom::Document& dom = w.dom();
    platform::dom::Element* title = nullptr;
    for (const auto& e : dom.all())
        if (e->attribute("ctagnomen") == "title" && e->tagName() == "TABLE") title = e.get();
    ASSERT_NE(title, nullptr) << dom.body()->innerHTML();
    platform::dom::Element* cell = title->parentElement();
    ASSERT_NE(cell, nullptr);
    dom.selection().setRange({cell->self(), cell->childNodes().size()}, {cell->self(), cell->childNodes().size()});
    w.settle();
    QWidget* button = w.tool("xmlbar", "cmdcusttaginsert");
    ASSERT_NE(button, nullptr);
    Hands hands;
    hands.start(ClickOn(button) + Then({"Down", "Return", "i", "n", "t", "r", "o", "Return", "ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n<title id=\"t\">Spring</title>\n"
                            "<para kind=\"intro\"></para>\n</article>\n");
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("insert-tag-by-keys")));
}

// The README's article, the caret in its title: the custom tags' dialogs from the XML bar, typed
// into at once, have the letters in their first field; Esc closes them and the article saved
// after is the one read, byte for byte.
TEST(DialogFocusWindow, TheXmlBarsDialogsTakeTheLettersTypedAtOnce) {
    const struct {
        const char* what;
        const char* command;
        std::string typed;
        std::string expected;
        std::function<Field(OpenWindow&)> field;
    } cases[] = {
        // The title's attribute chosen, its value selected: the value typed replaces it.
        {"the tag's attributes", "cmdcusttagattrs", "top", "top",
         [](OpenWindow& w) -> Field {
             auto tags = FeatureOf<CCustomTagFeature>(w, "customtag");
             frmCustomTagAttributes& d = tags->AttributesDialog();
             return Field{&d, &d.editAttributeValueText};
         }},
        // The list of the document's tags, the title's chosen: the letter typed picks the tag it
        // begins.
        {"the tags' properties", "cmdcusttagprop", "a", "article",
         [](OpenWindow& w) -> Field {
             auto tags = FeatureOf<CCustomTagFeature>(w, "customtag");
             frmCustomTagProperties& d = tags->PropertiesDialog();
             return Field{&d, &d.listTags};
         }},
    };
    const std::string article =
        "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n<title id=\"t\">Spring</title>\n</article>\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = fs::temp_directory_path() / ("scrivane-standard-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ReadmeFiles files(folder);
        OpenWindow w(OpenWindow::File{"article.xml", article}, files.config.string(), true);
        DesktopDialogs boxes({}, {}, "xml-dialog-box", true);
        ToTheEndOf(w, "Spring");
        QWidget* button = w.tool("xmlbar", c.command);
        ASSERT_NE(button, nullptr) << c.command;
        Hands hands;
        hands.start(ClickOn(button) + Then(Letters(c.typed)));
        std::string seen;
        bool closed = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (closed || !hands.done()) return;
            const Field field = c.field(w);
            if (!field.first || !field.first->Visible()) return;
            QWidget* dialog = w.rt.Loop().ViewOf(*field.first).window();
            if (!dialog->isActiveWindow()) return;
            closed = true;
            (void)QTest::qWaitFor([&] { return TextOf(*field.second) == c.expected; }, 30000);
            seen = TextOf(*field.second);
            EXPECT_TRUE(KeysIn(dialog, w.rt.Loop().ViewOf(*field.first).widgetOf(*field.second)))
                << "the keys are not in the field: " << WhereTheKeysGo();
            ui::qt::RenderFormToPng(w.rt.Loop(), *field.first, SnapshotPath(std::string("xml-dialog-") + c.command));
            PressWhereTheKeysGo("{Escape}");
        });
        look.start(50);
        ASSERT_TRUE(w.until([&] { return closed && !QApplication::activeModalWidget(); }, 90000))
            << "the dialog did not come up or go: " << WhereTheKeysGo();
        look.stop();
        EXPECT_EQ(seen, c.expected);
        w.keysBack(w.input());
        hands.start(Then({"ctrl+s"}));
        ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), article);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    }
}

// The bars' customisation dialog, asked for from the bars' menu while they are customised, and a
// letter typed at once: the list of the bars has the keys and the letter picks the bar it begins.
// Enter closes the dialog (its Close is the default button; it has no Cancel), Done ends the
// customising, and the page saved after is unchanged.
TEST(DialogFocusWindow, TheBarsCustomisationDialogTakesTheLettersTypedAtOnce) {
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Bars</title></head><body>" + kHarbour + "</body></html>"},
                 "", true);
    DesktopDialogs boxes({}, {}, "customise-box", true);
    ToTheEndOf(w, "harbour");
    // The bars' menu by the display's mouse, its entry of that name clicked and then the keys.
    auto fromTheBarsMenu = [&](const char* entry, const QStringList& keys) {
        Hands hands;
        bool clicked = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QMenu* menu = w.bars->shownPopup();
            if (clicked || hands.busy() || !menu || !menu->isVisible()) return;
            for (QAction* a : menu->actions())
                if (a->objectName() == entry) {
                    clicked = true;
                    hands.start(ClickAt(menu->mapToGlobal(menu->actionGeometry(a).center())) + Then(keys));
                }
        });
        look.start(50);
        w.bars->rebuild();
        QWidget* band = w.bars->bandWidget("filebar");
        if (!band) return false;
        hands.start(ClickAt(band->mapToGlobal(QPoint(2, 2)), 3));
        return w.until([&] { return clicked && hands.done(); }, 60000);
    };
    ASSERT_TRUE(fromTheBarsMenu("customizeBegin", {}));
    ASSERT_TRUE(w.until([&] { return w.bars->customizeStrip() != nullptr; }));
    std::string seen;
    bool closed = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        frmConfigToolbar* d = w.form->Editor().CustomizationDialog();
        if (closed || !d || !d->Visible()) return;
        QWidget* dialog = w.rt.Loop().ViewOf(*d).window();
        if (!dialog->isActiveWindow()) return;
        closed = true;
        (void)QTest::qWaitFor([&] { return d->ListToolbars.Text() == "Text"; }, 30000);
        seen = d->ListToolbars.Text();
        EXPECT_TRUE(KeysIn(dialog, w.rt.Loop().ViewOf(*d).widgetOf(d->ListToolbars)))
            << "the keys are not in the list of the bars: " << WhereTheKeysGo();
        ui::qt::RenderFormToPng(w.rt.Loop(), *d, SnapshotPath("customise-dialog"));
        PressWhereTheKeysGo("{Return}");
    });
    look.start(50);
    ASSERT_TRUE(fromTheBarsMenu("customizeRequest", {"t"}));
    ASSERT_TRUE(w.until([&] { return closed && !QApplication::activeModalWidget(); }, 90000))
        << "the dialog did not come up or go: " << WhereTheKeysGo();
    look.stop();
    // The first of the bars whose caption begins so.
    EXPECT_EQ(seen, "Text");
    ASSERT_TRUE(fromTheBarsMenu("customizeDone", {}));
    ASSERT_TRUE(w.until([&] { return !w.bars->customizeStrip(); }));
    EXPECT_EQ(w.save(), kHarbour);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

// The picture dialog from the media bar, then its connection's settings opened by the Options
// button or its key (and from them the advanced settings by theirs), and a name typed at once: the
// settings that come up last have the letters in their first field, the user name, and none
// reached the picture dialog. Esc closes the settings and the picture dialog, and the page saved
// after is unchanged.
TEST(DialogFocusWindow, ThePictureDialogsOptionsTakeTheLettersTypedAtOnce) {
    // What is done in each dialog that comes up in front, the picture dialog first: the button of
    // that caption clicked (none: only keys), then the keys typed at once.
    struct Step {
        const char* button;
        QStringList keys;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        const char* png;
    } cases[] = {
        {"Options clicked", {{"Options", {"a", "n", "n"}}}, "picture-options"},
        {"Options by Alt+O", {{nullptr, {"alt+o", "a", "n", "n"}}}, "picture-options-by-key"},
        // The advanced settings by the simple settings' Alt+A: their tab strip comes first but
        // must not take the letters.
        {"Advanced by Alt+A", {{nullptr, {"alt+o"}}, {nullptr, {"alt+a", "a", "n", "n"}}}, "picture-advanced-by-key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Boats</title></head><body>" + kHarbour + "</body></html>"},
                     "", true);
        DesktopDialogs boxes({}, {}, "options-box", true);
        ToTheEndOf(w, "harbour");
        QWidget* button = w.tool("mediabar", "cmdmfumedia");
        ASSERT_NE(button, nullptr);
        Hands hands;
        QWidget* picture = nullptr;
        QWidget* last = nullptr;  // the dialog the last step was done in
        std::size_t step = 0;
        std::string seen;
        bool closed = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* front = QApplication::activeModalWidget();
            if (closed || hands.busy() || !front || !front->isActiveWindow() || front == last) return;
            if (!picture) picture = front;
            if (step < c.steps.size()) {
                if (front == picture && step > 0) return;  // (between two settings' dialogs)
                const Step& s = c.steps[step++];
                last = front;
                if (!s.button) return hands.start(Then(s.keys));
                for (QAbstractButton* b : front->findChildren<QAbstractButton*>())
                    if (b->isVisible() && b->text().remove('&') == s.button) return hands.start(ClickOn(b) + Then(s.keys));
                ADD_FAILURE() << "no " << s.button << " in the dialog in front";
                closed = true;
                return PressWhereTheKeysGo("{Escape}");
            }
            if (front == picture) return;
            // The settings in front of the picture dialog: the keys in the first of their fields.
            QList<QLineEdit*> fields = front->findChildren<QLineEdit*>();
            fields.erase(std::remove_if(fields.begin(), fields.end(), [](QLineEdit* f) { return !f->isVisible(); }), fields.end());
            closed = true;
            if (fields.isEmpty()) {
                ADD_FAILURE() << "the settings show no field";
            } else {
                std::sort(fields.begin(), fields.end(), [front](QLineEdit* x, QLineEdit* y) {
                    return x->mapTo(front, QPoint()).y() < y->mapTo(front, QPoint()).y();
                });
                (void)QTest::qWaitFor([&] { return fields.front()->text() == "ann"; }, 30000);
                seen = fields.front()->text().toStdString();
                EXPECT_TRUE(KeysIn(front, fields.front())) << "the keys are not in the first field: " << WhereTheKeysGo();
                front->grab().save(QString::fromStdString(SnapshotPath(c.png)));
            }
            PressWhereTheKeysGo("{Escape}");
            (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() == picture && picture->isActiveWindow(); }, 30000);
            // No letter went to the picture dialog meanwhile.
            for (QLineEdit* f : picture->findChildren<QLineEdit*>()) EXPECT_FALSE(f->text().contains("nn")) << f->text().toStdString();
            PressWhereTheKeysGo("{Escape}");
        });
        look.start(50);
        hands.start(ClickOn(button));
        ASSERT_TRUE(w.until([&] { return closed && !QApplication::activeModalWidget(); }, 90000))
            << "the dialogs did not come up or go: " << WhereTheKeysGo();
        look.stop();
        EXPECT_EQ(seen, "ann");
        w.keysBack(w.input());
        EXPECT_EQ(w.save(), kHarbour);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    }
}

// The About box from a button of the tools bar (the program's own bars have none: a copy of its
// configuration adds it), letters typed at once: the box has no field, so they go nowhere (the
// page saved after is unchanged), the box stays up and holds the keys; Esc or Enter closes it,
// OK being its default and its cancel button, and the keys come back to the page.
TEST(DialogFocusWindow, TheAboutBoxTakesNoLettersAndClosesByEscOrEnter) {
    const fs::path folder = fs::temp_directory_path() / ("scrivane-about-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path config = folder / "scrivane.xml";
    {
        std::ifstream in(std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml");
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string button = "<button command=\"cmdmsword\"/>";
        const std::string command = "<command name=\"cmdmsword\"";
        ASSERT_NE(xml.find(button), std::string::npos);
        ASSERT_NE(xml.find(command), std::string::npos);
        xml.insert(xml.find(button) + button.size(), "<button command=\"cmdabout\"/>");
        xml.insert(xml.find(command), "<command name=\"cmdabout\"><caption>About</caption></command>");
        std::ofstream(config) << xml;
    }
    // The bars as configured: a customisation an earlier window saved (in the folder TEMP names)
    // would be restored over them, and it has no About.
    const char* temp = std::getenv("TEMP");
    const std::string savedTemp = temp ? temp : "";
    ::setenv("TEMP", folder.c_str(), 1);
    struct TempBack {
        const char* had;
        std::string value;
        ~TempBack() { had ? ::setenv("TEMP", value.c_str(), 1) : ::unsetenv("TEMP"); }
    } tempBack{temp, savedTemp};
    for (const char* close : {"{Escape}", "{Return}"}) {
        SCOPED_TRACE(close);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>About</title></head><body>" + kHarbour + "</body></html>"},
                     config.string(), true);
        DesktopDialogs boxes({}, {}, "about-box", true);
        ToTheEndOf(w, "harbour");
        QWidget* button = w.tool("toolsbar", "cmdabout");
        ASSERT_NE(button, nullptr);
        Hands hands;
        hands.start(ClickOn(button) + Then(Letters("xyz")));
        std::string title;
        bool closed = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* front = QApplication::activeModalWidget();
            if (closed || !hands.done() || !front || !front->isActiveWindow()) return;
            closed = true;
            title = front->windowTitle().toStdString();
            // Every key typed went: the box is still up, with the keys.
            EXPECT_TRUE(KeysIn(front, QApplication::focusWidget())) << WhereTheKeysGo();
            EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("about-typed-at")));
            front->grab().save(QString::fromStdString(SnapshotPath("about-box")));
            PressWhereTheKeysGo(close);
        });
        look.start(50);
        ASSERT_TRUE(w.until([&] { return closed && !QApplication::activeModalWidget(); }, 90000))
            << "the box did not come up or go: " << WhereTheKeysGo();
        look.stop();
        EXPECT_EQ(title, "About Scrivane");
        w.keysBack(w.input());
        EXPECT_EQ(w.save(), kHarbour);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// A site's page naming a picture of this computer, saved with Ctrl+S by a writer whose upload
// settings name a user (a copy of the program's configuration gives one): Upload Now clicked in
// the list of the files and a name typed at once, the login that comes up has the letters in its
// User Name in place of the name it offers. Esc cancels the login, and with it the upload.
TEST(DialogFocusWindow, TheUploadLoginTakesTheLettersTypedAtOnce) {
    SiteUnderTest site("writer-login");
    ASSERT_TRUE(site.started()) << site.log();
    Runtime();  // the Qt runtime first: the picture is drawn with it
    const fs::path picture = site.folder() / "disk" / "boat.png";
    site.picture(picture, QColor(30, 30, 200), 24);
    const fs::path page = site.webRoot() / "boats.html";
    std::ofstream(page) << "<html><head><title>Boats</title></head><body><p>Boats.</p><p><img src=\"file://"
                        << picture.string() << "\" alt=\"b\"></p></body></html>";
    const fs::path config = site.folder() / "scrivane-login.xml";
    {
        std::ifstream in(std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml");
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string transport = "<transport type=\"AUTO\" allowupload=\"true\">";
        ASSERT_NE(xml.find(transport), std::string::npos);
        xml.insert(xml.find(transport) + transport.size(), "<username encrypted=\"false\">writer</username>");
        std::ofstream(config) << xml;
    }
    container::ContainerOptions options = SitePage(site, page);
    options.config = config.string();
    SiteWindowUnderTest w(site, options, true);
    ASSERT_TRUE(w.Open()) << w.form.LastError();
    w.window.WaitEditingInSync(10000);
    DesktopDialogs boxes({}, {}, "writer-login", true);
    auto& rt = Runtime();
    Hands hands;
    bool listed = false, closed = false;
    std::string seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        CAutoUploadService* service = w.media->UploadService();
        if (closed || hands.busy() || !service) return;
        if (!listed) {
            UploadFileDlg* list = service->SelectionDialog();
            if (!list || !list->Visible() || !rt.Loop().ViewOf(*list).window()->isActiveWindow()) return;
            listed = true;
            return hands.start(ClickOn(rt.Loop().ViewOf(*list).widgetOf(list->cmdUploadNow)) + Then(Letters("ann")));
        }
        frmConnectionLogin* login = service->LoginDialog();
        if (!hands.done() || !login || !login->Visible()) return;
        QWidget* dialog = rt.Loop().ViewOf(*login).window();
        if (!dialog->isActiveWindow()) return;
        closed = true;
        (void)QTest::qWaitFor([&] { return login->txtUserName.Text().find("ann") != std::string::npos; }, 30000);
        seen = login->txtUserName.Text();
        EXPECT_TRUE(KeysIn(dialog, rt.Loop().ViewOf(*login).widgetOf(login->txtUserName)))
            << "the keys are not in the user name: " << WhereTheKeysGo();
        EXPECT_EQ(login->txtPassword.Text(), "");
        ui::qt::RenderFormToPng(rt.Loop(), *login, SnapshotPath("upload-login"));
        PressWhereTheKeysGo("{Escape}");
    });
    look.start(50);
    PressWhereTheKeysGo("{C-s}");
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return closed && !QApplication::activeModalWidget(); },
                                   rt.Loop().Now() + platform::ui::Millis(90000)))
        << "the login did not come up or go: " << WhereTheKeysGo();
    look.stop();
    // The name offered was selected: the letters typed replace it.
    EXPECT_EQ(seen, "ann");
    for (const std::string& b : boxes.boxes) ADD_FAILURE() << "a message: " << b;
    w.form.Unload();
}

// The picture dialog from the media bar, the picture's file typed at once into its first field,
// Enter and Enter again: the first is the Preview button's (the default while a path is new), the
// second, typed while the preview loads, OK's; the picture goes into the page where the caret was,
// and Ctrl+S saves it there.
TEST(DialogFocusWindow, EnterAfterThePreviewInsertsThePictureTyped) {
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Boats</title></head><body><p>Boats came in.</p></body></html>"},
                 "", true);
    DesktopDialogs dialogs({}, {}, "picture-enter", true);
    // A picture beside the page, of one pixel.
    const fs::path picture = w.folder / "boat.png";
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::blue);
    ASSERT_TRUE(pixel.save(QString::fromStdString(picture.string())));
    ToTheEndOf(w, "in.");
    QWidget* button = w.tool("mediabar", "cmdmfumedia");
    ASSERT_NE(button, nullptr);
    QStringList keys;
    for (char c : picture.string()) {
        if (c == '/') keys << "slash";
        else if (c == '.') keys << "period";
        else if (c == '-') keys << "minus";
        else if (c == '_') keys << "underscore";
        else keys << QString(QChar(c));
    }
    Hands hands;
    hands.start(ClickOn(button) + Then(keys + QStringList{"Return", "Return"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && !QApplication::activeModalWidget() &&
                                     w.view->evaluate("String(document.images.length)") == "1"; }, 60000))
        << WhereTheKeysGo() << "; " << w.dom().body()->innerHTML();
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("picture-enter")));
    w.keysBack(w.input());
    hands.start(Then({"ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
    // The picture keeps its own file's address until it is uploaded.
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Boats", "<p>Boats came in.<img src=\"file://" + picture.string() +
                                                             "\" border=\"0\" alt=\"\" width=\"1\" height=\"1\"></p>"));
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
}

// A word misspelled twice, another between, all marked as one types: Ignore All in the spelling
// dialog, clicked with the display's mouse on the first word, takes the marks off both of its
// occurrences at once, before the walk comes by the second; the next word asked about keeps its
// mark. Esc ends the check, and the saved file holds the words as they were.
TEST(DialogFocusWindow, IgnoreAllTakesTheMarksOffEveryOccurrence) {
    const std::string body = "<p>The bilt wall stood.</p><p>A wrng turn.</p><p>A bilt quay lay beyond.</p>";
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Marks</title></head><body>" + body + "</body></html>"},
                 "", true);
    DesktopDialogs dialogs({}, {}, "ignore-all", true);
    const std::string marks =
        "Array.prototype.map.call(document.querySelectorAll('span#nvMisspelled'),function(s){return s.textContent}).join(' ')";
    w.click("toolsbar", "cmdspellayt");
    ASSERT_TRUE(w.until([&] { return w.view->evaluate(marks) == "bilt wrng bilt"; }, 30000)) << w.view->evaluate(marks);
    QTest::keyClick(w.input(), Qt::Key_Home, Qt::ControlModifier);
    w.settle();
    auto spell = FeatureOf<CSpellCheck>(w, "spellcheck");
    ASSERT_NE(spell, nullptr);
    Hands hands;
    std::vector<std::string> asked;
    std::string marked;  // the marks while the second word was asked about
    bool done = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        frmSpellCheck* d = spell->Dialog();
        if (done || hands.busy() || !d || !d->Visible()) return;
        QWidget* button = w.rt.Loop().ViewOf(*d).widgetOf(d->cmdIgnoreAll);
        if (!button || !button->window()->isActiveWindow()) return;
        const std::string word = d->txtText.Text();
        if (!asked.empty() && asked.back() == word) return;
        asked.push_back(word);
        if (asked.size() == 1) return hands.start(ClickOn(button));
        marked = w.view->evaluate(marks);
        ui::qt::RenderFormToPng(w.rt.Loop(), *d, SnapshotPath("ignore-all-dialog"));
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("ignore-all")));
        done = true;
        PressWhereTheKeysGo("{Escape}");
    });
    look.start(50);
    hands.start(ClickOn(w.tool("toolsbar", "cmdspellcheck")));
    ASSERT_TRUE(w.until([&] { return done && hands.done() && !QApplication::activeModalWidget(); }, 60000))
        << WhereTheKeysGo();
    look.stop();
    EXPECT_EQ(asked, (std::vector<std::string>{"bilt", "wrng"}));
    EXPECT_EQ(marked, "wrng");
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    w.keysBack(w.input());
    EXPECT_EQ(w.save(), body);
}
