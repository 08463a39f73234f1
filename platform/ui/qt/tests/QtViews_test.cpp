// QtViews_test.cpp - the behaviour table through real Qt widgets and real input events; model
// and widget in step both ways; a modal Show in a window; a picture of the forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <QListWidget>
#include <QTreeWidget>

#include "platform/ui/GridLayout.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtMessageLoop.h"
#include "platform/ui/qt/Snapshot.h"
#include "platform/ui/tests/Behaviours.h"

using platform::ui::CheckBox;
using platform::ui::ComboBox;
using platform::ui::ComboStyle;
using platform::ui::CommandButton;
using platform::ui::Control;
using platform::ui::Form;
using platform::ui::FormBorder;
using platform::ui::Frame;
using platform::ui::GridLayout;
using platform::ui::ImageList;
using platform::ui::Label;
using platform::ui::ListBox;
using platform::ui::ListBoxStyle;
using platform::ui::ListView;
using platform::ui::MessageLoop;
using platform::ui::Modality;
using platform::ui::OptionButton;
using platform::ui::ProgressBar;
using platform::ui::RichTextBox;
using platform::ui::TabStrip;
using platform::ui::TextBox;
using platform::ui::qt::FormView;
using platform::ui::qt::QtMessageLoop;
using platform::ui::qt::RenderFormToPng;
using platform::ui::qt::SnapshotResult;
namespace behaviour = platform::ui::behaviour;
namespace check = platform::ui::check;
namespace color = platform::ui::color;
namespace qt = platform::ui::qt;

namespace {

// The application is made on the first call, through the initializer of a function-local static,
// and each later call gives the same one. Every test calls this before it touches a form, since Qt
// widgets can't be created without an application.
QApplication& app() {
    // QApplication takes argc by reference and keeps using it and argv, so these must live as long
    // as the application does; plain locals would be gone after the first call.
    static int argc = 1;
    static char name[] = "platform_ui_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        // The platform plugin is picked while the application is constructed, so this has to be
        // set before the next line. With offscreen the tests need no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// For example, "Gallery" becomes snapshots/platform_ui/Gallery.png under the build directory given
// by the macro.
std::string snapshotPath(const std::string& name) {
    return std::string(VORPIX_BINARY_DIR) + "/snapshots/platform_ui/" + name + ".png";
}

// Acts with real key and mouse events on the widgets.
struct WidgetDriver : behaviour::Driver {
    explicit WidgetDriver(FormView& v) : view(v) {}
    FormView& view;
    // A control without a widget is reported by its name. The check can't be an ASSERT, because
    // that returns without a value and this function has to return one.
    QWidget* w(Control& c) {
        QWidget* widget = view.widgetOf(c);
        EXPECT_NE(widget, nullptr) << c.Name();
        return widget;
    }
    // The keys are sent to the control's own widget, whichever widget has the focus.
    void type(Control& c, const std::string& text) override { QTest::keyClicks(w(c), QString::fromStdString(text)); }
    void click(Control& c) override {
        QWidget* widget = w(c);
        // Qt takes a click on a check box or option button only on its indicator and caption, so
        // the centre of a wide one with a short caption would miss. A widget 18 pixels high is hit
        // at (6, 9).
        const bool box = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
        // Check boxes and option buttons are hit on their indicator, buttons anywhere.
        QPoint at = box ? QPoint(6, widget->height() / 2) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    // The focus is taken as a user would take it, by a click; without a given point QTest hits the
    // widget's centre. Events are then run so that whatever the focus change queued has reached
    // the model before the next step.
    void focus(Control& c) override {
        QTest::mouseClick(w(c), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

// Shows a form without blocking and waits until its window is active, because focus checks such as
// hasFocus hold only in an active window. The view is a reference obtained from the loop, so the
// loop and the form must outlive this object.
struct Shown {
    explicit Shown(Form& form, QtMessageLoop& loop) : view(loop.ViewOf(form)) {
        form.Show();
        view.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.window()));
    }
    FormView& view;
};

}  // namespace

// Each behaviour gets a loop and a form of its own, so nothing carries over from one to the next.
// Its setup changes the model before the window is shown, its act goes through the driver's real
// events, and its check reads the model. The widgets are compared with the model last, so a
// behaviour that is right in the model but not on screen fails too.
TEST(QtViews, TheBehaviourTableThroughTheWidgets) {
    app();
    for (const auto& b : behaviour::behaviours()) {
        SCOPED_TRACE(b.name);
        QtMessageLoop loop;
        behaviour::SampleForm form(loop);
        b.setup(form);
        Shown shown(form, loop);
        WidgetDriver driver(shown.view);
        b.act(form, driver);
        b.check(form);
        // The widget shows what the model holds.
        auto* edit = qobject_cast<QLineEdit*>(shown.view.widgetOf(form.txtName));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), form.txtName.Text());
        EXPECT_EQ(static_cast<QRadioButton*>(shown.view.widgetOf(form.opt2))->isChecked(), form.opt2.Value());
        EXPECT_EQ(static_cast<QCheckBox*>(shown.view.widgetOf(form.chkFlag))->isChecked(),
                  form.chkFlag.Value() == check::Checked);
    }
}

// One form is used from top to bottom, so later steps build on earlier ones: the combo box's key
// press starts from the index set in code, and the refused close comes last with the form still
// shown.
TEST(QtViews, ModelChangesReachTheWidgetsAndAModalShowReturnsAfterHide) {
    app();
    QtMessageLoop loop;
    behaviour::SampleForm form(loop);
    Shown shown(form, loop);
    form.Caption("Site & Content Management");
    EXPECT_EQ(shown.view.window()->windowTitle(), "Site & Content Management");  // no accelerator in a title
    form.txtName.Text("set in code");
    form.txtName.PasswordChar("*");
    form.opt2.Value(true);
    form.cmbList.ListIndex(1);
    form.cmdGo.Visible(false);
    form.fraGroup.Enabled(false);
    auto* edit = static_cast<QLineEdit*>(shown.view.widgetOf(form.txtName));
    EXPECT_EQ(edit->text(), "set in code");
    // The password character changes only how the text is drawn: text() above still gives "set in
    // code".
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(static_cast<QRadioButton*>(shown.view.widgetOf(form.opt2))->isChecked());
    // Nothing sets opt1 here; it has to go off because opt2 was switched on.
    EXPECT_FALSE(static_cast<QRadioButton*>(shown.view.widgetOf(form.opt1))->isChecked());
    EXPECT_EQ(static_cast<QComboBox*>(shown.view.widgetOf(form.cmbList))->currentText(), "beta");
    EXPECT_FALSE(shown.view.widgetOf(form.cmdGo)->isVisible());
    // Only fraGroup was disabled, so this shows that the state of a frame reaches the button
    // inside it.
    EXPECT_FALSE(shown.view.widgetOf(form.cmdInFrame)->isEnabled());
    form.txtOther.SetFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.view.widgetOf(form.txtOther)->hasFocus());

