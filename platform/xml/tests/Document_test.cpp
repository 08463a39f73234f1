// Document_test.cpp - loading, parse error reports, the hazards of outside input, serialisation
// and saving.
#include "platform/xml/Document.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/com/ComError.h"

using namespace platform::xml;
using platform::com::ComError;
using xmltest::dataPath;
using xmltest::ScratchDir;

// Loads documents from text, bytes, files and addresses, then reads the outcome back from the
// tree, parseError, xml() or a saved file. A load reports failure by returning false and filling
// parseError, while save throws ComError, so the tests check the two differently. Each test makes
// its own Documents and shares no state with the others; files written on the way go into a
// ScratchDir. Where a test runs a table of cases, the case's text or label is streamed into the
// expectations to show which one broke.
TEST(Document, LoadsTextAndReportsNoError) {
    Document doc;
    ASSERT_TRUE(doc.loadXml("<?xml version=\"1.0\"?>\n<root a='1'><child>text</child></root>"));
    EXPECT_EQ(doc.parseError().code, 0);
    EXPECT_EQ(doc.documentElement().nodeName(), "root");
    EXPECT_EQ(doc.documentElement().text(), "text");
    // The declaration is the document's first child, as the old DOM showed it.
    Node first = doc.firstChild();
    EXPECT_EQ(first.type(), NodeType::ProcessingInstruction);
    EXPECT_EQ(first.nodeName(), "xml");
    // The value is what follows the target name xml.
    EXPECT_EQ(first.nodeValue(), "version=\"1.0\"");
    // The declaration and the root; the line break between them makes no node.
    EXPECT_EQ(doc.childNodes().length(), 2);
}

TEST(Document, ParseErrorsCarryCodeReasonLineAndText) {
    struct Case {
        const char* text;
        int line;
        const char* srcText;
    } cases[] = {
        {"<a>\n  <b>x</c>\n</a>", 2, "  <b>x</c>"},
        {"<a><b></a>", 1, "<a><b></a>"},
        {"<a>\n<p:x/>\n</a>", 2, "<p:x/>"},   // a prefix that is not declared
        {"<a x='1' x='2'/>", 1, "<a x='1' x='2'/>"},
        {"", 1, ""},
        {"<a>", 1, "<a>"},
    };
    for (const auto& c : cases) {
        Document doc;
        EXPECT_FALSE(doc.loadXml(c.text)) << c.text;
        const ParseError& e = doc.parseError();
        EXPECT_LT(e.code, -32768) << c.text;  // negative and outside the 16-bit range
        EXPECT_FALSE(e.reason.empty()) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text << ": " << e.reason;
        EXPECT_GE(e.linepos, 1) << c.text;
        EXPECT_EQ(e.srcText, c.srcText) << c.text;
        EXPECT_FALSE(doc.documentElement()) << "a failed load leaves an empty document";
    }
}

TEST(Document, ParseErrorPositionsCountCharacters) {
    Document doc;
    // Two-byte characters before the error must count once each.
    EXPECT_FALSE(doc.loadXml("<a>\xC3\xA9\xC3\xA9</b>"));
    const ParseError& e = doc.parseError();
    EXPECT_EQ(e.line, 1);
    // The text is a single line, so the offset in the file and the position in the line must
    // agree.
    EXPECT_EQ(e.filepos, e.linepos);
    // The text has 3 + 2 + 4 = 9 characters in 11 bytes. One past the end is 10 counted in
    // characters but 12 counted in bytes, so the limit tells the two ways of counting apart.
    EXPECT_LE(e.linepos, 10);
}

TEST(Document, MissingFileAndUrl) {
    Document doc;
    EXPECT_FALSE(doc.loadFile(dataPath("no-such-file.xml")));
    EXPECT_EQ(doc.parseError().code, err::NotFound);
    EXPECT_NE(doc.parseError().url.find("no-such-file.xml"), std::string::npos);

    // AccessDenied, rather than some connection error, shows that the load is refused by rule and
    // not because nothing answers at that address.
    EXPECT_FALSE(doc.load("http://127.0.0.1:1/feed.xml"));
    EXPECT_EQ(doc.parseError().code, err::AccessDenied) << "no network without a fetcher";

    Access access;
    // The fetcher answers with the address it was asked for, so the attribute read below shows
    // what reached it: the a/.. step is resolved before the fetch, and url() reports the resolved
    // form too.
    access.fetch = [](const std::string& url, std::string&) -> std::optional<std::string> {
        return "<feed from='" + url + "'/>";
    };
    ASSERT_TRUE(doc.load("http://example.test/a/../feed.xml", {}, access));
    EXPECT_EQ(doc.documentElement().attribute("from"), "http://example.test/feed.xml");
    EXPECT_EQ(doc.url(), "http://example.test/feed.xml");
}

