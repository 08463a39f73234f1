// SchemaStoreValidation_test.cpp - validating documents given as text or location: valid and
// invalid documents with the composed error text, namespace detection, the retry on a
// mismatched namespace, documents of another namespace, and bad input.
#include <gtest/gtest.h>

#include "StoreTest.h"
#include "platform/xml/XmlError.h"

using namespace scrivane::schemastore;
using storetest::fixture;
using storetest::Scratch;

namespace {
const std::string kValid = "<?xml version='1.0'?>\n<note xmlns='urn:note'><to>A</to><body>B</body></note>";
}

TEST(SchemaStoreValidation, AValidDocumentDetectsItsNamespace) {
    SchemaStore s;
    s.setErrVal(99);
    EXPECT_TRUE(s.Validate(kValid, fixture("note.xsd"), ""));
    EXPECT_EQ(s.ErrVal(), 0);
    EXPECT_EQ(s.ErrDesc(), "");
    // Validation with a schema location registers it like AddSchema.
    EXPECT_TRUE(s.SchemaExists("urn:note"));
    EXPECT_EQ(s.CurrentElement(), "note");
    // As a location too.
    EXPECT_TRUE(s.Validate(fixture("note-valid.xml"), fixture("note.xsd"), "")) << s.ErrDesc();
}

TEST(SchemaStoreValidation, ADocumentWithoutTheNamespaceGetsItAfterTheRetry) {
    SchemaStore s;
    // No namespace in the document: the schema folder is tried, differs from the schema's
    // own, the retry registers "urn:note", and the document's root receives it.
    EXPECT_TRUE(s.Validate("<?xml version='1.0'?><note><to>A</to><body>B</body></note>", fixture("note.xsd"), ""))
        << s.ErrDesc();
    EXPECT_EQ(s.CurrentNameSpace(), "urn:note");
    // Without an XML declaration nothing is inserted, so the document is not valid.
    EXPECT_FALSE(s.Validate("<note><to>A</to><body>B</body></note>", fixture("note.xsd"), ""));
    EXPECT_LT(s.ErrVal(), 0);
    EXPECT_NE(s.ErrDesc().find("note"), std::string::npos) << s.ErrDesc();
}

TEST(SchemaStoreValidation, InvalidDocumentsGiveTheComposedText) {
    SchemaStore s;
    ASSERT_EQ(s.AddSchema(fixture("note.xsd"), "urn:note"), 0);
    EXPECT_FALSE(s.Validate("<?xml version='1.0'?>\n<note xmlns='urn:note'>\n  <to>A</to>\n</note>", "", "urn:note"));
    EXPECT_LT(s.ErrVal(), 0) << "the parser's error code";
    const std::string& d = s.ErrDesc();
    std::size_t reasonEnd = d.find("\r\nFile Position:  ");
    ASSERT_NE(reasonEnd, std::string::npos) << d;
    EXPECT_NE(d.substr(0, reasonEnd).find("body"), std::string::npos) << "the reason comes first: " << d;
    EXPECT_NE(d.find("\r\nLine:  4  --  Column:  "), std::string::npos) << d;
    EXPECT_NE(d.find("\r\nText:  </note>"), std::string::npos) << d;

    // Not well formed: the parser's reason, line and text.
    EXPECT_FALSE(s.Validate("<?xml version='1.0'?>\n<note xmlns='urn:note'><to>A</body></note>", "", "urn:note"));
    EXPECT_LT(s.ErrVal(), 0);
    EXPECT_EQ(s.ErrDesc().rfind("Opening and ending tag mismatch", 0), 0u) << s.ErrDesc();
    EXPECT_NE(s.ErrDesc().find("Line:  2"), std::string::npos);
    EXPECT_NE(s.ErrDesc().find("Text:  <note xmlns='urn:note'><to>A</body></note>"), std::string::npos) << s.ErrDesc();

    // A valid document afterwards clears the error.
    EXPECT_TRUE(s.Validate(kValid, "", "urn:note"));
    EXPECT_EQ(s.ErrVal(), 0);
}

TEST(SchemaStoreValidation, DocumentsOfAnotherNamespace) {
    SchemaStore s;
    // Registered under its own namespace after the retry, the schema does not declare the
    // document's root.
    EXPECT_FALSE(s.Validate("<other xmlns='urn:other'/>", fixture("note.xsd"), ""));
    EXPECT_LT(s.ErrVal(), 0);
    EXPECT_NE(s.ErrDesc().find("other"), std::string::npos) << s.ErrDesc();
    EXPECT_TRUE(s.SchemaExists("urn:note"));
    EXPECT_FALSE(s.SchemaExists("urn:other"));
}

TEST(SchemaStoreValidation, WhichSchemasTheDocumentIsGiven) {
    SchemaStore s;
    ASSERT_EQ(s.AddSchema(fixture("note.xsd"), "urn:note"), 0);
    // No schema location and no namespace: well-formedness only.
    EXPECT_TRUE(s.Validate("<anything xmlns='urn:whatever'/>", "", ""));
    // A namespace: every registered schema.
    EXPECT_FALSE(s.Validate("<anything xmlns='urn:whatever'/>", "", "urn:note"));
    ASSERT_EQ(s.AddSchema(fixture("store.xsd"), "urn:store"), 0);
    EXPECT_TRUE(s.Validate(kValid, "", "urn:store")) << "the whole cache: " << s.ErrDesc();
}

TEST(SchemaStoreValidation, BadInputNeverBreaksTheStore) {
    struct Case {
        std::string document, schema, ns;
    } cases[] = {
        {kValid, fixture("malformed.xsd"), ""},
        {kValid, fixture("missing-type.xsd"), ""},
        {kValid, fixture("no-such.xsd"), ""},
        {fixture("no-such-document.xml"), fixture("note.xsd"), ""},
        {"", fixture("note.xsd"), "urn:note"},
        {"<", "", ""},
        {"<?xml version='1.0'?><!-- unterminated <note/>", fixture("note.xsd"), "urn:note"},
        {"http://127.0.0.1:1/doc.xml", fixture("note.xsd"), "urn:note"},
    };
    for (const auto& c : cases) {
        SchemaStore s;
        EXPECT_FALSE(s.Validate(c.document, c.schema, c.ns)) << c.document;
        EXPECT_NE(s.ErrVal(), 0) << c.document;
        EXPECT_FALSE(s.ErrDesc().empty()) << c.document;
    }
}

TEST(SchemaStoreValidation, ExternalEntitiesAreNeverRead) {
    // Read, the entity would put an element where only text may stand.
    Scratch dir;
    std::string part = dir.write("part.txt", "<bogus>TOP-SECRET</bogus>");
    SchemaStore s;
    EXPECT_TRUE(s.Validate("<?xml version='1.0'?><!DOCTYPE note [<!ENTITY x SYSTEM 'file://" + part +
                               "'>]><note xmlns='urn:note'><to>&x;</to><body>B</body></note>",
                           fixture("note.xsd"), "urn:note"))
        << s.ErrDesc();
    EXPECT_EQ(s.ErrDesc().find("TOP-SECRET"), std::string::npos);
}