    // Choosing in the drop-down list reaches the model as a click on the entry, once the box's
    // signal has returned.
    int clicks = 0;
    // Connected after ListIndex(1) above, so the counter sees only what the key press and later
    // steps cause.
    form.cmbList.OnClick.connect([&] { ++clicks; });
    QWidget* combo = shown.view.widgetOf(form.cmbList);
    combo->setFocus();
    // The box stands on entry 1, "beta", so Up picks entry 0. The pick waits in the event queue,
    // which is why the count is still 0 on the next line and 1 after events have run.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.cmbList.ListIndex(), 0);
    EXPECT_EQ(clicks, 1);
    // Opening the list tells the model first, so a handler can fill it before it shows.
    form.cmbList.OnDropDown.connect([&] { form.cmbList.AddItem("gamma"); });
    static_cast<QComboBox*>(combo)->showPopup();
    // The handler has to run inside showPopup, before the list is up: the two entries there before
    // plus "gamma" make 3.
    EXPECT_EQ(static_cast<QComboBox*>(combo)->count(), 3);
    static_cast<QComboBox*>(combo)->hidePopup();

    // A second form shown modally; a real click on its button hides it and Show returns.
    struct Modal : Form {
        using Form::Form;
        CommandButton& cmdOK = Add<CommandButton>("cmdOK");
    } dlg(loop);
    dlg.cmdOK.Caption("OK");
    dlg.cmdOK.OnClick.connect([&] { dlg.Hide(); });
    // Posted before the Show below, since a modal Show doesn't return until the dialog is hidden.
    // The posted function runs inside the dialog's own loop, checks the window while it is up and
    // then clicks the button that ends it.
    loop.Post([&] {
        QWidget* ok = loop.ViewOf(dlg).widgetOf(dlg.cmdOK);
        EXPECT_TRUE(loop.ViewOf(dlg).window()->isVisible());
        EXPECT_EQ(loop.ViewOf(dlg).window()->windowModality(), Qt::ApplicationModal);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dlg.Show(Modality::Modal);
    EXPECT_FALSE(loop.ViewOf(dlg).window()->isVisible());

    // Closing the window asks the form, which may refuse.
    form.OnQueryUnload.connect([](std::int16_t& cancel, std::int16_t) { cancel = 1; });
    // With cancel set to 1 the close has to be ignored: the form stays loaded and its window stays
    // on screen.
    shown.view.window()->close();
    EXPECT_TRUE(form.Loaded());
    EXPECT_TRUE(shown.view.window()->isVisible());
}

// A dialog belongs to the window it came up from only while it shows: Qt walks a window's owners
// to the top, and an owner kept from an earlier showing could close a ring of them (two dialogs
// that once opened each other), a walk that never ended.
TEST(QtViews, ADialogBelongsToItsOwnerOnlyWhileItShows) {
    app();
    QtMessageLoop loop;
    behaviour::SampleForm main(loop);
    Shown shown(main, loop);
    struct Modal : Form {
        using Form::Form;
        CommandButton& cmdOK = Add<CommandButton>("cmdOK");
    } first(loop), second(loop);
    // The owner is read from the native window, which exists only once a window has been created;
    // both dialogs have been shown by the time they are asked about.
    auto ownerOf = [&](Form& f) { return loop.ViewOf(f).window()->windowHandle()->transientParent(); };
    // `inner` comes up over `outer`, then both go; answers who owned `inner` while it showed.
    auto nest = [&](Modal& outer, Modal& inner) {
        QWindow* innerOwner = nullptr;
        loop.Post([&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(loop.ViewOf(outer).window()));
            // This has to be posted before inner.Show, which blocks; it then runs in the inner
            // dialog's loop, while that dialog is showing.
            loop.Post([&] {
                ASSERT_TRUE(QTest::qWaitForWindowActive(loop.ViewOf(inner).window()));
                innerOwner = ownerOf(inner);
                inner.Hide();
                outer.Hide();
            });
            inner.Show(Modality::Modal);
        });
        outer.Show(Modality::Modal);
        return innerOwner;
    };
    // Each round opens the pair in both orders, first over second and then second over first. If
    // an owner outlived its showing, the second order would close the ring. The second round
    // repeats this with windows that have already been shown and hidden.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Only the presence of an owner during the showing is asked for, not which window it was;
        // the next two lines want it gone again.
        EXPECT_NE(nest(second, first), nullptr);
        EXPECT_EQ(ownerOf(first), nullptr);
        EXPECT_EQ(ownerOf(second), nullptr);
        EXPECT_NE(nest(first, second), nullptr);
        EXPECT_EQ(ownerOf(first), nullptr);
        EXPECT_EQ(ownerOf(second), nullptr);
    }
}

