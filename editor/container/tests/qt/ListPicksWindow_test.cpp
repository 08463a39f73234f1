// ListPicksWindow_test.cpp - every list, combo box and list view of the editor's forms, and every
// list of its bars, picked from by real clicks and keys while its handler opens a dialog and the
// list (or the whole bar) is rebuilt behind that dialog: the handler runs once the widget's own
// signal has returned, with the entry the user picked, and nothing is destroyed under Qt's feet.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/commands/frmBookmark.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/commands/frmTable.h"
#include "editor/commands/frmViewAsProperties.h"
#include "editor/container/tests/ReadmeXml.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagInsert.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/foundation/frmConfigToolbar.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "platform/dom/dialogs/ElementDialog.h"
#include "platform/dom/dialogs/FontDialog.h"
#include "platform/dom/dialogs/ImageDialog.h"
#include "platform/dom/dialogs/LinkDialog.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/ToolbarView.h"
#include "toolbar/eToolbarCtl.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::BringToFront;
using scrivane::container::testing::PickByMouse;
using scrivane::container::testing::WaitKeysIn;
using scrivane::container::testing::WhereTheKeysGo;
using scrivane::container::testing::ReadmeFiles;
namespace ui = platform::ui;

namespace {

// The dialog a handler opens: it waits for the user's Cancel (Escape).
class AskingDialog : public ui::Form {
public:
    explicit AskingDialog(ui::MessageLoop& loop) : Form(loop) {
        Caption("Asked");
        BorderStyle(ui::FormBorder::FixedDialog);
        Move(0, 0, 3000, 1200);
        cmdCancel.Caption("Cancel");
        cmdCancel.Cancel(true);
        cmdCancel.Move(900, 360, 1200, 375);
        cmdCancel.OnClick.connect([this] { Hide(); });
    }
    ui::CommandButton& cmdCancel = Add<ui::CommandButton>("cmdCancel");
};

// While it lives, every modal dialog that comes up is answered as a person would: `during` runs
// while it stands in front (the bars or the list rebuilt behind it), then Escape is pressed in it.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void()> during) : during_(std::move(during)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                last_ = nullptr;
                return;
            }
            if (modal != last_) {
                last_ = modal;
                ticks_ = 0;
                ++answered;
                if (during_) during_();
                return;
            }
            // Escape once the desktop shows the dialog in front, and again on each later tick while
            // it stays up: a key that a busy window manager let go by left the dialog's loop
            // running for good. A manager that never activates it still gets the key after a while.
            if (QApplication::activeWindow() != modal->window() && ++ticks_ < 40) return;
            QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(target, Qt::Key_Escape);
        });
        timer_.start(50);
    }
    int answered = 0;

private:
    std::function<void()> during_;
    QTimer timer_;
    QPointer<QWidget> last_;
    int ticks_ = 0;
};

// What the handler saw when it ran.
struct Heard {
    int times = 0;
    bool signalReturned = false;  // the widget's signal had been delivered whole before it ran
    std::string entry;            // the entry the model then held as picked
};

// Every container up to the form shown and enabled, so the user can reach the control.
void Reach(ui::Control& c) {
    for (ui::Control* at = &c; at; at = at->Container()) {
        at->Visible(true);
        at->Enabled(true);
    }
}

struct FormCase {
    const char* name;
    std::function<std::unique_ptr<ui::Form>(ui::qt::QtMessageLoop&, ui::Prompt&)> make;
};

template <typename F>
FormCase byPointer(const char* name) {
    return {name, [](ui::qt::QtMessageLoop& loop, ui::Prompt&) { return std::unique_ptr<ui::Form>(new F(&loop)); }};
}
template <typename F>
FormCase byReference(const char* name) {
    return {name, [](ui::qt::QtMessageLoop& loop, ui::Prompt&) { return std::unique_ptr<ui::Form>(new F(loop)); }};
}

const std::vector<std::string> kEntries{"alpha", "bravo", "charlie"};
const std::vector<std::string> kRefilled{"delta", "echo", "foxtrot", "golf", "hotel"};

