// XmlSavesWindow_test.cpp - scrivane on a desktop with a window manager: XML documents opened and
// saved as a writer does it, with the README's configuration and schema, with transforms that
// fail and with a document type of their own; the desktop's boxes answered by clicks, the saved
// file compared.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/container/tests/ReadmeXml.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"
#include "platform/xml/Document.h"

namespace fs = std::filesystem;
using namespace scrivane::container::testing;

namespace {

// The folder the window keeps its document in, with the README's files; `transform` goes into
// the XML settings of the configuration.
fs::path WindowFolder() {
    const fs::path folder = fs::temp_directory_path() / ("scrivane-standard-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

std::string WithTransform(const ReadmeFiles& files, const std::string& transform) {
    std::string config = Read(files.config);
    const std::size_t at = config.find("<loadsch");
    if (at != std::string::npos) config.insert(at, transform);
    const fs::path path = files.config.parent_path() / "scrivane-transform.xml";
    std::ofstream(path) << config;
    return path.string();
}

// Style sheets that fail as they run: one reads a file outside its folder (the XML layer
// refuses), one stops itself.
const char* kOutside =
    "<?xml version=\"1.0\"?>\n<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:template match=\"/\"><xsl:copy-of select=\"document('/etc/passwd')\"/></xsl:template>\n</xsl:stylesheet>\n";
const char* kStops =
    "<?xml version=\"1.0\"?>\n<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">No.</xsl:message></xsl:template>\n</xsl:stylesheet>\n";

// The writer puts the caret after the word with a click and End, types and saves with Ctrl+S.
void TypeAfter(OpenWindow& w, const std::string& word, const std::string& typed) {
    ToTheEndOf(w, word);
    TypeAndSave(QString::fromStdString(typed));
}

}  // namespace

// A transform on opening whose style sheet fails is said, and the document is shown as it was
// read: the writer edits it, and the save writes the document (it was empty before, and a save
// wrote an empty page over the article).
TEST(XmlSavesWindow, AFailedTransformOnOpeningIsSaidAndTheDocumentIsShownAsItWasRead) {
    const struct {
        const char* name;
        const char* sheet;
        std::string why;  // the XML layer's own reason, in the message
    } cases[] = {
        {"outside.xsl", kOutside, "Local file read for /etc/passwd refused"},
        {"stops.xsl", kStops, "No."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = WindowFolder();
        ReadmeFiles files(folder);
        std::ofstream(folder / c.name) << c.sheet;
        const std::string config = WithTransform(files, std::string("<transform onload=\"") + c.name + "\"/>");
        DesktopDialogs dialogs({}, {}, std::string("xml-transform-load-") + c.name, true);
        OpenWindow w(OpenWindow::File{"article.xml", files.article}, config, true);
        ASSERT_TRUE(w.until([&] { return !dialogs.boxes.empty() && !QApplication::activeModalWidget(); }, 30000))
            << WhereTheKeysGo();
        const std::string& box = dialogs.boxes.front();
        const std::string start = "The document could not be transformed with file://" + (folder / c.name).string() +
                                  ": The transformation failed. ", end = ". It is shown as it was read.";
        EXPECT_EQ(box.rfind(start, 0), 0u) << box;
        EXPECT_NE(box.find(c.why), std::string::npos) << box;
        EXPECT_EQ(box.substr(box.size() - std::min(box.size(), end.size())), end) << box;
        ASSERT_TRUE(w.until([&] { return BodyText(w).find("Spring") != std::string::npos; }));
        TypeAfter(w, "Spring", " rain");
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 30000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n<title>Spring rain</title>\n</article>\n");
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("xml-transform-load-") + c.name)));
    }
}

// A transform on saving whose style sheet fails leaves the file as it was and says why; nothing
// claims the document was saved.
TEST(XmlSavesWindow, ASaveThatCannotTransformLeavesTheFileAsItWas) {
    const fs::path folder = WindowFolder();
    ReadmeFiles files(folder);
    std::ofstream(folder / "outside.xsl") << kOutside;
    const std::string config = WithTransform(files, "<transform onsave=\"outside.xsl\"/>");
    OpenWindow w(OpenWindow::File{"article.xml", files.article}, config, true);
    DesktopDialogs dialogs({}, {}, "xml-transform-save", true);
    TypeAfter(w, "Spring", " rain");
    ASSERT_TRUE(w.until([&] { return !dialogs.boxes.empty() && !QApplication::activeModalWidget(); }, 30000))
        << WhereTheKeysGo();
    const std::string& box = dialogs.boxes.front();
    const std::string start = "The document was not saved: the XML transformation file://" + (folder / "outside.xsl").string() +
                              " failed: The transformation failed. ", end = ". " + w.page.string() + " is as it was.";
    EXPECT_EQ(box.rfind(start, 0), 0u) << box;
    EXPECT_NE(box.find("Local file read for /etc/passwd refused"), std::string::npos) << box;
    EXPECT_EQ(box.substr(box.size() - std::min(box.size(), end.size())), end) << box;
    EXPECT_EQ(w.form->Saves(), 0);
    EXPECT_EQ(Read(w.page), files.article);
}