// The standard editing keys of a line edit, each followed by typing: what the model ends with.
TEST(QtViews, TheStandardKeysOfALineEditReachTheModel) {
    // Every case starts from "/srv/vorpix" in a fresh form, presses its keys, types its text and
    // compares the result. Two Shift+Left from the end select "ix", so typing X leaves
    // "/srv/vorpX". Ctrl+Shift+Left stops at the slash and selects "vorpix", so typing "site"
    // gives "/srv/site".
    app();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* typed;
        const char* expected;
        // Set only for the Ctrl+Z case, where a single Ctrl+Z has to take back all three letters.
        bool undo = false;  // type "abc" at the end first
    };
    const std::vector<Case> cases = {
        {"Ctrl+A selects all", {{Qt::Key_A, Qt::ControlModifier}}, "new", "new"},
        {"Shift+Home selects to the start", {{Qt::Key_End}, {Qt::Key_Home, Qt::ShiftModifier}}, "new", "new"},
        {"Shift+End selects to the end", {{Qt::Key_Home}, {Qt::Key_End, Qt::ShiftModifier}}, "new", "new"},
        {"Shift+Left selects back", {{Qt::Key_End}, {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}},
         "X", "/srv/vorpX"},
        {"Ctrl+Shift+Left selects a word",
         {{Qt::Key_End}, {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier}}, "site", "/srv/site"},
        {"Ctrl+A then Backspace empties", {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Backspace}}, "", ""},
        {"Ctrl+Backspace deletes a word", {{Qt::Key_End}, {Qt::Key_Backspace, Qt::ControlModifier}}, "", "/srv/"},
        {"Ctrl+Z takes typing back", {{Qt::Key_Z, Qt::ControlModifier}}, "", "/srv/vorpix", true},
        {"Home then Delete", {{Qt::Key_Home}, {Qt::Key_Delete}}, "", "srv/vorpix"},
    };
    // Each in a text box and in an editable combo box's field (a find dialog's).
    for (const bool combo : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (combo ? " in a combo box" : " in a text box"));
            QtMessageLoop loop;
            behaviour::SampleForm form(loop);
            form.txtName.Text("/srv/vorpix");
            form.cmbList.Style(ComboStyle::DropdownCombo);
            form.cmbList.Text("/srv/vorpix");
            auto text = [&] { return combo ? form.cmbList.Text() : form.txtName.Text(); };
            Shown shown(form, loop);
            // The cast gives both branches the common type Control&; a ComboBox and a TextBox
            // alone would not agree in the conditional expression.
            QWidget* widget = shown.view.widgetOf(combo ? static_cast<Control&>(form.cmbList) : form.txtName);
            // An editable combo box keeps its text in an inner line edit, so the keys have to go
            // there and not to the box itself.
            auto* edit = combo ? qobject_cast<QComboBox*>(widget)->lineEdit() : qobject_cast<QLineEdit*>(widget);
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            QCoreApplication::processEvents();
            if (c.undo) {
                // Typed characters go through the model; the widget still keeps them for undo.
                QTest::keyClick(edit, Qt::Key_End);
                QTest::keyClicks(edit, "abc");
                EXPECT_EQ(text(), "/srv/vorpixabc");
            }
            for (const Key& k : c.keys) QTest::keyClick(edit, k.key, k.modifiers);
            // An empty string sends no keys, so cases without typed text are judged by their keys
            // alone.
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(text(), c.expected);
            // The model has been checked above; this makes sure the widget didn't drift from it,
            // for instance by keeping text that the model no longer has.
            EXPECT_EQ(edit->text().toStdString(), text());
        }
}

