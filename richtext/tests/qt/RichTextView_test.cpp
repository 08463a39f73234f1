// RichTextView_test.cpp - the rich-text control in a real Qt window, offscreen: real key events
// typed into the box, a cancelled key, selection and lines as the widget wraps them; a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtMessageLoop.h"
#include "platform/ui/qt/Snapshot.h"
#include "richtext/ScrivaRTFCtl.h"

using namespace platform::ui;
using namespace platform::ui::qt;
using scrivane::ScrivaRTFCtl;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "richtext_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// Types text as a keyboard does, one key event per character (also outside ASCII, which QTest's
// key clicks do not take).
void typeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        const int key = ch.unicode() < 128 ? QChar(ch).toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

struct SourceView {
    QtMessageLoop loop;
    Form form{loop};
    ControlHost host{form};
    ScrivaRTFCtl* control = nullptr;
    SourceView() {
        form.Caption("HTML source");
        form.Move(0, 0, 6000, 3600);
        scrivane::registerRichText(host);
        control = &static_cast<ScrivaRTFCtl&>(host.Add(scrivane::kRichTextProgId, "myrtfctl1"));
        control->Extender().Move(0, 0, 6000, 3600);
    }
    QPlainTextEdit* edit() { return qobject_cast<QPlainTextEdit*>(loop.ViewOf(form).widgetOf(*control->box())); }
};

}  // namespace

TEST(RichTextView, RealKeysReachTheBoxAndAHandlerCanCancelOne) {
    app();
    SourceView v;
    v.form.Show();
    ASSERT_NE(v.edit(), nullptr);
    v.control->Text("");
    int changes = 0;
    v.control->Change.connect([&] { ++changes; });
    v.control->KeyPress.connect([](std::int16_t& key) {
        if (key == '#') key = 0;
    });
    v.edit()->setFocus();
    typeInto(v.edit(), QString::fromUtf8("<p>Grüße#</p>"));
    QTest::keyClick(v.edit(), Qt::Key_Return);
    typeInto(v.edit(), QString::fromUtf8("€"));
    EXPECT_EQ(v.control->Text(), "<p>Grüße</p>\r\n€");
    EXPECT_EQ(changes, 14);
    EXPECT_EQ(v.edit()->toPlainText(), QString::fromUtf8("<p>Grüße</p>\n€"));

    // A selection made in the model shows in the widget, in the widget's own units.
    v.control->SelStart(3);
    v.control->SelLength(5);
    EXPECT_EQ(v.edit()->textCursor().selectedText(), QString::fromUtf8("Grüße"));
    v.control->SelStart(14);
    v.control->SelLength(1);
    EXPECT_EQ(v.edit()->textCursor().selectedText(), QString::fromUtf8("€"));

    // Locked: keys are refused, the text stays.
    v.control->Locked(true);
    typeInto(v.edit(), "zz");
    EXPECT_EQ(v.control->Text(), "<p>Grüße</p>\r\n€");
}

// A real click and double click in the box's text area reach the control as Click and DblClick,
// with the mouse events around them.
TEST(RichTextView, RealClicksReachTheControl) {
    app();
    SourceView v;
    v.form.Show();
    ASSERT_NE(v.edit(), nullptr);
    std::vector<std::string> events;
    v.control->Click.connect([&] { events.push_back("Click"); });
    v.control->DblClick.connect([&] { events.push_back("DblClick"); });
    v.control->MouseDown.connect([&](std::int16_t& b, std::int16_t&, float&, float&) {
        events.push_back("MouseDown " + std::to_string(b));
    });
    v.control->MouseUp.connect([&](std::int16_t& b, std::int16_t&, float&, float&) {
        events.push_back("MouseUp " + std::to_string(b));
    });
    QWidget* area = v.edit()->viewport();
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 1", "MouseUp 1", "Click"}));
    events.clear();
    QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_NE(std::find(events.begin(), events.end(), "DblClick"), events.end());
    events.clear();
    QTest::mouseClick(area, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown 2", "MouseUp 2"}));  // no Click
}

TEST(RichTextView, LinesCountAsTheWidgetWrapsThem) {
    app();
    SourceView v;
    v.form.Show();
    QCoreApplication::processEvents();
    const std::string longLine(2000, 'x');
    v.control->Text("short\r\n" + longLine + "\r\nlast");
    QCoreApplication::processEvents();
    EXPECT_EQ(v.control->GetLineFromChar(0), 0);
    EXPECT_EQ(v.control->GetLineFromChar(7), 1);
    const long end = v.control->GetLineFromChar(7 + 1999);
    EXPECT_GT(end, 2) << "a long line wraps over several lines";
    EXPECT_EQ(v.control->GetLineFromChar(7 + 2000 + 2), end + 1);  // "last"

    const std::string png = std::string(VORPIX_BINARY_DIR) + "/snapshots/richtext/source_view.png";
    v.control->Text("<html>\r\n<body>\r\n<p class=\"intro\">Gr\xc3\xbc\xc3\x9f" "e aus dem Quelltext</p>\r\n</body>\r\n</html>");
    auto shot = RenderFormToPng(v.loop, v.form, png);
    EXPECT_TRUE(shot.written) << png;
    EXPECT_FALSE(shot.blank);
}
