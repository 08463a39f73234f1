// XMLService_test.cpp - the XML service: its error record and locations, the schema questions
// and templates over a real schema store, the editing page of an XML document and the transforms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/customtags/xml/CXMLService.h"
#include "schemastore/SchemaStore.h"

namespace scrivane {
namespace {

namespace fs = std::filesystem;


const std::string CRLF = "\r\n";

// ---- the class and its error record

TEST(XMLService, AFreshServiceHasAClearRecordAndItsClassName) {
    CXMLService s;
    EXPECT_EQ(s.ErrorCode(), 0);
    EXPECT_EQ(s.ErrorReason(), "None");
    EXPECT_EQ(s.BuildErrorDescEng(), "None");
    EXPECT_EQ(s.ServiceName(), "CXMLService");
    EXPECT_TRUE(s.ShowRootTag());
    EXPECT_TRUE(s.TransformsEnabled());
    EXPECT_FALSE(s.FillRequired());
}

TEST(XMLService, ErrorOneAlwaysNamesTheStyleSheetAndTheReportListsTheRecord) {
    CXMLService s;
    s.SetError(1, "anything");
    EXPECT_EQ(s.ErrorReason(), "XSLT Stream not supported for transformation instructions.");
    s.SetError(-5, "Bad tag");
    s.ErrorLine(3);
    s.ErrorPos(7);
    s.ErrorFilePos(40);
    s.ErrorSrcText("<a><b></a>");
    s.ErrorURL("file:///x.xml");
    EXPECT_EQ(s.ErrorLine(), 3);
    EXPECT_EQ(s.ErrorLine(), 3);
    EXPECT_EQ(s.ErrorCode(), -5);
    EXPECT_EQ(s.BuildErrorDescEng(), "The XML data contains the following error." + CRLF + CRLF +
                                         "Error #: -5: Bad tag" + CRLF + "Line #: 3    Position: 7" + CRLF +
                                         "Position in Document: 40" + CRLF + "Source Text: <a><b></a>" + CRLF +
                                         "Document URL: file:///x.xml");
    s.ClearError();
    EXPECT_EQ(s.BuildErrorDescEng(), "None");
}

TEST(XMLService, LocationsResolveAgainstTheBase) {
    CXMLService s;
    EXPECT_TRUE(s.Init("ftp://server/app/xml"));
    EXPECT_FALSE(s.Init(""));
    EXPECT_EQ(s.BaseLocation(), "ftp://server/app/xml");
    const struct {
        std::string in, out;
    } cases[] = {
        {"schema.xsd", "ftp://server/app/xml/schema.xsd"},
        {"/s/schema.xsd", "ftp://server/s/schema.xsd"},
        {"\\s.xsd", "ftp://server/\\s.xsd"},
        {"c:/s.xsd", "c:/s.xsd"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(s.ResolveLocation(c.in), c.out) << c.in;
    // A local folder as the base: an absolute path stays whole.
    s.BaseLocation("/srv/site/pages/");
    EXPECT_EQ(s.ResolveLocation("/srv/schemas/a.xsd"), "/srv/schemas/a.xsd");
    EXPECT_EQ(s.ResolveLocation("a.xsd"), "/srv/site/pages/a.xsd");
    s.BaseLocation("file:///srv/site/pages/");
    EXPECT_EQ(s.ResolveLocation("/srv/schemas/a.xsd"), "file:///srv/schemas/a.xsd");
    EXPECT_TRUE(CXMLService::IsMarkup("  <a/>"));
    EXPECT_FALSE(CXMLService::IsMarkup("a.xml"));
    EXPECT_FALSE(CXMLService::IsMarkup(""));
}

// ---- schemas

struct Loaded : ::testing::Test {
    CXMLService s;
    void SetUp() override {
        s.Init(fs::path(VORPIX_TEST_DATA).string());
        ASSERT_TRUE(s.AddSchema("article.xsd", "urn:article")) << s.BuildErrorDescEng();
    }
    std::vector<std::string> list(const StringList& l) { return l ? *l : std::vector<std::string>{"(none)"}; }
};

TEST_F(Loaded, TheQueriesPassThroughWithTheStoresMarks) {
    EXPECT_TRUE(s.SchemaExists("*"));
    EXPECT_EQ(s.CurrentNameSpace(), "urn:article");
    EXPECT_EQ(s.CurrentElement(), "article");
    EXPECT_EQ(list(s.ValidElements(true)), (std::vector<std::string>{"title", "para"}));
    s.CurrentElement("para");
    EXPECT_EQ(s.ErrorCode(), 0);
    EXPECT_EQ(list(s.ValidAttributes(true)), (std::vector<std::string>{"kind", "align"}));
    std::vector<std::string> marked = list(s.ValidAttributes(false));
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_TRUE(s.IsRequiredAttribute(marked[0]));
    EXPECT_EQ(marked[0], "kind");
    EXPECT_FALSE(s.IsRequiredAttribute(marked[1]));
    EXPECT_EQ(marked[1], "align");
    EXPECT_EQ(s.AttributeValueDefault("align"), "left");
    EXPECT_EQ(s.AttributeValueDefault("kind"), "");
    EXPECT_EQ(s.MinOccurs(), 0);
    EXPECT_TRUE(s.IsElementDefined("title"));
    EXPECT_FALSE(s.IsElementDefined("nothing-like-it"));
}

TEST_F(Loaded, TemplatesCarryTheRequiredChildrenAndAttributes) {
    EXPECT_EQ(s.DocumentTemplate(""), "<?xml version=\"1.0\"?><article lang=\"\"></article>");
    EXPECT_TRUE(s.DocumentChanged());
    s.FillRequired(true);
    EXPECT_EQ(s.DocumentTemplate(""), "<?xml version=\"1.0\"?><article lang=\"\"><title id=\"\" ></title></article>");
    EXPECT_EQ(s.ChildElementsTemplate("article"), "<title id=\"\" ></title>");
    EXPECT_EQ(s.DocumentTemplate("urn:nowhere"), "");
    EXPECT_EQ(s.ErrorCode(), 9);
    EXPECT_EQ(s.ErrorReason(), "Invalid namespace for creating XML document template.");
}

TEST_F(Loaded, ValidationTellsTheLineOfAnInvalidDocument) {
    const std::string schema = "article.xsd";
    EXPECT_TRUE(s.Validate("<article xmlns=\"urn:article\"><title id=\"t\">T</title></article>", schema,
                           "urn:article"))
        << s.BuildErrorDescEng();
    EXPECT_FALSE(s.Validate("<article xmlns=\"urn:article\">\n<para kind=\"k\"/>\n</article>", schema,
                            "urn:article"));
    EXPECT_NE(s.ErrorCode(), 0);
    EXPECT_NE(s.ErrorReason().find("Line:  2"), std::string::npos) << s.BuildErrorDescEng();
}

TEST(XMLServiceSchemas, WithoutAStoreNothingIsAskedAndValidationSaysWhy) {
    CXMLService s([] { return std::shared_ptr<schemastore::SchemaStore>(); });
    EXPECT_FALSE(s.SchemaExists("*"));
    EXPECT_FALSE(s.AddSchema("a.xsd", "urn:a"));
    EXPECT_EQ(s.ErrorCode(), 0);
    EXPECT_EQ(s.DocumentTemplate(""), "");
    EXPECT_FALSE(s.DocumentChanged());
    EXPECT_FALSE(s.Validate("<a/>", "a.xsd", ""));
    EXPECT_EQ(s.ErrorCode(), 5);
    EXPECT_EQ(s.ErrorReason(), "Schema library not available.");
}

TEST(XMLServiceSchemas, NoSchemaLoadedGivesNoTemplateAndNoError) {
    CXMLService s;
    EXPECT_FALSE(s.AddSchema("", "urn:a"));
    EXPECT_EQ(s.DocumentTemplate(""), "");
    EXPECT_EQ(s.ErrorCode(), 0);
    EXPECT_FALSE(s.DocumentChanged());
    std::string marked = "id@-*", plain = "lang";
    EXPECT_TRUE(s.IsRequiredAttribute(marked));
    EXPECT_EQ(marked, "id");
    EXPECT_FALSE(s.IsRequiredAttribute(plain));
    EXPECT_EQ(plain, "lang");
}

// ---- the editing page

const std::string kDoc = "<?xml version=\"1.0\"?><doc a='1'>text</doc>";

std::string page(const std::string& header, const std::string& body) {
    return header + CRLF + CXMLService::PageStartTag() + CRLF + "<body>" + CRLF + body + CRLF + "</body>" + CRLF +
           "</html>";
}

TEST(XMLServiceDocuments, TheExamplesRoundTripWithTheRootShownAndHidden) {
    const std::string header = "<?xml version=\"1.0\"?>";
    for (bool shown : {false, true}) {
        CXMLService s;
        s.ShowRootTag(shown);
        EXPECT_EQ(s.ParseProlog(kDoc), 22);
        EXPECT_EQ(s.RootName(), "doc");
        EXPECT_EQ(s.RootTag(), "<doc a='1'>");
        std::string d = kDoc;
        ASSERT_TRUE(s.XmlToXhtml(d));
        EXPECT_TRUE(s.IsXmlDocument());
        EXPECT_EQ(d, page(header + CXMLService::OneLineDocType(), shown ? "<doc a='1'>text</doc>" : "text"));
        // Untouched, the document is made back as it was read.
        ASSERT_TRUE(s.XhtmlToXml(d));
        EXPECT_EQ(d, kDoc);
        // An edited one in the page's own layout, its unchanged start and end as read.
        d = page(header + CXMLService::OneLineDocType(), shown ? "<doc a='1'>new text</doc>" : "new text");
        ASSERT_TRUE(s.XhtmlToXml(d));
        EXPECT_EQ(d, "<?xml version=\"1.0\"?><doc a='1'>new text</doc>");
    }
}

TEST(XMLServiceDocuments, ABareRootIsWrappedWithTheStoredPrologAndRoot) {
    CXMLService s;
    s.ParseProlog(kDoc);
    std::string d = "<doc>x</doc>";
    ASSERT_TRUE(s.XhtmlToXml(d));
    EXPECT_EQ(d, "<?xml version=\"1.0\"?>" + CRLF + "<doc>x</doc>");
    s.ShowRootTag(false);
    d = "<doc>x</doc>";
    ASSERT_TRUE(s.XhtmlToXml(d));
    EXPECT_EQ(d, "<?xml version=\"1.0\"?>" + CRLF + "<doc a='1'>" + CRLF + "x</doc>");
    // Already XML: left alone.
    d = kDoc;
    EXPECT_FALSE(s.XhtmlToXml(d));
    EXPECT_EQ(d, kDoc);
}

TEST(XMLServiceDocuments, AnHtmlPageIsNoXmlDocumentAndTheDefaultHeaderStandsInForNone) {
    CXMLService s;
    EXPECT_EQ(s.XmlHeader(), CXMLService::DefaultHeader() + CRLF);
    s.ParseProlog(kDoc);
    EXPECT_TRUE(s.IsXmlDocument());
    std::string d = "<?xml version=\"1.0\"?><html><body>x</body></html>";
    EXPECT_FALSE(s.XmlToXhtml(d));
    EXPECT_FALSE(s.IsXmlDocument());
    // A plain page without a declaration leaves the flag as it was; with the root shown it is
    // taken for the document that lost its prolog in the source view.
    s.ParseProlog(kDoc);
    s.ShowRootTag(false);
    d = "<p>x</p>";
    EXPECT_FALSE(s.XmlToXhtml(d));
    EXPECT_TRUE(s.IsXmlDocument());
    s.ShowRootTag(true);
    d = "<doc a='1'>y</doc>";
    EXPECT_TRUE(s.XmlToXhtml(d));
    EXPECT_EQ(d, page("<?xml version=\"1.0\"?>" + CXMLService::OneLineDocType(), CRLF + "<doc a='1'>y</doc>"));
    // An unended comment before the declaration ends the scan.
    d = "<!-- no end <?xml version=\"1.0\"?><doc/>";
    EXPECT_FALSE(s.XmlToXhtml(d));
}

// A source view's text is checked as the XML document it makes; the line counts in that text.
TEST(XMLServiceDocuments, ASourceTextThatIsNotWellFormedIsReportedWithItsOwnLine) {
    struct Case {
        bool rootShown;
        std::string source;
        std::string line;  // "" when the text is accepted
    };
    const Case cases[] = {
        {true, "<doc a='1'>\r\n<b>x</b>\r\n</doc>", ""},
        {true, "\r\n<doc a='1'>\r\n<b>x\r\n</doc>", "Line #: 4 "},
        {true, "<?xml version=\"1.0\"?>\r\n<doc>\r\n<b></c>\r\n</doc>", "Line #: 3 "},
        {false, "<b>x</b>\r\n<b>y", "Line #: 2 "},
        // The editing page's own no-break space, and a whole HTML page typed in, are not refused.
        {true, "<doc a='1'><b>&nbsp;</b></doc>", ""},
        {true, "<html><body><p>x</body></html>", ""},
    };
    for (const Case& c : cases) {
        CXMLService s;
        s.ShowRootTag(c.rootShown);
        s.ParseProlog(kDoc);
        const std::string header = s.XmlHeader();
        const std::string report = s.SourceError(c.source);
        EXPECT_EQ(s.XmlHeader(), header);
        if (c.line.empty()) {
            EXPECT_EQ(report, "") << c.source;
        } else {
            EXPECT_NE(report.find(c.line), std::string::npos) << c.source << "\n" << report;
            EXPECT_NE(s.ErrorCode(), 0);
        }
    }
    // Not an XML document at all: nothing to check.
    CXMLService plain;
    EXPECT_EQ(plain.SourceError("<p>unclosed"), "");
}

// After a document was read from a file laid out in lines of its own, the source's text is still
// checked with its own lines: the line named is the source's, not the file's.
TEST(XMLServiceDocuments, TheSourcesLineIsNamedAfterADocumentWasReadWithOtherLines) {
    CXMLService s;
    s.ShowRootTag(true);
    std::string read = "<?xml version=\"1.0\"?>\n<doc a='1'>\n\n\n<b>x</b>\n\n\n<b>y</b>\n</doc>\n";
    ASSERT_TRUE(s.XmlToXhtml(read));
    for (const char* wrong : {"<b>y</c>", "<b>y & z</b>", "<b>y &z;</b>"}) {
        const std::string report =
            s.SourceError("<doc a='1'>\r\n<b>x</b>\r\n" + std::string(wrong) + "\r\n</doc>");
        EXPECT_NE(report.find("Line #: 3 "), std::string::npos) << wrong << "\n" << report;
    }
}

// A document type with an internal subset is part of the prolog whole, a ">" inside its
// declarations and quoted texts included; the editing page gets the entities' values in its text
// and no subset it would read as text, and the document made back keeps the prolog as it was.
TEST(XMLServiceDocuments, ADocumentTypesInternalSubsetStaysInThePrologAndItsEntitiesAreExpanded) {
    const std::string prolog = "<?xml version=\"1.0\"?>\n<!DOCTYPE article [\n<!ENTITY co \"ACME\">\n"
                               "<!ENTITY full 'the &co; works'>\n<!-- a > in a comment -->\n<!ENTITY % p \"x\">\n]>";
    const std::string doc = prolog + "\n<article><title>Spring at &co;</title><p>By &full;, &amp; more</p></article>";
    CXMLService s;
    EXPECT_EQ(s.ParseProlog(doc), static_cast<long>(prolog.size()) + 2);
    EXPECT_EQ(s.RootName(), "article");
    EXPECT_EQ(s.XmlHeader(), prolog + "\n" + CRLF);
    std::string d = doc;
    ASSERT_TRUE(s.XmlToXhtml(d));
    EXPECT_EQ(d, page("<?xml version=\"1.0\"?>\n<!DOCTYPE article>\n",
                      "<article><title>Spring at ACME</title><p>By the ACME works, &amp; more</p></article>"));
    // The text with the entities' values differs from the text read; the rest is as it was read.
    ASSERT_TRUE(s.XhtmlToXml(d));
    EXPECT_EQ(d, prolog + "\n<article><title>Spring at ACME</title><p>By the ACME works, &amp; more</p></article>");
    // Read again, its prolog is what it was.
    ASSERT_TRUE(s.XmlToXhtml(d));
    EXPECT_EQ(s.XmlHeader().rfind(prolog, 0), 0u) << s.XmlHeader();
}

// Entities that name each other twice over at every step grow within a bound, and an external
// entity is never taken for text.
TEST(XMLServiceDocuments, EntitiesOfEntitiesGrowWithinABound) {
    std::string subset = "<!ENTITY e0 \"lol\">";
    for (int i = 1; i < 30; ++i)
        subset += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";&e" + std::to_string(i - 1) + ";\">";
    subset += "<!ENTITY ext SYSTEM \"file:///etc/passwd\">";
    std::string d = "<?xml version=\"1.0\"?><!DOCTYPE d [" + subset + "]><d>&e29;&ext;</d>";
    CXMLService s;
    ASSERT_TRUE(s.XmlToXhtml(d));
    EXPECT_LT(d.size(), 8u << 20);
    EXPECT_NE(d.find("&ext;"), std::string::npos);
}

TEST(XMLServiceDocuments, TheRootTagIsTakenOnlyForAHiddenRootOfTheSameName) {
    CXMLService s;
    s.ParseProlog(kDoc);
    s.RootTag("<doc b='2'>");
    EXPECT_EQ(s.ErrorCode(), 7);
    EXPECT_EQ(s.ErrorReason(), "Cannot set the root tag.  The root tag is displayed for editing.");
    s.ShowRootTag(false);
    s.RootTag("<doc b='2'>");
    EXPECT_EQ(s.ErrorCode(), 0);
    EXPECT_EQ(s.RootTag(), "<doc b='2'>");
    s.RootTag("<other>");
    EXPECT_EQ(s.ErrorCode(), 8);
    EXPECT_EQ(s.RootTag(), "<doc b='2'>");
    s.RootTag("   ");
    EXPECT_EQ(s.ErrorReason(), "Cannot set the root tag.  The given root tag is empty.");
    CXMLService fresh;
    fresh.ShowRootTag(false);
    fresh.RootTag("<doc>");
    EXPECT_EQ(fresh.ErrorReason(), "Cannot set the root tag.  We do not have an XML document.");
}

// ---- transforms

TEST(XMLServiceTransforms, AStyleSheetOfItsFolderTransformsAndInlineOrMissingOnesDoNot) {
    CXMLService s;
    s.Init(fs::path(VORPIX_TEST_DATA).string());
    std::string d = "<doc a='1'>text</doc>";
    EXPECT_EQ(s.TransformDocument(d, "upper.xsl"), "<doc done=\"yes\" a=\"1\">text</doc>\n");
    EXPECT_EQ(s.ErrorCode(), 0);
    // A style sheet given as text is not taken.
    EXPECT_EQ(s.TransformDocument(d, "<xsl:stylesheet version='1.0'/>"), d);
    EXPECT_EQ(s.ErrorCode(), 1);
    EXPECT_EQ(s.TransformDocument(d, "missing.xsl"), d);
    EXPECT_EQ(s.ErrorCode(), 1);
    EXPECT_EQ(s.TransformDocument(d, "   "), "");
    // Off: untouched, not even parsed.
    s.TransformsEnabled(false);
    std::string broken = "<a><b></a>";
    EXPECT_EQ(s.TransformDocument(broken, "upper.xsl"), broken);
    EXPECT_EQ(s.ErrorCode(), 0);
}

TEST(XMLServiceTransforms, AStyleSheetReadsNothingOutsideItsFolder) {
    CXMLService s;
    s.Init(fs::path(VORPIX_TEST_DATA).string());
    std::string d = "<doc/>";
    const std::string out = s.TransformDocument(d, "outside.xsl");
    EXPECT_EQ(out.find("root:"), std::string::npos) << out;
}

// Why a transform did not transform the document, for its callers to say: nothing when it did
// or when transforms are off.
TEST(XMLServiceTransforms, ATransformThatFailsSaysWhy) {
    const struct {
        const char* xslt;
        std::string document;
        const char* why;  // what the reason begins with; "" when it transforms
    } cases[] = {
        {"upper.xsl", "<doc/>", ""},
        {"outside.xsl", "<doc/>", "The transformation failed"},
        {"missing.xsl", "<doc/>", "the style sheet missing.xsl could not be read: "},
        {"upper.xsl", "<?xml version=\"1.0\"?><a><b></a>", "the document is not well-formed XML: Opening and ending tag mismatch"},
        {"  ", "<doc/>", "no style sheet is named"},
    };
    for (const auto& c : cases) {
        CXMLService s;
        s.Init(fs::path(VORPIX_TEST_DATA).string());
        std::string d = c.document;
        const std::string out = s.TransformDocument(d, c.xslt);
        EXPECT_EQ(s.TransformFailure().rfind(c.why, 0), 0u) << c.xslt << ": " << s.TransformFailure();
        EXPECT_EQ(s.TransformFailure().empty(), std::string(c.why).empty()) << c.xslt << ": " << s.TransformFailure();
        if (!s.TransformFailure().empty()) {
            EXPECT_TRUE(out.empty() || out == c.document) << out;
        }
    }
    CXMLService off;
    off.Init(fs::path(VORPIX_TEST_DATA).string());
    off.TransformsEnabled(false);
    std::string d = "<doc/>";
    off.TransformDocument(d, "missing.xsl");
    EXPECT_EQ(off.TransformFailure(), "");
}

TEST(XMLServiceTransforms, AnEmptyDocumentBecomesTheSchemasTemplateWithTheRequiredFieldsFilled) {
    CXMLService s;
    s.Init(fs::path(VORPIX_TEST_DATA).string());
    ASSERT_TRUE(s.AddSchema("article.xsd", "urn:article"));
    s.FillRequired(true);
    std::string d;
    EXPECT_EQ(s.TransformDocument(d, "upper.xsl"), "<article done=\"yes\" lang=\"\"><title id=\"\"/></article>\n");
    EXPECT_EQ(d, "<?xml version=\"1.0\"?><article lang=\"\"><title id=\"\" ></title></article>");
}

TEST(XMLServiceTransforms, ADocumentThatDoesNotParseIsAnsweredUnchangedWithErrorThree) {
    CXMLService s;
    s.Init(fs::path(VORPIX_TEST_DATA).string());
    std::string d = "<?xml version=\"1.0\"?><a><b></a>";
    EXPECT_EQ(s.TransformDocument(d, "upper.xsl"), d);
    EXPECT_EQ(s.ErrorCode(), 3);
    // An external entity is never read.
    const fs::path secret = fs::temp_directory_path() / "scrivane-xml-secret.txt";
    std::ofstream(secret) << "SECRET";
    std::string entity = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file://" + secret.string() +
                         "\">]><d>&e;</d>";
    EXPECT_EQ(s.TransformDocument(entity, "upper.xsl").find("SECRET"), std::string::npos);
    fs::remove(secret);
}

}  // namespace
}  // namespace scrivane