namespace {

// One of every kind a reviewer should see drawn.
struct Gallery : Form {
    explicit Gallery(MessageLoop& loop) : Form(loop) {
        Caption("Controls");
        BorderStyle(FormBorder::FixedDialog);
        // Places and sizes are in the forms' own unit, not in pixels; FormView::px converts them,
        // as the picture test does with the width.
        Move(0, 0, 7200, 4800);
        tbs.Move(120, 120, 6960, 360);
        tbs.Add(0, "one", "&General");
        tbs.Add(0, "two", "&Advanced");
        lbl.Caption("A word-wrapped label that runs over two lines of this gallery form.");
        lbl.WordWrap(true);
        lbl.Move(120, 600, 3000, 495);
        txt.Text("text box");
        txt.Move(120, 1200, 3000, 315);
        pwd.Text("secret");
        pwd.PasswordChar("*");
        pwd.Move(120, 1620, 3000, 315);
        cmb.Move(120, 2040, 3000, 315);
        cmb.Style(ComboStyle::DropdownList);
        cmb.AddItem("Microsoft SQL Server 7.0 or later");
        cmb.ListIndex(0);
        fra.Caption(" Options ");
        fra.BoldCaption(true);
        fra.Move(120, 2520, 3000, 1200);
        opt1.Caption("I agree");
        // Both option buttons are children of fra, so their places count from the frame's corner:
        // opt2 ends at 660 + 255 = 915, within the frame's height of 1200.
        opt1.Move(120, 300, 2700, 255);
        opt2.Caption("I do not agree");
        opt2.Move(120, 660, 2700, 255);
        opt2.Value(true);
        chk.Caption("&Show tooltips");
        chk.Value(check::Checked);
        chk.Move(120, 3840, 3000, 255);
        lst.Move(3360, 600, 3720, 1200);
        lst.Style(ListBoxStyle::Checkbox);
        for (const char* t : {"Standard", "Formatting", "Table"}) lst.AddItem(t);
        lst.Selected(1, true);
        lvw.Move(3360, 1920, 3720, 1320);
        lvw.AddColumn(0, "cmd", "Command", 2000);
        lvw.AddColumn(0, "tip", "Tooltip", 1600);
        // Add gives back the new row, whose SubItems fill the columns after the first, here
        // "Tooltip".
        lvw.Add(0, "cmdbold", "Bold").SubItems = {"Bold text"};
        lvw.Add(0, "cmditalic", "Italic").SubItems = {"Italic text"};
        // List view rows count from 1, so this is "Italic"; a list box's ListIndex counts from 0.
        // The picture test later clicks row 1 and can tell that the selection moved.
        lvw.SelectedItem(2);
        pb.Move(3360, 3360, 3720, 255);
        pb.Value(40);
        cmdOK.Caption("OK");
        cmdOK.Default(true);
        cmdOK.Move(4560, 3840, 1215, 375);
        cmdCancel.Caption("Cancel");
        cmdCancel.Move(5880, 3840, 1215, 375);
        lblHint.Caption(" (ex. c:\\inetpub\\Vorpix_demo_site )");
        lblHint.ForeColor(color::ApplicationWorkspace);
        lblHint.Move(120, 4200, 4200, 255);
    }
    // These initializers run before the constructor's body, in the order declared, so the body
    // finds every control in place. fra has to stay above opt1 and opt2, which are given its
    // address as their parent.
    TabStrip& tbs = Add<TabStrip>("tbs");
    Label& lbl = Add<Label>("lbl");
    TextBox& txt = Add<TextBox>("txt");
    TextBox& pwd = Add<TextBox>("pwd");
    ComboBox& cmb = Add<ComboBox>("cmb");
    Frame& fra = Add<Frame>("fra");
    OptionButton& opt1 = Add<OptionButton>("opt1", &fra);
    OptionButton& opt2 = Add<OptionButton>("opt2", &fra);
    CheckBox& chk = Add<CheckBox>("chk");
    ListBox& lst = Add<ListBox>("lst");
    ListView& lvw = Add<ListView>("lvw");
    ProgressBar& pb = Add<ProgressBar>("pb");
    CommandButton& cmdOK = Add<CommandButton>("cmdOK");
    CommandButton& cmdCancel = Add<CommandButton>("cmdCancel");
    Label& lblHint = Add<Label>("lblHint");
};

// A form laid out by GridLayout: labels and fields in rows.
struct Gridded : Form {
    explicit Gridded(MessageLoop& loop) : Form(loop) {
        Caption("Database setup");
        BorderStyle(FormBorder::FixedDialog);
        GridLayout grid;
        const char* captions[] = {"odbc name", "username", "password"};
        for (int i = 0; i < 3; ++i) {
            // The three labels share one name and differ by index, 0 to 2, and so do the text
            // boxes; Get below finds a box by the same pair.
            auto& label = AddAt<Label>("lblField", i);
            label.Caption(captions[i]);
            grid.Row(label, AddAt<TextBox>("txtField", i));
        }
        Get<TextBox>("txtField", 2).PasswordChar("*");
        Get<TextBox>("txtField", 2).Text("pw");
        note.Caption("A note across both columns, word-wrapped when it is longer than one line of the form.");
        note.WordWrap(true);
        grid.Row(note, 480);
        // Right and Bottom grow with the rows, so the form is sized only after the last one has
        // been added, with some room left at both edges.
        Move(0, 0, grid.Right() + 240, grid.Bottom() + 480);
    }
    Label& note = Add<Label>("note");
};

}  // namespace