// A list box or combo box of a shown form: filled, its handler one that opens a dialog, picked
// from by the mouse (the third entry) or the keys (Down from the first); the list is refilled
// with five entries behind the dialog.
void PickFromList(ui::qt::QtMessageLoop& loop, ui::Form& form, ui::ListControl& list, bool byMouse) {
    SCOPED_TRACE(list.Name() + (byMouse ? " by the mouse" : " by the keys"));
    auto* asBox = dynamic_cast<ui::ComboBox*>(&list);
    Reach(list);
    list.OnClick.clear();
    list.OnDblClick.clear();
    if (asBox) {
        asBox->OnChange.clear();
        asBox->OnDropDown.clear();
    }
    list.Clear();
    for (const auto& e : kEntries) list.AddItem(e);
    list.ListIndex(0);
    QApplication::processEvents();
    QWidget* widget = loop.ViewOf(form).widgetOf(list);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());

    Heard heard;
    bool returned = false;
    auto* listWidget = qobject_cast<QListWidget*>(widget);
    auto* combo = qobject_cast<QComboBox*>(widget);
    ASSERT_TRUE(listWidget || combo);
    // Connected after the view's own: it runs when the view's slot has returned, and the combo
    // box's textActivated comes after the activated the view takes.
    QMetaObject::Connection done =
        listWidget ? QObject::connect(listWidget, &QListWidget::itemSelectionChanged, [&] { returned = true; })
                   : QObject::connect(combo, &QComboBox::textActivated, [&] { returned = true; });
    AskingDialog asked(loop);
    list.OnClick.connect([&] {
        ++heard.times;
        heard.signalReturned = returned;
        heard.entry = list.ListIndex() >= 0 ? list.List(list.ListIndex()) : std::string();
        asked.Show(ui::Modality::Modal);
    });
    {
        DialogAnswerer answerer([&] {
            list.Clear();
            for (const auto& e : kRefilled) list.AddItem(e);
        });
        if (byMouse) {
            if (listWidget) {
                const QPoint at = listWidget->visualItemRect(listWidget->item(2)).center();
                QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, at);
            } else {
                EXPECT_TRUE(PickByMouse(*combo, "charlie")) << "the list went before it was picked";
            }
        } else {
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Down);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.times > 0 && !asked.Visible(); }, 30000));
        // The next pick is the user's in the form again.
        EXPECT_TRUE(WaitKeysIn(loop.ViewOf(form).window())) << "the keys did not come back to the form: " << WhereTheKeysGo();
        EXPECT_EQ(answerer.answered, 1);
    }
    QObject::disconnect(done);
    list.OnClick.clear();
    EXPECT_EQ(heard.times, 1);
    EXPECT_TRUE(heard.signalReturned);
    EXPECT_EQ(heard.entry, byMouse ? "charlie" : "bravo");
    // The widget shows the list as the handler left it.
    const int shown = listWidget ? listWidget->count() : combo->count();
    EXPECT_EQ(shown, static_cast<int>(kRefilled.size()));
}

// A list view's item clicked: its handler opens a dialog and the list is refilled behind it.
void PickFromListView(ui::qt::QtMessageLoop& loop, ui::Form& form, ui::ListView& list) {
    SCOPED_TRACE(list.Name() + " by the mouse");
    Reach(list);
    list.OnItemClick.clear();
    list.OnClick.clear();
    list.OnDblClick.clear();
    list.Clear();
    for (std::size_t i = 0; i < kEntries.size(); ++i) list.Add(static_cast<int>(i) + 1, "", kEntries[i]);
    QApplication::processEvents();
    auto* tree = qobject_cast<QTreeWidget*>(loop.ViewOf(form).widgetOf(list));
    ASSERT_NE(tree, nullptr);
    Heard heard;
    AskingDialog asked(loop);
    list.OnItemClick.connect([&](int index) {
        ++heard.times;
        heard.entry = list.Item(index).Text;
        asked.Show(ui::Modality::Modal);
    });
    {
        DialogAnswerer answerer([&] {
            list.Clear();
            for (std::size_t i = 0; i < kRefilled.size(); ++i) list.Add(static_cast<int>(i) + 1, "", kRefilled[i]);
        });
        const QPoint at = tree->visualItemRect(tree->topLevelItem(2)).center() + QPoint(20, 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.times > 0 && !asked.Visible(); }, 30000));
        // The next pick is the user's in the form again.
        EXPECT_TRUE(WaitKeysIn(loop.ViewOf(form).window())) << "the keys did not come back to the form: " << WhereTheKeysGo();
        EXPECT_EQ(answerer.answered, 1);
    }
    list.OnItemClick.clear();
    EXPECT_EQ(heard.times, 1);
    EXPECT_EQ(heard.entry, "charlie");
    EXPECT_EQ(tree->topLevelItemCount(), static_cast<int>(kRefilled.size()));
}

}  // namespace

