// SavedXml_test.cpp - an XML document saved from the program headless: saved as the editor holds
// it, and the user told when it no longer follows the schema of its namespace.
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
    struct Case {
        const char* what;
        const char* document;
        bool reported;
    } cases[] = {
        {"the title without its required id", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title>Spring</title></article>", true},
        {"a valid article", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\"><title id=\"t\">Spring</title></article>", false},
        {"a document of a namespace without a schema", "<?xml version=\"1.0\"?>\n<note xmlns=\"urn:other\">x</note>", false},
        {"an HTML page", "<html><body><p>x</p></body></html>", false},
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
        const std::size_t before = p.prompt->shown().size();
        ASSERT_TRUE(p.form->Save());
        EXPECT_NE(Read(file).find("</"), std::string::npos) << Read(file);
        if (c.reported) {
            ASSERT_EQ(p.prompt->shown().size(), before + 1);
            EXPECT_NE(p.prompt->shown().back().prompt.find("no longer follows its schema (urn:article)"), std::string::npos)
                << p.prompt->shown().back().prompt;
            EXPECT_NE(p.prompt->shown().back().prompt.find("id"), std::string::npos) << p.prompt->shown().back().prompt;
        } else {
            EXPECT_EQ(p.prompt->shown().size(), before);
        }
    }
}
