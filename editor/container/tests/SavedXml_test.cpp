// SavedXml_test.cpp - an XML document saved from the program headless: saved as the editor holds
// it, and the user told when it does not follow the schema of its namespace, and whether the
// edit broke it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/container/tests/ProgramRig.h"
#include "editor/customtags/xml/CXMLFascia.h"

using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::Folder;
using scrivane::container::testing::Program;
using scrivane::container::testing::Read;

TEST(SavedXml, ADocumentThatBreaksItsSchemaIsSavedAndReported) {
    const std::string xsd = std::string(VORPIX_SOURCE_DIR) + "/editor/customtags/xml/tests/data/article.xsd";
    const char* broken = "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title>Spring</title></article>";
    const char* valid = "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title id=\"t\">Spring</title></article>";
    struct Case {
        const char* what;
        const char* document;
        const char* edited;  // the page's new text before the save; nullptr: saved as opened
        const char* report;  // what the message says; nullptr: no message
    } cases[] = {
        {"opened without the title's required id", broken, nullptr, "does not follow its schema (urn:article)"},
        {"a valid article broken by the edit", valid, broken, "no longer follows its schema (urn:article)"},
        {"a valid article", valid, nullptr, nullptr},
        {"a document of a namespace without a schema", "<?xml version=\"1.0\"?>\n<note xmlns=\"urn:other\">x</note>", nullptr, nullptr},
        {"an HTML page", "<html><body><p>x</p></body></html>", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const std::string file = f.write("doc.xml", c.document);
        Program p({.document = file});
        ASSERT_TRUE(p.openReady());
        auto facade = std::dynamic_pointer_cast<CXMLFascia>(p.form->Editor().XMLProcessor());
        ASSERT_TRUE(facade);
        ASSERT_TRUE(facade->AddSchema(xsd, "urn:article")) << facade->BuildErrorDescEng();
        if (c.edited) p.form->Editor().setDocument(c.edited);
        const std::size_t before = p.prompt->shown().size();
        ASSERT_TRUE(p.form->Save());
        EXPECT_NE(Read(file).find("</"), std::string::npos) << Read(file);
        if (c.report) {
            ASSERT_EQ(p.prompt->shown().size(), before + 1);
            const std::string& shown = p.prompt->shown().back().prompt;
            EXPECT_NE(shown.find(c.report), std::string::npos) << shown;
            EXPECT_NE(shown.find("'id'"), std::string::npos) << shown;
        } else {
            EXPECT_EQ(p.prompt->shown().size(), before);
        }
    }
}

TEST(SavedXml, EachSaveIsComparedWithTheTextTheSaveBeforeWrote) {
    const std::string xsd = std::string(VORPIX_SOURCE_DIR) + "/editor/customtags/xml/tests/data/article.xsd";
    Folder f;
    const std::string file =
        f.write("doc.xml", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title id=\"t\">Spring</title></article>");
    Program p({.document = file});
    ASSERT_TRUE(p.openReady());
    auto facade = std::dynamic_pointer_cast<CXMLFascia>(p.form->Editor().XMLProcessor());
    ASSERT_TRUE(facade && facade->AddSchema(xsd, "urn:article"));
    p.form->Editor().setDocument("<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title>Spring</title></article>");
    ASSERT_TRUE(p.form->Save());
    ASSERT_TRUE(p.form->Save());
    ASSERT_GE(p.prompt->shown().size(), 2u);
    const auto& shown = p.prompt->shown();
    EXPECT_NE(shown[shown.size() - 2].prompt.find("no longer follows"), std::string::npos) << shown[shown.size() - 2].prompt;
    EXPECT_NE(shown.back().prompt.find("does not follow"), std::string::npos) << shown.back().prompt;
}

// A text no XML reader takes is never written over an XML document: the file stays as it was,
// the user is told why and the document stays unsaved. A document that was opened so is saved as
// it is (the edit did not break it).
TEST(SavedXml, ATextThatWouldNotReadAsXmlIsNeverSaved) {
    const char* valid = "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title id=\"t\">Spring</title></article>";
    const char* broken =
        "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title id=\"t\">Spring</title></article><article xmlns=\"urn:article\"/>";
    struct Case {
        const char* what;
        const char* document;
        bool written;
    } cases[] = {{"a valid article broken by the edit", valid, false}, {"an article opened broken", broken, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const std::string file = f.write("doc.xml", c.document);
        Program p({.document = file});
        ASSERT_TRUE(p.openReady());
        p.form->Editor().setDocument(broken);
        const std::size_t before = p.prompt->shown().size();
        EXPECT_EQ(p.form->Save(), c.written);
        if (c.written) continue;
        EXPECT_EQ(Read(file), c.document);
        ASSERT_EQ(p.prompt->shown().size(), before + 1);
        EXPECT_NE(p.prompt->shown().back().prompt.find("would not read back as XML"), std::string::npos)
            << p.prompt->shown().back().prompt;
        EXPECT_TRUE(p.form->Editor().IsDirty());
    }
}