// Tries four routes: an entity naming the file, an external DTD that declares such an entity, a
// parameter entity pulling in that DTD, and an entity with a network address.
TEST(Document, ExternalEntitiesAndDtdsAreNeverLoaded) {
    ScratchDir dir;
    std::string secret = dir.write("secret.txt", "TOP-SECRET");
    std::string dtd = dir.write("evil.dtd", "<!ENTITY leak SYSTEM 'file://" + secret + "'>");
    struct Case {
        std::string text;
    } cases[] = {
        {"<!DOCTYPE a [<!ENTITY x SYSTEM 'file://" + secret + "'>]><a>&x;</a>"},
        {"<!DOCTYPE a SYSTEM 'file://" + dtd + "'><a>&leak;</a>"},
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM 'file://" + dtd + "'> %p;]><a>&leak;</a>"},
        {"<!DOCTYPE a [<!ENTITY x SYSTEM 'http://127.0.0.1:1/x'>]><a>&x;</a>"},
    };
    for (const auto& c : cases) {
        Document doc;
        ParseOptions at;
        // Gives the document an address in the secret's own folder, so the file is not kept out
        // merely for lying elsewhere.
        at.url = dir.path("doc.xml");
        // The result is ignored on purpose: refusing the text and loading it without the entity's
        // content both pass, as long as the secret does not appear.
        doc.loadXml(c.text, at);
        EXPECT_EQ(doc.xml().find("TOP-SECRET"), std::string::npos) << c.text;
        // Checked apart from xml(), which may write an entity as a bare reference while text()
        // would give its replacement.
        EXPECT_EQ(doc.documentElement().text().find("TOP-SECRET"), std::string::npos) << c.text;
    }
}

namespace {

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A document declaring `entities` (name, replacement text) with `body` as its root's content.
std::string withEntities(const std::vector<std::pair<std::string, std::string>>& entities, const std::string& body,
                         const std::string& attributes = "") {
    // Values go between single quotes unescaped, so a value may not contain a single quote, and
    // attributes must bring its own leading space.
    std::string text = "<!DOCTYPE a [";
    for (const auto& [name, value] : entities) text += "<!ENTITY " + name + " '" + value + "'>";
    return text + "]><a" + attributes + ">" + body + "</a>";
}

}  // namespace

TEST(Document, EntityExpansionPastTheBoundIsRefusedAtLoad) {
    const std::string big(20000, 'x');
    std::string laughs = "<!DOCTYPE a [<!ENTITY e0 'xxxxxxxxxx'>";
    // Each level refers ten times to the one before: e0 is 10 characters, e1 is 100, and e11 would
    // be 10 to the 12th, from a text of well under a kilobyte.
    for (int i = 1; i < 12; ++i)
        laughs += "<!ENTITY e" + std::to_string(i) + " '" + repeated("&e" + std::to_string(i - 1) + ";", 10) + "'>";
    laughs += "]><a>&e11;</a>";
    std::string attributes;
    // The names are numbered because a repeated attribute is an error of its own and would fail
    // the load for the wrong reason. Expanded, the values come to 2000 times 20000 bytes, 40 MB.
    for (int i = 0; i < 2000; ++i) attributes += " a" + std::to_string(i) + "='&e;'";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        // 36 KB that read as 100 MB.
        {"one large entity referred to often", withEntities({{"e", big}}, repeated("&e;", 5000))},
        {"an entity of references to a large one", withEntities({{"e", big}, {"f", repeated("&e;", 100)}}, repeated("&f;", 1000))},
        {"references in attribute values", withEntities({{"e", big}}, "", attributes)},
        {"references inside another element's text", withEntities({{"e", big}}, "<b>" + repeated("&e;<c/>", 3000) + "</b>")},
        {"entities of entities, ten times each", laughs},
        // Read as the declarations are parsed.
        {"a large declaration's entity referred to often",
         "<!DOCTYPE a [<!ENTITY % p '<!ATTLIST a b CDATA \"" + big + "\">'>" + repeated("%p; ", 5000) + "]><a/>"},
    };
    // The second case reads as 100 x 20000 x 1000 bytes, 2 GB, through one level of nesting. The
    // fourth spreads 60 MB over 3000 text nodes parted by empty elements, so counting a single
    // text node at a time would miss it.
    for (const auto& c : cases) {
        Document doc;
        EXPECT_FALSE(doc.loadXml(c.text)) << c.what;
        EXPECT_EQ(doc.parseError().code, err::Expansion) << c.what << ": " << doc.parseError().reason;
        EXPECT_FALSE(doc.documentElement()) << c.what;
    }
    // The bound's own refusal says what happened.
    Document doc;
    EXPECT_FALSE(doc.loadXml(cases[0].text));
    EXPECT_EQ(doc.parseError().code, err::Expansion);
    EXPECT_NE(doc.parseError().reason.find("expand to more than"), std::string::npos) << doc.parseError().reason;
    // The whole text is one line, however far the expansion got.
    EXPECT_EQ(doc.parseError().line, 1);
}

