// ToolbarView_test.cpp - the toolbar control over the Qt view of its engine, offscreen: real
// mouse clicks on buttons, a list item picked with the keyboard, text typed into a text box, a
// popup entry chosen in a real menu; a picture of a toolbar with every tool kind and style.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/qt/ToolbarView.h"
#include "toolbar/eToolbarCtl.h"

using namespace scrivane;
using platform::com::Variant;
using platform::ui::qt::ToolbarView;

namespace {

// The lambda runs once, at the first call, and later calls return the same object. It is never
// deleted, and its argument variables are static because QApplication refers to them throughout
// its life.
QApplication& app() {
    static int argc = 1;
    static char name[] = "toolbar_qt_test";
    static char* argv[] = {name, nullptr};
    // One application for the process: another test of this program may have made it.
    static QApplication* instance = [] {
        if (auto* made = qobject_cast<QApplication*>(QApplication::instance())) return made;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// Turns the control's events into lines of text in the order they arrive, so that one string
// comparison checks which events came, with which arguments and in which order.
struct Log {
    std::vector<std::string> lines;
    // The handlers capture this, so the Log has to stay where it is while the control can still
    // raise events.
    void watch(eToolbarCtl& c) {
        c.ToolbarCommand.connect([this](std::string& n, std::string& t, std::int32_t& d) {
            lines.push_back("ToolbarCommand(" + n + "," + t + "," + std::to_string(d) + ")");
        });
        c.ToolbarTextChange.connect([this](std::string& n, std::string& t, std::int32_t& d) {
            lines.push_back("ToolbarTextChange(" + n + "," + t + "," + std::to_string(d) + ")");
        });
        c.ToolbarSelected.connect([this](std::string& b) { lines.push_back("ToolbarSelected(" + b + ")"); });
        // The third argument is left unnamed and does not appear in the line.
        c.UserCustomizeAction.connect([this](std::int32_t& a, std::string& b, std::string&) {
            lines.push_back("UserCustomizeAction(" + std::to_string(a) + "," + b + ")");
        });
    }
    // Joins the lines with single blanks and empties the log, so each check sees only what came
    // since the one before. Lines A and B give "A B"; an empty log gives an empty string, which is
    // how the tests state that nothing was raised.
    std::string take() {
        std::string all;
        for (const auto& l : lines) all += (all.empty() ? "" : " ") + l;
        lines.clear();
        return all;
    }
};

// Handling one event may post another, such as a redraw, so the queue is run three times. The
// count is fixed and processEvents does not wait for new events, so this cannot hang.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

// Two sources of time are at work here: Qt's queue, run by processEvents and settle, and the
// control's TestMessageLoop, which the test moves on by hand with Advance. A report can therefore
// be shown to be absent first and present after the right step.
TEST(ToolbarView, RealClicksPicksAndTypingRaiseTheControlsEvents) {
    app();
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    c.ToolbarAdd("format", "Formatting", etbCaptionAlignRight, etbMenuStyleIcon, etbMenuOptionNewRow, etbLocationTop);
    c.CommandAdd("cmdbold", "Bold", "Bold", "BOLD", 0, etbStyleToggle, "format");
    c.CommandAdd("cmdsave", "Save", "Save", "SAVE", 0, etbStyleDefault, "format");
    c.CommandAdd("cmdfontname", "Font", "Font", "", 0, etbStyleListBox, "format");
    c.CommandAdd("cmdfind", "Find", "Find", "", 0, etbStyleTextEdit, "format");
    c.ToolbarAdd("context", "Context", 0, etbMenuStylePopup, 0, etbLocationNone);
    c.CommandAdd("cmdcopy", "Copy", "", "COPY", 0, etbStyleDefault, "context");
    c.CommandAdd("cmdpaste", "Paste", "", "PASTE", 0, etbStyleDefault, "context");
    auto fonts = c.CommandItem(Variant("cmdfontname"));
    fonts->AddItem("Arial", 1);
    // The third argument names the command this item stands for. Picking it raises ToolbarCommand
    // for cmdfontcourier with the item's own number, 2.
    fonts->AddItem("Courier", 2, "cmdfontcourier");
    ToolbarView view(*c.Engine());
    view.resize(700, 60);
    view.show();
    settle();
    Log log;
    // Connected only after the bars are built and the view is shown, so nothing raised during the
    // set-up reaches the log.
    log.watch(c);

    auto* bold = view.widgetOf("format", "cmdbold");
    ASSERT_NE(bold, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    // The first click in the bar also reports the bar as selected; the further clicks in the same
    // bar do not. The last number is the toggle's new state: 1 when pressed here, 0 after the
    // second click.
    EXPECT_EQ(log.take(), "ToolbarSelected(format) ToolbarCommand(cmdbold,,1)");
    settle();  // the view draws the pressed toggle afresh
    // The button is looked up again instead of using bold, because the redraw may have replaced
    // the widget that bold points to.
    QTest::mouseClick(view.widgetOf("format", "cmdbold"), Qt::LeftButton);
    EXPECT_EQ(log.take(), "ToolbarCommand(cmdbold,,0)");
    QTest::mouseClick(view.widgetOf("format", "cmdsave"), Qt::LeftButton);
    EXPECT_EQ(log.take(), "ToolbarCommand(cmdsave,,0)");

    // The cast gives null unless the tool is drawn as a real combo box, so the assertion checks
    // the kind of widget as well as its presence.
    auto* box = qobject_cast<QComboBox*>(view.widgetOf("format", "cmdfontname"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);  // from Arial to Courier, a list item standing for a command
    EXPECT_EQ(log.take(), "");           // reported once the box's signal has returned
    // One pass of the queue delivers the report that was put off until the box's signal had
    // returned.
    QCoreApplication::processEvents();
    // The text change comes before the command. Its number, 7, matches the length of Courier, as 6
    // does for needle further down, while the command carries the 2 given to AddItem.
    EXPECT_EQ(log.take(), "ToolbarTextChange(cmdfontname,Courier,7) ToolbarCommand(cmdfontcourier,,2)");
    // The index counts from zero: Arial is 0 and Courier is 1.
    EXPECT_EQ(fonts->CmdIndex(), 1);
    settle();

    auto* edit = qobject_cast<QLineEdit*>(view.widgetOf("format", "cmdfind"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "needle");
    EXPECT_EQ(log.take(), "");  // typing alone reports nothing; Enter commits it
    // Return commits the text. As with the list box, the report is read only after the queue has
    // run once more.
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.take(), "ToolbarTextChange(cmdfind,needle,6) ToolbarCommand(cmdfind,Find,6)");
    settle();

    // A popup shown by PopupMenu: the entry is chosen in the real menu, reported 100 ms later.
    QTimer::singleShot(50, [&] {
        // The timer is started before PopupMenu is called and fires while that call is showing the
        // menu, since the test runs no Qt events between the call's return and the final check. A
        // failed assertion here leaves only this lambda, not the test.
        auto* menu = view.shownPopup();
        ASSERT_NE(menu, nullptr);
        // The first Down marks Copy, the second marks Paste, and Return chooses the marked entry.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(c.PopupMenu("context"), 0);
    // Only the selection of the bar has been reported when PopupMenu returns. The chosen command
    // waits for the control's own loop to be moved on by 100 ms.
    EXPECT_EQ(log.take(), "ToolbarSelected(context)");
    loop.Advance(platform::ui::Millis(100));
    EXPECT_EQ(log.take(), "ToolbarCommand(cmdpaste,,0)");
}

// Builds one control with a bar for each look, draws it once and saves the picture for people to
// look at. The checks cover only what can be tested without comparing pictures: the masked
// background, the default picture and a widget for a sample of the tools.
TEST(ToolbarView, PictureOfEveryToolKindAndStyle) {
    app();
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(VORPIX_BINARY_DIR) / "snapshots";
    // Saving an image does not create folders, so this has to come before both pictures are
    // written.
    fs::create_directories(dir);
    // A picture file with a silver background, which the view masks out.
    const std::string picturePath = (dir / "toolbar-globe.bmp").string();
    {
        QImage img(16, 16, QImage::Format_RGB32);
        // The silver fill covers all 16 by 16 pixels, and the ellipse starts at 1,1, so the corner
        // pixel 0,0 stays silver. That is the pixel the alpha check reads later.
        img.fill(QColor(0xC0, 0xC0, 0xC0));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x20, 0x80, 0xD0));
        p.setPen(QColor(0x10, 0x50, 0x90));
        p.drawEllipse(1, 1, 13, 13);
        p.setPen(QColor(0x30, 0xB0, 0x40));
        p.drawLine(3, 8, 13, 8);
        // The painter has to be finished before the image is saved, so that all the drawing is in
        // it.
        p.end();
        ASSERT_TRUE(img.save(QString::fromStdString(picturePath)));
    }
    platform::ui::TestMessageLoop loop;
    eToolbarCtl c("tb", &loop);
    c.ToolbarAdd("menu", "Menu", etbCaptionAlignNone, etbMenuStylePulldown, etbMenuOptionNewRow, etbLocationTop);
    for (const char* m : {"File", "Edit", "View", "Insert", "Format", "Table", "Help"})
        c.CommandAdd(std::string("menu") + m, m, "", "", 0, etbStyleDefault, "menu");
    // Pictures only, toggles (one pressed), a disabled button, a placeholder and separators.
    c.ToolbarAdd("standard", "Standard", etbCaptionAlignNone, etbMenuStyleIcon, etbMenuOptionNewRow | etbMenuOptionToolTips,
                 etbLocationTop);
    c.CommandAdd("cmdnew", "New", "New", "NEW", 0, etbStyleDefault, "standard");
    c.CommandAdd("cmdopen", "Open", "Open", "OPEN", 0, etbStyleDefault, "standard");
    c.CommandAdd("cmdsave", "Save", "Save", "SAVE", etbCommandOptionDisabled, etbStyleDefault, "standard");
    c.CommandAdd("_SepBar_1", "", "", "", 0, etbStyleSeparator, "standard");
    c.CommandAdd("cmdbold", "Bold", "Bold", "BOLD", 0, etbStyleToggle, "standard");
    c.CommandAdd("cmditalic", "Italic", "Italic", "ITALIC", 0, etbStyleToggle, "standard");
    c.CommandAdd("cmdunderline", "Underline", "Underline", "UNDERLINE", 0, etbStyleButtonGroup, "standard");
    c.CommandAdd("_Space_1", "", "", "", 0, etbStylePlaceholder, "standard");
    // The picture argument is a file path here, where the neighbouring commands give a picture
    // name.
    c.CommandAdd("cmdlink", "Link", "Link", picturePath, 0, etbStyleDefault, "standard");
    c.CommandAdd("cmdmissing", "Missing", "A picture that is not there", "NOSUCHPICTURE", 0, etbStyleDefault, "standard");
    // Set before the view is made, so the button is already pressed when it is first drawn.
    c.CommandItem(Variant("cmdbold"))->CmdToggledOn(true);
    // Caption beside the picture (right), a list box and a text box with captions.
    c.ToolbarAdd("fonts", "Fonts", etbCaptionAlignRight, etbMenuStyleIcon, etbMenuOptionShowCaption, etbLocationTop);
    c.CommandAdd("cmdfontname", "Font", "Font name", "", 0, etbStyleListBox, "fonts", "", 12);
    c.CommandAdd("cmdfind", "Find", "Find", "", 0, etbStyleTextEdit, "fonts");
    c.CommandAdd("cmdtable", "Table", "Table", "TABLE", 0, etbStyleDefault, "fonts");
    auto fonts = c.CommandItem(Variant("cmdfontname"));
    fonts->AddItem("Arial");
    fonts->AddItem("Times New Roman");
    // Index 1 is Times New Roman, the second item, as the index counts from zero.
    fonts->CmdIndex(1);
    c.CommandItem(Variant("cmdfind"))->CmdText("needle");
    // The other caption alignments, one bar each, on a row of their own.
    struct Align {
        const char* name;
        std::int32_t alignment;
        const char* caption;
        const char* picture;
    };
    // Only the first of the four bars asks for a new row, so the others follow it on the same one:
    // alignleft gets the caption and new row options, aligntop the caption option alone.
    bool first = true;
    for (const auto& a : {Align{"alignleft", etbCaptionAlignLeft, "Left", "LEFT"},
                          Align{"aligntop", etbCaptionAlignTop, "Top", "UP1LVL"},
                          Align{"alignbottom", etbCaptionAlignBottom, "Bottom", "DNLOAD"},
                          Align{"aligncentre", etbCaptionAlignCenter, "Centre", "CENTER"}}) {
        c.ToolbarAdd(a.name, a.caption, a.alignment, etbMenuStyleIcon,
                     etbMenuOptionShowCaption | (first ? etbMenuOptionNewRow : 0), etbLocationTop);
        c.CommandAdd(std::string("cmd") + a.name, a.caption, a.caption, a.picture, 0, etbStyleDefault, a.name);
        first = false;
    }
    // Caption only, a tabbed bar, a floating bar and a status bar.
    c.ToolbarAdd("words", "Words", etbCaptionAlignNone, etbMenuStyleTab, etbMenuOptionNewRow, etbLocationTop);
    c.CommandAdd("cmdclean", "Clean HTML", "Clean", "", 0, etbStyleDefault, "words");
    c.CommandAdd("cmdspell", "Spelling", "Spelling", "", 0, etbStyleDefault, "words");
    // This bar has no docking location; the floating option takes its place.
    c.ToolbarAdd("floating", "Floating", etbCaptionAlignNone, etbMenuStyleIcon, kOptionFloating, etbLocationNone);
    c.CommandAdd("cmdcut", "Cut", "Cut", "CUT", 0, etbStyleDefault, "floating");
    c.CommandAdd("cmdcopy", "Copy", "Copy", "COPY", 0, etbStyleDefault, "floating");
    c.CommandAdd("cmdpaste", "Paste", "Paste", "PASTE", 0, etbStyleDefault, "floating");
    c.ToolbarAdd("status", "Status", etbCaptionAlignNone, etbMenuStyleStatus, 0, etbLocationBottom);
    c.CommandAdd("stready", "Ready", "", "", 0, etbStyleDefault, "status");
    c.CommandAdd("stmode", "WYSIWYG", "", "", 0, etbStyleDefault, "status");

    ToolbarView view(*c.Engine());
    view.resize(760, 250);
    view.show();
    QTest::mouseMove(&view, QPoint(view.width() - 2, view.height() - 2));  // no button drawn hot
    // Layout and drawing are done through the event queue, so it is run before the picture is
    // taken.
    settle();
    QPixmap shot = view.grab();
    const std::string png = (dir / "toolbar.png").string();
    ASSERT_TRUE(shot.save(QString::fromStdString(png)));
    // The picture file's silver is masked out; a missing picture shows the default one.
    QPixmap link = ToolbarView::picture(picturePath, 0x00C0C0C0);
    EXPECT_EQ(link.toImage().pixelColor(0, 0).alpha(), 0);
    // The unknown name is already replaced in the engine's own tool data, before any view is asked
    // for a picture.
    EXPECT_EQ(c.Engine()->tool("cmdmissing").picture[0], "Default");
    struct Shown {
        const char* band;
        const char* tool;
    };
    // Separators and placeholders must have a widget too, not only tools that can be clicked. The
    // menu and status entries are looked up with $$ before the name they were added under. A
    // failure prints the bar and the tool, as the loop itself would not tell which one was
    // missing.
    for (const auto& w : {Shown{"menu", "$$menuFile"}, Shown{"standard", "cmdnew"}, Shown{"standard", "_SepBar_1"},
                          Shown{"standard", "_Space_1"}, Shown{"fonts", "cmdfontname"}, Shown{"fonts", "cmdfind"},
                          Shown{"alignleft", "cmdalignleft"}, Shown{"words", "cmdclean"},
                          Shown{"floating", "cmdcut"}, Shown{"status", "$$stready"}})
        EXPECT_NE(view.widgetOf(w.band, w.tool), nullptr) << w.band << " " << w.tool;
}