// A long multi-line box: typing in the middle leaves the view where it was scrolled, and the
// desktop's paste key pastes once into the model.
TEST(QtViews, AMultiLineBoxKeepsItsScrollAndTakesThePasteKey) {
    app();
    QtMessageLoop loop;
    Form form(&loop);
    form.Move(0, 0, 6000, 4500);
    auto& box = form.Add<RichTextBox>("rtfLong");
    box.Move(120, 120, 5600, 3600);
    box.ScrollBars(2);
    std::string text;
    // 200 lines are far more than the box can show, so there is something to scroll; the ASSERT_GT
    // on the scroll position depends on it.
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
    box.Text(text);
    Shown shown(form, loop);
    auto* edit = qobject_cast<QPlainTextEdit*>(shown.view.widgetOf(box));
    ASSERT_NE(edit, nullptr);
    // The person scrolls to the middle and clicks into a line shown there.
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const int scrolled = edit->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(30, edit->viewport()->height() / 2));
    // The caret is read from the model after the click. A value above 0 shows that the click
    // reached the model, since the line in the middle is far from the start.
    const long caret = box.SelStart();
    ASSERT_GT(caret, 0);
    QTest::keyClicks(edit, "xy");
    EXPECT_EQ(box.SelStart(), caret + 2);
    EXPECT_EQ(box.Text().substr(static_cast<std::size_t>(caret), 2), "xy");
    EXPECT_EQ(edit->verticalScrollBar()->value(), scrolled);

    QGuiApplication::clipboard()->setText(QStringLiteral("PASTED"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text().find("PASTED"), static_cast<std::size_t>(caret + 2)) << box.Text().substr(0, 80);
    // The first and the last occurrence are at the same place, so the text was pasted once and not
    // by both the widget and the model.
    EXPECT_EQ(box.Text().find("PASTED"), box.Text().rfind("PASTED"));
    // Two typed characters and the six of "PASTED" put the caret 8 further on.
    EXPECT_EQ(box.SelStart(), caret + 8);
    EXPECT_EQ(edit->verticalScrollBar()->value(), scrolled);
}