TEST(Document, EntityExpansionWithinTheBoundReadsWhole) {
    // Within the allowance, and past it in proportion to a document's own size.
    const std::string hundred(100, 'y');
    std::string many;
    // Each piece is 10 bytes of source and expands to 16 bytes of text, so 2 MB of markup yields
    // the 3200000 bytes expected below: large in total, but small against the document's own size.
    for (int i = 0; i < 200000; ++i) many += "<i>&e;</i>";
    struct Case {
        const char* what;
        std::string text;
        // Counts the root's text alone. In the attribute case the entity is used twice, yet 100 is
        // expected, as the attribute's value is no part of the text.
        std::size_t textBytes;
    } cases[] = {
        {"a hundred bytes a thousand times", withEntities({{"e", hundred}}, repeated("&e;", 1000)), 100000},
        {"predefined entities", withEntities({}, repeated("&lt;&amp;", 50000)), 100000},
        {"a large document's many small references", withEntities({{"e", "0123456789abcdef"}}, many), 3200000},
        {"an entity in an attribute", withEntities({{"e", hundred}}, "&e;", " v='&e;'"), 100},
        {"a declaration's entity", "<!DOCTYPE a [<!ENTITY % p '<!ENTITY e \"" + hundred + "\">'> %p; ]><a>&e;</a>", 100},
    };
    for (const auto& c : cases) {
        Document doc;
        ASSERT_TRUE(doc.loadXml(c.text)) << c.what << ": " << doc.parseError().reason;
        EXPECT_EQ(doc.documentElement().text().size(), c.textBytes) << c.what;
    }
    Document doc;
    // Index 3 is the attribute case; reordering the table would break this check.
    ASSERT_TRUE(doc.loadXml(cases[3].text));
    EXPECT_EQ(doc.documentElement().attribute("v"), hundred);
}

TEST(Document, WhiteSpaceBetweenElementsIsDroppedUnlessPreserved) {
    const char* text = "<a>\n  <b/>\n  <c>keep me </c>\n</a>";
    Document dropped;
    ASSERT_TRUE(dropped.loadXml(text));
    // The three runs of blanks around b and c are gone, which leaves the two elements.
    EXPECT_EQ(dropped.documentElement().childNodes().length(), 2);
    // Blanks beside other characters belong to the text, so the trailing one stays.
    EXPECT_EQ(dropped.documentElement().lastChild().text(), "keep me ");

    Document kept;
    ParseOptions preserve;
    preserve.whiteSpace = WhiteSpace::Preserve;
    ASSERT_TRUE(kept.loadXml(text, preserve));
    // Two elements and the three runs of white space around them.
    EXPECT_EQ(kept.documentElement().childNodes().length(), 5);
}

TEST(Document, EncodingsOfTextAndBytes) {
    // A UTF-8 text is UTF-8 whatever its declaration says.
    Document text;
    ASSERT_TRUE(text.loadXml("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>"));
    EXPECT_EQ(text.documentElement().text(), "\xC3\xA9");
    // Bytes follow their declaration.
    Document bytes;
    // The single byte E9 is an accented e in ISO-8859-1 and comes back as the two UTF-8 bytes C3
    // A9.
    ASSERT_TRUE(bytes.loadBytes(std::string("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>")));
    EXPECT_EQ(bytes.documentElement().text(), "\xC3\xA9");
    // UTF-16 with a byte order mark.
    std::string utf16 = std::string("\xFF\xFE", 2);
    // An ASCII character followed by a zero byte is its little-endian UTF-16 form, the order that
    // the mark FF FE announces.
    for (char c : std::string("<a>z</a>")) {
        utf16 += c;
        utf16 += '\0';
    }
    Document wide;
    ASSERT_TRUE(wide.loadBytes(utf16));
    EXPECT_EQ(wide.documentElement().text(), "z");
}