// A document with a document type of its own: the prolog is read whole, what its entity stands
// for shows in the page, and the saved file keeps the document type and is well-formed XML.
TEST(XmlSavesWindow, ADocumentTypesInternalSubsetIsKeptAndTheSavedFileIsWellFormed) {
    const fs::path folder = WindowFolder();
    ReadmeFiles files(folder);
    const std::string prolog = "<?xml version=\"1.0\"?>\n<!DOCTYPE article [<!ENTITY co \"ACME\">]>\n";
    const std::string article = prolog + "<article xmlns=\"urn:article\">\n<title id=\"spring\">Spring at &co;</title>\n</article>\n";
    OpenWindow w(OpenWindow::File{"article.xml", article}, files.config.string(), true);
    DesktopDialogs dialogs({}, {}, "xml-internal-subset", true);
    EXPECT_EQ(BodyText(w).find("]>"), std::string::npos) << BodyText(w);
    ASSERT_TRUE(w.until([&] { return BodyText(w).find("Spring at ACME") != std::string::npos; })) << BodyText(w);
    TypeAfter(w, "ACME", " now");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 30000)) << WhereTheKeysGo();
    const std::string saved = Read(w.page);
    EXPECT_EQ(saved, prolog + "<article xmlns=\"urn:article\">\n<title id=\"spring\">Spring at ACME now</title>\n</article>\n");
    platform::xml::Document parsed;
    EXPECT_TRUE(parsed.loadXml(saved)) << parsed.parseError().reason;
    // Saved again, it stays as it is.
    ASSERT_TRUE(UntilTheWriterCanTypeAgain(w)) << WhereTheKeysGo();
    TypeAndSave("");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 2; }, 30000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), saved);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("xml-internal-subset")));
}

// A schema the XML layer refuses (it includes a file outside its folder) is said as the layer
// says it, and the document opens and saves all the same, edited without it.
TEST(XmlSavesWindow, ARefusedSchemaIsSaidWithTheLayersReason) {
    const fs::path folder = WindowFolder();
    ReadmeFiles files(folder);
    const fs::path outside = folder.parent_path() / ("scrivane-outside-" + std::to_string(::getpid()) + ".xsd");
    std::ofstream(outside) << "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>\n";
    std::ofstream(folder / "article.xsd")
        << "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:article\">\n"
           "<xs:include schemaLocation=\"../" + outside.filename().string() + "\"/>\n</xs:schema>\n";
    DesktopDialogs dialogs({}, {}, "xml-schema-refused", true);
    OpenWindow w(OpenWindow::File{"article.xml", files.article}, files.config.string(), true);
    ASSERT_TRUE(w.until([&] { return !dialogs.boxes.empty() && !QApplication::activeModalWidget(); }, 30000))
        << WhereTheKeysGo();
    EXPECT_EQ(dialogs.boxes.front(), "The schema article.xsd could not be loaded: Access is denied: '" + outside.string() +
                                         "' lies outside the folder '" + folder.string() +
                                         "/'. The document is edited without it.");
    TypeAfter(w, "Spring", " rain");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 30000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n<title>Spring rain</title>\n</article>\n");
    fs::remove(outside);
}

// An article laid out by hand, its root with two attributes: a word typed into a paragraph and
// saved with Ctrl+S changes that paragraph's text alone; the attributes keep their order, the
// lines their indentation, no empty line comes between the elements and the last line break
// stays. Saved untouched (the title's word typed and taken back), the file is as it was.
TEST(XmlSavesWindow, TheMarkupTheWriterDidNotTouchIsSavedAsItWasRead) {
    const std::string article =
        "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\" lang=\"en\">\n  <title id=\"t\">Spring</title>\n"
        "  <para kind=\"intro\" align=\"right\">Rain came early.</para>\n  <para kind=\"body\">Then the sun.</para>\n</article>\n";
    const struct {
        const char* what;
        const char* word;
        QString typed;
        std::string saved;
    } cases[] = {
        {"a word typed", "sun", " again", std::string(article).replace(article.find("the sun."), 8, "the sun. again")},
        {"a word typed and taken back", "Spring", "x{Backspace}", article},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = WindowFolder();
        ReadmeFiles files(folder);
        OpenWindow w(OpenWindow::File{"article.xml", article}, files.config.string(), true);
        DesktopDialogs dialogs({}, {}, std::string("xml-as-read-") + std::to_string(&c - cases), true);
        ASSERT_TRUE(w.until([&] { return BodyText(w).find(c.word) != std::string::npos; }));
        ToTheEndOf(w, c.word);
        TypeAndSave(c.typed);
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 30000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), c.saved);
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("xml-as-read-") + std::to_string(&c - cases))));
    }
}