TEST(ListPicksWindow, EveryListOfTheEditorsFormsWithAHandlerThatOpensADialog) {
    ui::qt::QtMessageLoop& loop = scrivane::container::testing::Runtime().Loop();
    ui::ScriptedPrompt prompt;
    const FormCase forms[] = {
        byPointer<frmBookmark>("frmBookmark"),
        byPointer<frmFindReplace>("frmFindReplace"),
        byPointer<frmHyperlink>("frmHyperlink"),
        byReference<frmSpellCheck>("frmSpellCheck"),
        byPointer<frmTable>("frmTable"),
        byPointer<frmViewAsProperties>("frmViewAsProperties"),
        byPointer<frmCustomTagAttributes>("frmCustomTagAttributes"),
        byPointer<frmCustomTagInsert>("frmCustomTagInsert"),
        byPointer<frmCustomTagProperties>("frmCustomTagProperties"),
        {"frmConfigToolbar",
         [](ui::qt::QtMessageLoop& l, ui::Prompt& p) { return std::unique_ptr<ui::Form>(new frmConfigToolbar(l, p)); }},
        byReference<UploadFileDlg>("UploadFileDlg"),
        byReference<frmInternalSelectMediaFile>("frmInternalSelectMediaFile"),
        byReference<platform::dom::dialogs::ElementDialog>("ElementDialog"),
        byReference<platform::dom::dialogs::FontDialog>("FontDialog"),
        byReference<platform::dom::dialogs::ImageDialog>("ImageDialog"),
        byReference<platform::dom::dialogs::LinkDialog>("LinkDialog"),
    };
    for (const FormCase& c : forms) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ui::Form> form = c.make(loop, prompt);
        form->Show();
        QWidget* window = loop.ViewOf(*form).window();
        ASSERT_TRUE(BringToFront(window)) << "the form did not come to the front: " << WhereTheKeysGo();
        int lists = 0;
        // The form's own controls, copied: none is added or removed meanwhile, but the view may
        // ask the form for them.
        std::vector<ui::Control*> controls;
        for (const auto& control : form->Controls()) controls.push_back(control.get());
        for (ui::Control* control : controls) {
            if (auto* list = dynamic_cast<ui::ListControl*>(control)) {
                ++lists;
                for (bool byMouse : {true, false}) PickFromList(loop, *form, *list, byMouse);
            } else if (auto* view = dynamic_cast<ui::ListView*>(control)) {
                ++lists;
                PickFromListView(loop, *form, *view);
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_GT(lists, 0) << c.name << " has no list";
        form->Unload();
    }
}

// Every list of the bars, in the program's own page and in the README's XML document: picked by
// the mouse and by the keys, its command heard by a handler that opens a dialog, and the bars
// rebuilt behind every dialog the pick opens (the list's own box with them).
TEST(ListPicksWindow, EveryListOfTheBarsWithAHandlerThatOpensADialog) {
    // The README's files lie where the window keeps its document, which goes with each window.
    const fs::path folder = fs::temp_directory_path() / ("scrivane-standard-" + std::to_string(::getpid()));
    auto readme = [&folder] {
        fs::create_directories(folder);
        return ReadmeFiles(folder);
    };
    struct WindowCase {
        const char* what;
        OpenWindow::File file;
        bool readmeConfig;  // the README's configuration; else the program's own
        std::function<void(OpenWindow&)> place;  // where the user puts the caret first
        std::set<std::string> lists;
    } windows[] = {
        {"the program's own page",
         {"page.html", "<html><head><title>Page</title><style>.note { color: teal } .quote { color: navy }</style></head>"
                       "<body><p>Some words to format.</p></body></html>"},
         false,
         [](OpenWindow& w) { w.selectWord(w.wordAt("words")); },
         {"cmdheaderlevel", "cmdselstyle", "cmdfontname", "cmdfontsize", "cmdfontcolorvalue", "cmdbackcolorvalue"}},
        {"the README's article",
         {"article.xml", readme().article},
         true,
         [](OpenWindow& w) {
             const QPoint at = w.cornerOf("table[ctagnomen=article] > tbody > tr:nth-child(2) > td");
             ASSERT_FALSE(at.isNull());
             QTest::mouseClick(w.input(), Qt::LeftButton, {}, at);
         },
         {"cmdelements"}},
    };
    for (WindowCase& wc : windows) {
        SCOPED_TRACE(wc.what);
        OpenWindow w(wc.file, wc.readmeConfig ? readme().config.string() : std::string());
        w.settle();
        ui::BarEngine& engine = *w.form->Editor().ToolbarControl()->Engine();
        std::set<std::string> picked;
        for (auto& band : engine.bands()) {
            for (auto& tool : band->tools) {
                if (tool->kind != ui::ToolKind::ListBox || !wc.lists.count(tool->name)) continue;
                for (bool byMouse : {true, false}) {
                    SCOPED_TRACE(tool->name + (byMouse ? " by the mouse" : " by the keys"));
                    wc.place(w);
                    w.settle();
                    QComboBox* box = nullptr;
                    ASSERT_TRUE(w.until([&] {
                        box = w.listOf(band->name, tool->name);
                        // The Elements list of the article with its title offers paragraphs only.
                        return box && box->isVisible() && box->isEnabled() &&
                               (tool->name == "cmdelements" ? box->count() == 1 && box->findText("para") == 0 : box->count() >= 2);
                    })) << (box ? box->count() : -1) << (box && box->isEnabled() ? " enabled" : " greyed") << ": "
                               << (box && box->count() ? box->itemText(0).toStdString() : std::string());
                    const int current = box->currentIndex();
                    const int from = std::max(current, 0);
                    // A list of one entry has no other for the keys to move to; the mouse picks it again.
                    if (box->count() == 1 && !byMouse) continue;
                    // The mouse picks another entry than the shown one; the keys move to the next (or,
                    // from the last, the one before); where none is shown, the first.
                    const int choice = current < 0 || box->count() == 1 ? 0
                                       : byMouse ? (from == 1 ? 0 : 1)
                                                 : (from + 1 < box->count() ? from + 1 : from - 1);
                    const std::string entry = box->itemText(choice).toStdString();
                    bool returned = false;
                    QObject::connect(box, &QComboBox::textActivated, [&] { returned = true; });
                    QPointer<QComboBox> shownBox(box);
                    Heard heard;
                    AskingDialog asked(w.rt.Loop());
                    auto token = w.form->Editor().ToolbarControl()->ToolbarCommand.connect(
                        [&](std::string&, std::string&, std::int32_t&) {
                            if (heard.times++) return;
                            heard.signalReturned = returned;
                            heard.entry = tool->text;
                            asked.Show(ui::Modality::Modal);
                        });
                    {
                        DialogAnswerer answerer([&] { w.bars->rebuild(); });
                        if (byMouse) {
                            // Bars rebuilt while the list opened took the box with them: the user
                            // finds the list anew and picks again.
                            bool clicked = PickByMouse(*box, QString::fromStdString(entry));
                            for (int again = 0; again < 3 && !clicked; ++again) {
                                ASSERT_TRUE(w.until([&] { return (box = w.listOf(band->name, tool->name)) && box->isVisible(); }))
                                    << "the list did not come back with the bars";
                                QObject::connect(box, &QComboBox::textActivated, [&] { returned = true; });
                                shownBox = box;
                                clicked = PickByMouse(*box, QString::fromStdString(entry));
                            }
                            ASSERT_TRUE(clicked) << "the list went with the bars each time before it was picked";
                        } else {
                            box->setFocus();
                            QTest::keyClick(box, current < 0 || choice > from ? Qt::Key_Down : Qt::Key_Up);
                        }
                        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.times > 0 && !asked.Visible(); }, 30000));
                        w.keysBack();
                        EXPECT_GE(answerer.answered, 1);
                    }
                    w.form->Editor().ToolbarControl()->ToolbarCommand.disconnect(token);
                    EXPECT_EQ(heard.times, 1);
                    EXPECT_TRUE(heard.signalReturned);
                    EXPECT_EQ(heard.entry, entry);
                    // The box the pick came from went with the rebuilt bars.
                    EXPECT_TRUE(shownBox.isNull());
                    w.settle();
                    if (::testing::Test::HasFatalFailure()) return;
                }
                picked.insert(tool->name);
            }
        }
        EXPECT_EQ(picked, wc.lists);
    }
}