TEST(Document, XmlKeepsTheDeclarationWithoutItsEncoding) {
    Document doc;
    ASSERT_TRUE(doc.loadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- c --><a x=\"&lt;&amp;\">t</a>"));
    // The source has no line breaks between its top-level nodes; the output ends each with one.
    // The escaped characters in the attribute come back escaped.
    EXPECT_EQ(doc.xml(), "<?xml version=\"1.0\"?>\n<!-- c -->\n<a x=\"&lt;&amp;\">t</a>\n");
    Document plain;
    ASSERT_TRUE(plain.loadXml("<a/>"));
    // A document loaded without a declaration is not given one.
    EXPECT_EQ(plain.xml(), "<a/>\n");
}

TEST(Document, SaveWritesTheDeclaredEncodingWhole) {
    ScratchDir dir;
    Document doc;
    ASSERT_TRUE(doc.loadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>"));
    std::string path = dir.path("out.xml");
    doc.save(path);
    std::string bytes = xmltest::readFile(path);
    // Unlike xml(), save keeps the encoding in the declaration and writes the text in it: two
    // bytes for the accented e went in, the one byte E9 comes out.
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xE9</a>\n");
    Document back;
    ASSERT_TRUE(back.loadFile(path));
    EXPECT_EQ(back.documentElement().text(), "\xC3\xA9");

    // A failed save leaves the old file as it was.
    Document bad;
    // Loading succeeds because a text's declared encoding is not used for reading it; the unknown
    // name first matters when save has to write in it.
    ASSERT_TRUE(bad.loadXml("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>"));
    EXPECT_THROW(bad.save(path), ComError);
    EXPECT_EQ(xmltest::readFile(path), bytes);
    // Missing folders are not created on the way.
    EXPECT_THROW(doc.save(dir.path("missing/folder/out.xml")), ComError);
}

TEST(Document, SourceLineOfALoadedText) {
    Document doc;
    ASSERT_TRUE(doc.loadXml("<a>\r\n<b/>\r\n</a>"));
    // Lines count from 1, and the carriage return and line feed are not part of the answer.
    EXPECT_EQ(doc.sourceLine(2), "<b/>");
    // A line past the end gives an empty string rather than an error.
    EXPECT_EQ(doc.sourceLine(9), "");
}

TEST(Document, ATreePastItsMemoryBoundIsRefused) {
    // Shapes that cost many times their bytes once read: empty elements, attributes, names of
    // their own, text between elements; each refused under a 4 MB bound, each fine without one.
    const auto times = [](const std::string& piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    // The first case is about 1 MB of text and must still pass 4 MB as a tree. The attribute and
    // element names are numbered so that each is a new string, which a parser cannot store once
    // and share.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty elements", "<r>" + times("<a/>", 250000) + "</r>"},
        {"attributes", "<r><a " + [&] { std::string s; for (int i = 0; i < 100000; ++i) s += "b" + std::to_string(i) + "='' "; return s; }() + "/></r>"},
        {"names of their own", "<r>" + [&] { std::string s; for (int i = 0; i < 150000; ++i) s += "<n" + std::to_string(i) + "/>"; return s; }() + "</r>"},
        {"text between elements", "<r>" + times("<a/>x", 200000) + "</r>"},
    };
    ParseOptions bounded;
    // 4 shifted left by 20 is 4194304 bytes, the 4 MB that the reason must name.
    bounded.maxTreeBytes = 4u << 20;
    for (const auto& c : cases) {
        Document doc;
        EXPECT_FALSE(doc.loadXml(c.text, bounded)) << c.what;
        EXPECT_EQ(doc.parseError().code, err::TooLarge) << c.what;
        EXPECT_NE(doc.parseError().reason.find("more than 4 MB"), std::string::npos) << c.what << ": " << doc.parseError().reason;
        EXPECT_FALSE(doc.documentElement()) << c.what;
        // The same text loads without the bound, which shows that the refusal came from the bound
        // and not from the markup.
        Document unbounded;
        EXPECT_TRUE(unbounded.loadXml(c.text)) << c.what << ": " << unbounded.parseError().reason;
    }
    // A document within the bound reads whole, from bytes and from a file alike.
    Document small;
    EXPECT_TRUE(small.loadBytes("<r>" + times("<a/>", 1000) + "</r>", bounded)) << small.parseError().reason;
    EXPECT_EQ(small.documentElement().childNodes().length(), 1000);
}