// The real Tab key follows TabIndex, and the model hears where the focus went.
TEST(QtViews, TheTabKeyFollowsTabIndex) {
    app();
    QtMessageLoop loop;
    Form form(loop);
    form.Move(0, 0, 4800, 3000);
    auto& a = form.Add<TextBox>("txtA");
    auto& b = form.Add<TextBox>("txtB");
    auto& c = form.Add<TextBox>("txtC");
    a.Move(120, 120, 2000, 300), b.Move(120, 600, 2000, 300), c.Move(120, 1080, 2000, 300);
    // The order wanted, C, A, B, differs from the order in which the boxes were added, so
    // following the order of creation would fail.
    c.TabIndex(0), a.TabIndex(1), b.TabIndex(2);
    Shown shown(form, loop);
    c.SetFocus();
    QCoreApplication::processEvents();
    std::vector<std::string> names;
    // From txtC three Tabs go to txtA, then txtB, then round to txtC again. Each key is sent to
    // whichever widget has the focus at that moment, and events run before the model is asked.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        names.push_back(form.ActiveControl() ? form.ActiveControl()->Name() : "-");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"txtA", "txtB", "txtC"}));
    EXPECT_TRUE(shown.view.widgetOf(c)->hasFocus());
}

// A button's access key (Alt and its caption's underlined letter) clicks it while the key is
// handled, as the mouse does: the key typed next goes to what the click brought up, not to the
// control that had the focus meanwhile. For each kind of button, with the focus in a text box.
TEST(QtViews, AnAccessKeyClicksItsButtonBeforeTheNextKey) {
    app();
    QtMessageLoop loop;
    Form form(loop);
    form.Move(0, 0, 4800, 3000);
    auto& text = form.Add<TextBox>("txtText");
    text.Move(120, 120, 2000, 300);
    auto& push = form.Add<CommandButton>("cmdOptions");
    push.Caption("&Options");
    auto& box = form.Add<CheckBox>("chkBox");
    box.Caption("&Box");
    auto& option = form.Add<OptionButton>("optRound");
    option.Caption("&Round");
    push.Move(120, 600, 1500, 375), box.Move(120, 1080, 1500, 300), option.Move(120, 1500, 1500, 300);
    std::vector<std::string> clicked;
    push.OnClick.connect([&] { clicked.push_back("cmdOptions"); });
    box.OnClick.connect([&] { clicked.push_back("chkBox"); });
    option.OnClick.connect([&] { clicked.push_back("optRound"); });
    Shown shown(form, loop);
    const struct {
        Qt::Key key;
        const char* clicked;
    } cases[] = {{Qt::Key_O, "cmdOptions"}, {Qt::Key_B, "chkBox"}, {Qt::Key_R, "optRound"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        clicked.clear();
        // Every round starts in the text box again, as the previous click may have moved the
        // focus.
        text.SetFocus();
        QCoreApplication::processEvents();
        // The key goes to the window and not to a widget, as the system delivers it, so Qt can
        // match Alt and the letter with a caption's access key.
        QTest::keyClick(shown.view.window()->windowHandle(), c.key, Qt::AltModifier);
        // Checked before any events are run: the click has to happen while the key is being
        // handled. The second check, after events, catches a click that was also queued.
        EXPECT_EQ(clicked, std::vector<std::string>{c.clicked});
        QCoreApplication::processEvents();
        EXPECT_EQ(clicked, std::vector<std::string>{c.clicked}) << "clicked again later";
    }
    // One click turns the box on; a second would have turned it off again. The empty text box
    // below shows that no letter was typed into it.
    EXPECT_EQ(box.Value(), check::Checked);
    EXPECT_EQ(text.Text(), "");
}

// Tabbing into a list without a chosen entry chooses none (Qt makes its first entry current);
// a click on an entry chooses it, once the list's signal has returned.
TEST(QtViews, AListReachedByTabChoosesNothingAClickChooses) {
    app();
    QtMessageLoop loop;
    Form form(loop);
    form.Move(0, 0, 4800, 3000);
    auto& txt = form.Add<TextBox>("txt");
    auto& lst = form.Add<ListBox>("lst");
    txt.Move(120, 120, 2000, 300);
    lst.Move(120, 600, 2000, 1200);
    for (const char* t : {"one", "two", "three"}) lst.AddItem(t);
    int clicks = 0;
    lst.OnClick.connect([&] { ++clicks; });
    Shown shown(form, loop);
    txt.SetFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(shown.view.widgetOf(lst));
    ASSERT_NE(list, nullptr);
    // The checks that follow mean something only if the Tab really put the focus in the list, so
    // the test stops here otherwise.
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(lst.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    // Item rectangles are in the viewport's coordinates, so the click goes to the viewport. The
    // pick is queued: still 0 clicks on the next line, then index 2, "three", once events have
    // run.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(lst.ListIndex(), 2);
    EXPECT_EQ(clicks, 1);
}

namespace {

// A mouse event as the window gives it to the widget that holds the button (the one pressed on).
void sendMouse(QWidget* to, QEvent::Type type, QWidget* over, QPoint at, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The point is given in the coordinates of the widget under the pointer, taken to the screen
    // and then into those of the widget that holds the button. In a drag to another list the
    // position therefore lies outside the receiver.
    const QPoint global = over->mapToGlobal(at);
    QMouseEvent e(type, QPointF(to->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held, mods);
    QApplication::sendEvent(to, &e);
    // Events run after each mouse event, so queued work is finished before the next one, or before
    // a check.
    QCoreApplication::processEvents();
}

}  // namespace

TEST(QtViews, SeveralEntriesDraggedFromOneListViewAndDroppedOnAnother) {
    app();
    QtMessageLoop loop;
    Form form(loop);
    form.Move(0, 0, 6000, 3600);
    auto& from = form.Add<ListView>("lvwFrom");
    auto& to = form.Add<ListView>("lvwTo");
    from.Move(120, 120, 2400, 2400), to.Move(3000, 120, 2400, 2400);
    from.MultiSelect(true);
    // Only the target is set to take drops; the source keeps its default, on which the last drag
    // of this test relies.
    to.OLEDropMode(1);
    // With 0 as its first argument Add puts the row at the end: Bold, Italic and Underline become
    // rows 1, 2 and 3, as the logged names and SelectedIndexes show.
    for (const char* t : {"Bold", "Italic", "Underline"}) from.Add(0, t, t);
    for (const char* t : {"Cut", "Copy", "Paste"}) to.Add(0, t, t);
    std::vector<std::string> log;
    // Only a press without modifier keys starts a drag, so the Ctrl+click that adds Underline to
    // the selection doesn't.
    from.OnMouseDown.connect([&](std::int16_t, std::int16_t shift, float, float) {
        if (shift == 0) from.OLEDrag();
    });
    from.OnOLEStartDrag.connect([&] { log.push_back("start"); });
    to.OnOLEDragOver.connect([&](ListView& source, float, float y) {
        // A row is logged only when it differs from the last entry, so several moves over one row
        // count once. log.back() needs an entry to be there, which "start" provides.
        if (log.back() != "over " + std::to_string(to.HitTest(100, y)))
            log.push_back("over " + std::to_string(to.HitTest(100, y)) + (&source == &from ? "" : " from?"));
    });
    to.OnOLEDragDrop.connect([&](ListView& source, float, float y) {
        std::string names;
        for (int i : source.SelectedIndexes()) names += " " + source.Item(i).Text;
        log.push_back("drop on " + std::to_string(to.HitTest(100, y)) + ":" + names);
    });
    from.OnOLECompleteDrag.connect([&] { log.push_back("complete"); });
    Shown shown(form, loop);
    auto* source = static_cast<QTreeWidget*>(shown.view.widgetOf(from));
    auto* target = static_cast<QTreeWidget*>(shown.view.widgetOf(to));
    // Rows count from 0 in the tree widget and from 1 in the model, so row(target, 1) is what
    // HitTest calls 2.
    auto row = [](QTreeWidget* tree, int i) { return tree->visualItemRect(tree->topLevelItem(i)).center(); };

    // The user selects Bold and Underline, presses on Underline and drags both over Copy.
    QTest::mouseClick(source->viewport(), Qt::LeftButton, Qt::NoModifier, row(source, 0));
    QTest::mouseClick(source->viewport(), Qt::LeftButton, Qt::ControlModifier, row(source, 2));
    // The plain click on Bold has already logged entries of its own, which must not be counted
    // with the drag.
    log.clear();
    QWidget* held = source->viewport();
    // Underline is already selected, and pressing on it must leave Bold selected too; otherwise
    // only one name would be dropped.
    sendMouse(held, QEvent::MouseButtonPress, held, row(source, 2), Qt::LeftButton);
    sendMouse(held, QEvent::MouseMove, held, row(source, 2) + QPoint(30, 0), Qt::LeftButton);
    sendMouse(held, QEvent::MouseMove, target->viewport(), row(target, 0), Qt::LeftButton);
    sendMouse(held, QEvent::MouseMove, target->viewport(), row(target, 1), Qt::LeftButton);
    sendMouse(held, QEvent::MouseButtonRelease, target->viewport(), row(target, 1), Qt::NoButton);
    // The pointer passes Cut, row 1, and is released over Copy, row 2. Both names are dropped in
    // row order, and "complete" comes after the drop.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "over 1", "over 2", "drop on 2: Bold Underline", "complete"}));
    EXPECT_EQ(from.SelectedIndexes(), (std::vector<int>{1, 3}));
    EXPECT_FALSE(from.Dragging());

    // A press and release on a selected entry without moving is a click: it alone is selected.
    log.clear();
    sendMouse(held, QEvent::MouseButtonPress, held, row(source, 0), Qt::LeftButton);
    sendMouse(held, QEvent::MouseButtonRelease, held, row(source, 0), Qt::NoButton);
    // Even without a move the press starts a drag and the release ends it, with no "over" and no
    // "drop" in between.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
    EXPECT_EQ(from.SelectedIndexes(), (std::vector<int>{1}));

    // Dropped back on the list it came from, which takes no drops: nothing is dropped.
    log.clear();
    sendMouse(held, QEvent::MouseButtonPress, held, row(source, 0), Qt::LeftButton);
    sendMouse(held, QEvent::MouseMove, held, row(source, 2), Qt::LeftButton);
    sendMouse(held, QEvent::MouseButtonRelease, held, row(source, 2), Qt::NoButton);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
}

TEST(QtViews, FormsRenderOffscreenIntoPngFiles) {
    app();
    QtMessageLoop loop;
    behaviour::SampleForm sample(loop);
    Gallery gallery(loop);
    Gridded gridded(loop);
    struct Case {
        Form* form;
        const char* name;
    } cases[] = {{&sample, "SampleForm"}, {&gallery, "Gallery"}, {&gridded, "Gridded"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotResult r = RenderFormToPng(loop, *c.form, snapshotPath(c.name));
        EXPECT_TRUE(r.written);
        EXPECT_FALSE(r.blank);
        EXPECT_EQ(r.width, FormView::px(c.form->Width()));
        // More than 8 different colours make sure that controls were really drawn, beyond the
        // check that the picture isn't blank.
        EXPECT_GT(r.colours, 8);
    }
    // The list view's clicks follow the model's rows.
    auto* tree = static_cast<QTreeWidget*>(loop.ViewOf(gallery).widgetOf(gallery.lvw));
    QRect first = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    // Row 2 was selected when the gallery was built, so 1 can only come from this click.
    EXPECT_EQ(gallery.lvw.SelectedItem(), 1);
    // The viewport's y starts below the column headers, while HitTest counts from the top of the
    // control, so the height of one row is added for the header.
    EXPECT_EQ(gallery.lvw.HitTest(100, FormView::twips(first.center().y()) + static_cast<float>(gallery.lvw.ItemHeight())), 1);
}
