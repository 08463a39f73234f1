// XPath_test.cpp - node selection with XPath 1.0 and selection namespaces.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/xml/Document.h"

using platform::xml::Attribute;
using platform::xml::Document;
using platform::xml::Element;
using platform::xml::NodeList;
using platform::xml::NodeType;
namespace err = platform::xml::err;
using platform::com::ComError;

// Loads short documents and checks what XPath selections on them return: the order of nodes, paths
// relative to an element, attributes, prefixes and errors. Selection namespaces are set on the
// Document before a query uses their prefixes, and queries from its elements see them too.
TEST(XPath, SelectsNodesInDocumentOrder) {
    Document doc;
    ASSERT_TRUE(doc.loadXml("<cfg><features><clean><remove><endtag>FONT</endtag><endtag>b</endtag>"
                            "</remove></clean></features></cfg>"));
    NodeList list = doc.selectNodes("*/features/clean/remove/endtag");
    ASSERT_EQ(list.length(), 2);
    EXPECT_EQ(list.item(0).text(), "FONT");
    // Reading by index does not move the list's cursor, so nextNode still begins at the first
    // node. Past the last one it answers an empty node.
    EXPECT_EQ(list.nextNode().text(), "FONT");
    EXPECT_EQ(list.nextNode().text(), "b");
    EXPECT_FALSE(list.nextNode());
    EXPECT_EQ(doc.selectNodes("//nothing").length(), 0);
    EXPECT_FALSE(doc.selectSingleNode("//nothing"));

    // Relative to a context node; attributes are nodes too.
    Element remove = doc.selectSingleNode("//remove").toElement();
    EXPECT_EQ(remove.selectNodes("endtag").length(), 2);
    ASSERT_TRUE(doc.loadXml("<a x='1'><b x='2'/></a>"));
    NodeList attrs = doc.selectNodes("//@x");
    ASSERT_EQ(attrs.length(), 2);
    EXPECT_EQ(attrs.item(1).type(), NodeType::Attribute);
    EXPECT_EQ(attrs.item(1).text(), "2");
}

TEST(XPath, PrefixesComeFromTheSelectionNamespaces) {
    Document doc;
    ASSERT_TRUE(doc.loadXml("<r xmlns='urn:d'><i>1</i><x:i xmlns:x='urn:x'>2</x:i></r>"));
    EXPECT_THROW(doc.selectNodes("//d:i"), ComError) << "unknown prefix";
    // Either kind of quote and repeated spaces are accepted. The prefix y finds the element
    // written as x:i because the namespace is compared, not the prefix.
    doc.setSelectionNamespaces("xmlns:d='urn:d'  xmlns:y=\"urn:x\"");
    EXPECT_EQ(doc.selectSingleNode("/d:r/d:i").text(), "1");
    EXPECT_EQ(doc.documentElement().selectSingleNode("y:i").text(), "2");
    doc.addSelectionNamespace("z", "urn:x");
    EXPECT_EQ(doc.selectNodes("//z:i").length(), 1);
    EXPECT_THROW(doc.setSelectionNamespaces("xmlns:d=urn:d"), ComError);
}

TEST(XPath, ExpressionsThatFailRaise) {
    Document doc;
    ASSERT_TRUE(doc.loadXml("<a/>"));
    for (const char* bad : {"//a[", "count(//a)", "string(/a)", "", "1 +"}) {
        // Valid XPath fails too when its result is not a set of nodes: count(//a) yields the
        // number 1, which cannot become a list.
        try {
            doc.selectNodes(bad);
            ADD_FAILURE() << bad;
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), err::XPath);
            EXPECT_NE(e.description().find(bad), std::string::npos) << e.description();
        }
    }
}
