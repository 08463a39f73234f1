// XmlWindow_test.cpp - the README's XML editing followed in the window: its configuration and
// article, an element chosen from the "Elements" list by real clicks, attributes typed into the
// page's fields, the document saved and validated against its schema.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/container/tests/ReadmeXml.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/customtags/CCustomTagFeature.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/foundation/FeatureCollection.h"
#include "platform/xml/Document.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::SnapshotPath;
using scrivane::container::testing::Read;
using scrivane::container::testing::ReadmeFiles;
using scrivane::container::testing::WaitKeysIn;
using scrivane::container::testing::WhenShown;
using scrivane::container::testing::WhereTheKeysGo;

namespace {


}  // namespace

// The README's steps: inside the article's box, "para" chosen from the "Elements" list by real
// clicks; in the attributes dialog that opens the required kind is typed and OK pressed; the
// paragraph stands in the page with the caret in it, so that its text is typed at once; the saved
// file holds it and follows the schema.
TEST(XmlWindow, TheReadmesArticleAParagraphChosenFromTheElementsList) {
    // The files lie where the window keeps its document.
    const fs::path folder = fs::temp_directory_path() / ("scrivane-standard-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ReadmeFiles files(folder);
    OpenWindow w(OpenWindow::File{"article.xml", files.article}, files.config.string());
    w.settle();
    auto feature = std::dynamic_pointer_cast<CCustomTagFeature>(w.form->Editor().Features()->Item("customtag"));
    ASSERT_TRUE(feature);

    // Inside the article's box, after its title.
    const QPoint inArticle = w.cornerOf("table[ctagnomen=article] > tbody > tr:nth-child(2) > td");
    ASSERT_FALSE(inArticle.isNull());
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, inArticle);
    w.settle();
    QComboBox* elements = nullptr;
    ASSERT_TRUE(w.until([&] {
        elements = w.listOf("xmlbar", "cmdelements");
        return elements && elements->findText("para") >= 0;
    }, 10000));
    // The article holds its one title: no second one is offered.
    EXPECT_LT(elements->findText("title"), 0);

    // The dialog the choice opens: the required kind, typed; OK.
    bool asked = false;
    std::string title;
    const auto attributesShown = WhenShown<frmCustomTagAttributes>(w.rt.Loop(), [&] { return &feature->AttributesDialog(); }, [&](frmCustomTagAttributes& d) {
        asked = true;
        title = d.Caption();
        auto& view = w.rt.Loop().ViewOf(d);
        QWidget* value = view.widgetOf(d.editAttributeValueText);
        // A person reads the dialog once the desktop shows it in front, clicks into the field
        // and types there at a person's pace.
        if (!WaitKeysIn(value->window())) ADD_FAILURE() << "the dialog did not come to the front: " << WhereTheKeysGo();
        QTest::mouseClick(value, Qt::LeftButton);
        if (!WaitKeysIn(value->window(), value)) ADD_FAILURE() << "the field did not take the keys: " << WhereTheKeysGo();
        for (QChar c : QString("intro")) {
            QTest::keyClick(value, c.toLatin1());
            QTest::qWait(80);  // a person's pace between keys, which is what this typing is about
        }
        EXPECT_TRUE(w.until([&] { return d.editAttributeValueText.Text() == "intro"; })) << d.editAttributeValueText.Text();
        QTest::mouseClick(view.widgetOf(d.OKButton), Qt::LeftButton);
    });
    w.pickByMouse(*elements, "para");
    ASSERT_TRUE(w.until([&] { return asked && !feature->AttributesDialog().Visible(); }, 20000));
    w.settle();
    EXPECT_EQ(title, "Custom Tag Attributes : para");
    const std::string shown = w.dom().body()->innerHTML();
    EXPECT_NE(shown.find("ctagnomen=\"para\""), std::string::npos) << shown;
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-xml-readme-para")));
    // The paragraph's text, typed at once: the caret is in the new paragraph, the keys in the page.
    ASSERT_TRUE(w.until([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && w.view->isAncestorOf(focus);
    }, 20000));
    QTest::keyClicks(QApplication::focusWidget(), "Warm days");
    w.settle();

    // The title's id and the article's language typed into their fields in the page, and the
    // paragraph's alignment chosen in its list with the keys.
    auto intoField = [&](const std::string& selector) {
        const QPoint at = w.elementAt(selector);
        ASSERT_FALSE(at.isNull()) << selector;
        QTest::mouseClick(w.input(), Qt::LeftButton, {}, at);
        w.settle();
    };
    intoField("input[ctagattr=id]");
    QTest::keyClicks(w.input(), "spring");
    w.settle();
    intoField("input[ctagattr=lang]");
    QTest::keyClicks(w.input(), "en");
    w.settle();
    intoField("select[ctagattr=align]");
    QTest::keyClick(w.input(), Qt::Key_Escape);  // the list that opened closes again
    QTest::keyClick(w.input(), Qt::Key_Down);    // from the schema's default "left" to "center"
    w.settle();
    EXPECT_EQ(w.view->evaluate("document.querySelector('select[ctagattr=align]').value"), "center");
    EXPECT_EQ(w.view->evaluate("document.querySelector('input[ctagattr=id]').value"), "spring");
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-xml-readme-fields")));
    EXPECT_TRUE(w.form->Editor().IsDirty());

    w.click("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() > 0; }));
    const std::string saved = Read(w.page);
    // (In the file's own LF line breaks.)
    EXPECT_EQ(saved, "<?xml version=\"1.0\"?>\n<article lang=\"en\" xmlns=\"urn:article\">\n<title id=\"spring\">Spring</title>\n\n"
                     "<para kind=\"intro\" align=\"center\">Warm days</para>\n</article>\n");
    EXPECT_TRUE(w.prompt->shown().empty()) << w.prompt->shown().back().prompt;
    const std::string check = "xmllint --noout --schema '" + (folder / "article.xsd").string() + "' '" + w.page.string() + "' 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << saved;
}

// A value with both quotes and markup characters typed at the end of an element's field, then
// Enter at the end of the paragraph's text and its next words: the saved file is XML that every
// reader takes, the field's value read back as typed, and the words went on in a new paragraph.
TEST(XmlWindow, AValueWithMarkupCharactersIsSavedAsXmlAndEnterGoesOnInANewElement) {
    // The files lie where the window keeps its document.
    const fs::path folder = fs::temp_directory_path() / ("scrivane-standard-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ReadmeFiles files(folder);
    OpenWindow w(OpenWindow::File{"article.xml", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\"><title "
                                                 "id=\"t1\">Spring</title><para kind=\"note\">Alpha words here.</para></article>\n"},
                 files.config.string());
    w.settle();
    const QPoint field = w.elementAt("input[ctagattr=kind]");
    ASSERT_FALSE(field.isNull()) << w.view->evaluate("document.body.innerHTML");
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, field);
    w.settle();
    QTest::keyClick(w.input(), Qt::Key_End);
    QTest::keyClicks(w.input(), " \"x\" & <y>");
    w.settle();
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("here"));
    w.settle();
    QTest::keyClick(w.input(), Qt::Key_End);
    QTest::keyClick(w.input(), Qt::Key_Return);
    w.settle();
    QTest::keyClicks(w.input(), "Beta");
    w.settle();
    w.click("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() > 0; }));
    const std::string saved = Read(w.page);
    const std::string check = "xmllint --noout --schema '" + (folder / "article.xsd").string() + "' '" + w.page.string() + "' 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << saved;
    platform::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(saved)) << doc.parseError().reason << "\n" << saved;
    const auto paras = doc.selectNodes("//*[local-name()='para']").toVector();
    ASSERT_EQ(paras.size(), 2u) << saved;
    EXPECT_EQ(paras[0].toElement().attribute("kind"), "note \"x\" & <y>") << saved;
    EXPECT_EQ(paras[0].text(), "Alpha words here.") << saved;
    EXPECT_EQ(paras[1].text(), "Beta") << saved;
    EXPECT_TRUE(w.prompt->shown().empty()) << w.prompt->shown().back().prompt;
}
