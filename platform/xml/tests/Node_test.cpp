// Node_test.cpp - names, navigation, attributes, namespaces and tree edits; handles stay valid.
#include "platform/xml/Node.h"

#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/xml/Document.h"

using namespace platform::xml;
using platform::com::ComError;

namespace {
// Checks node handles on small documents parsed from literals: the names and kinds they report,
// how edits rearrange the tree, and which handles stay readable once their node is removed or
// their document gone. The tests take handles from documentElement, edit through them, and compare
// single properties or the serialised xml(), which shows the whole effect of an edit at once. A
// parse failure in load is recorded without ending the test, and the Document is returned all the
// same.
Document load(const char* text) {
    Document doc;
    EXPECT_TRUE(doc.loadXml(text)) << doc.parseError().reason;
    return doc;
}
}  // namespace

TEST(Node, NamesAndKindsFollowTheDom) {
    Document doc = load("<r xmlns:p='urn:p'><p:e a='1'/>t<!--c--><![CDATA[d]]><?pi x?></r>");
    Element r = doc.documentElement();
    struct Case {
        Node node;
        NodeType type;
        const char* name;
    } cases[] = {
        {doc, NodeType::Document, "#document"},
        {r.firstChild(), NodeType::Element, "p:e"},
        {r.firstChild().toElement().getAttributeNode("a"), NodeType::Attribute, "a"},
        {r.childNodes().item(1), NodeType::Text, "#text"},
        {r.childNodes().item(2), NodeType::Comment, "#comment"},
        {r.childNodes().item(3), NodeType::CData, "#cdata-section"},
        {r.childNodes().item(4), NodeType::ProcessingInstruction, "pi"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.node.type(), c.type) << c.name;
        EXPECT_EQ(c.node.nodeName(), c.name);
    }
    Node e = r.firstChild();
    // nodeName gives the qualified p:e; localName and prefix give its two halves.
    EXPECT_EQ(e.localName(), "e");
    EXPECT_EQ(e.prefix(), "p");
    EXPECT_EQ(e.namespaceUri(), "urn:p");
    // CDATA stays a node of its own beside the text, so it is item 3, after the element, the text
    // and the comment.
    EXPECT_EQ(r.childNodes().item(3).nodeValue(), "d");
    EXPECT_FALSE(Node()) << "a default node is no node";
    // Reading from an empty handle gives an empty string and does not raise.
    EXPECT_EQ(Node().nodeName(), "");
}

TEST(Node, NavigationAndTheListCursor) {
    Document doc = load("<r><a/><b/><c/></r>");
    Element r = doc.documentElement();
    EXPECT_EQ(r.firstChild().nodeName(), "a");
    EXPECT_EQ(r.lastChild().nodeName(), "c");
    EXPECT_EQ(r.firstChild().nextSibling().nodeName(), "b");
    EXPECT_EQ(r.lastChild().previousSibling().nodeName(), "b");
    // The two handles were obtained separately; they compare equal because they stand for the same
    // node.
    EXPECT_EQ(r.firstChild().parentNode(), Node(r));
    EXPECT_EQ(r.parentNode().type(), NodeType::Document);
    EXPECT_FALSE(doc.parentNode());
    EXPECT_EQ(r.firstChild().ownerDocument().documentElement(), r);

    NodeList list = r.childNodes();
    EXPECT_EQ(list.length(), 3);
    EXPECT_EQ(list.nextNode().nodeName(), "a");
    EXPECT_EQ(list.nextNode().nodeName(), "b");
    // A live list follows edits of its parent.
    r.appendChild(doc.createElement("d"));
    // Two nodes were read before the append, so the cursor goes on with c and then reaches the new
    // d.
    EXPECT_EQ(list.length(), 4);
    EXPECT_EQ(list.nextNode().nodeName(), "c");
    EXPECT_EQ(list.nextNode().nodeName(), "d");
    // Past the last node the list answers an empty handle.
    EXPECT_FALSE(list.nextNode());
    list.reset();
    EXPECT_EQ(list.nextNode().nodeName(), "a");
    std::string names;
    // Iterating starts at the first node whatever the cursor says: the cursor already stands after
    // a, yet a is in the result.
    for (const Node& n : list) names += n.nodeName();
    EXPECT_EQ(names, "abcd");
}

TEST(Node, AttributesAreLiteralAndNamespaced) {
    Document doc = load("<r xmlns='urn:d' xmlns:p='urn:p' a='1' p:b='2'/>");
    Element r = doc.documentElement();
    EXPECT_EQ(r.getAttribute("a"), "1");
    EXPECT_EQ(r.getAttribute("p:b"), "2");
    // Namespace declarations can be read by name like attributes, but attributes() leaves them
    // out, as the list of names below shows.
    EXPECT_EQ(r.getAttribute("xmlns"), "urn:d");
    EXPECT_EQ(r.getAttribute("xmlns:p"), "urn:p");
    EXPECT_FALSE(r.getAttribute("missing"));
    EXPECT_EQ(r.attribute("missing", "dflt"), "dflt");

    // The value is taken as literal text, not parsed: what looks like an entity stays as typed,
    // and the xml() check at the end finds its ampersand escaped once more.
    r.setAttribute("a", "x & <y> &amp;");
    EXPECT_EQ(r.getAttribute("a"), "x & <y> &amp;");
    // The prefix is resolved through the declaration in scope, so the new attribute lands in
    // urn:p.
    r.setAttribute("p:c", "3");
    EXPECT_EQ(r.getAttributeNode("p:c").namespaceUri(), "urn:p");
    r.setAttribute("new", "4");
    std::string names;
    for (auto& a : r.attributes()) names += a.name() + ",";
    // A changed attribute keeps its place and new ones go to the end.
    EXPECT_EQ(names, "a,p:b,p:c,new,");

    Attribute b = r.getAttributeNode("p:b");
    r.removeAttribute("p:b");
    EXPECT_FALSE(r.hasAttribute("p:b"));
    EXPECT_EQ(b.value(), "2") << "a removed attribute's handle stays readable";
    EXPECT_FALSE(b.ownerElement());
    // Removing a name that is not there raises nothing.
    r.removeAttribute("never-there");

    // The empty prefix asks for the default namespace; an undeclared prefix gives an empty string.
    EXPECT_EQ(r.lookupNamespaceUri(""), "urn:d");
    EXPECT_EQ(r.lookupNamespaceUri("p"), "urn:p");
    EXPECT_EQ(r.lookupNamespaceUri("q"), "");
    EXPECT_EQ(r.xml(), "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" a=\"x &amp; &lt;y&gt; &amp;amp;\" p:c=\"3\" new=\"4\"/>");
}

TEST(Node, EditsMoveNodesAndNeverMergeText) {
    Document doc = load("<r><a>1</a><b/></r>");
    Element r = doc.documentElement();
    Node a = r.firstChild(), b = r.lastChild();

    Node t1 = r.appendChild(doc.createTextNode("x"));
    // libxml2's own append merges a text node into a neighbouring one and frees it, which would
    // leave this handle pointing at nothing.
    Node t2 = r.appendChild(doc.createTextNode("y"));
    EXPECT_EQ(r.childNodes().length(), 4) << "adjacent text nodes stay two nodes";
    EXPECT_EQ(t1.nodeValue(), "x");
    EXPECT_EQ(t2.nodeValue(), "y");

    r.insertBefore(b, a);  // moves b first
    EXPECT_EQ(r.firstChild(), b);
    Node removed = r.removeChild(a);
    EXPECT_EQ(removed.text(), "1");
    EXPECT_FALSE(removed.parentNode());
    b.appendChild(removed);
    // The removed node keeps its content and can be put in elsewhere: a now sits inside b, ahead
    // of the two texts.
    EXPECT_EQ(r.xml(), "<r><b><a>1</a></b>xy</r>");

    Element c = doc.createElement("c");
    // The new node comes first, the one it replaces second.
    r.replaceChild(c, b);
    EXPECT_EQ(r.xml(), "<r><c/>xy</r>");
    EXPECT_EQ(b.xml(), "<b><a>1</a></b>") << "the replaced node lives on, detached";

    Node copy = c.cloneNode(true);
    r.appendChild(copy);
    EXPECT_EQ(r.xml(), "<r><c/>xy<c/></r>");

    r.setText("plain");
    EXPECT_EQ(r.xml(), "<r>plain</r>");
    EXPECT_EQ(t1.nodeValue(), "x") << "children dropped by setText keep their handles";
}

TEST(Node, EditsTheTreeRefusesRaiseErrors) {
    Document doc = load("<r><a><b/></a></r>");
    Document other = load("<o/>");
    Element r = doc.documentElement();
    Node a = r.firstChild(), b = a.firstChild();
    EXPECT_THROW(b.appendChild(a), ComError) << "into its own descendant";
    EXPECT_THROW(a.appendChild(a), ComError);
    EXPECT_THROW(r.appendChild(other.documentElement()), ComError) << "another document";
    // The root has no attribute x, so this passes an empty handle.
    EXPECT_THROW(r.appendChild(r.getAttributeNode("x")), ComError);
    EXPECT_THROW(doc.appendChild(doc.createElement("second")), ComError) << "one document element";
    EXPECT_THROW(doc.appendChild(doc.createTextNode("t")), ComError);
    // r is the parent of a, not its child.
    EXPECT_THROW(a.removeChild(r), ComError);
    EXPECT_THROW(doc.createTextNode("t").appendChild(doc.createElement("x")), ComError);
    // Compared once after all the attempts, so an edit that changed something before raising would
    // show here.
    EXPECT_EQ(doc.xml(), "<r><a><b/></a></r>\n") << "refused edits change nothing";
}

TEST(Node, NamespacedElementsAndMovedNamespaces) {
    Document doc = load("<r xmlns:p='urn:p'><p:a/></r>");
    Element e = doc.createElement("q:e", "urn:q");
    doc.documentElement().appendChild(e);
    EXPECT_EQ(e.namespaceUri(), "urn:q");
    // No ancestor declares the prefix q, so the element carries the declaration itself.
    EXPECT_EQ(e.xml(), "<q:e xmlns:q=\"urn:q\"/>");
    // A node moved out of the element that declared its prefix still serialises with it.
    Node a = doc.documentElement().firstChild();
    Element holder = doc.createElement("holder");
    holder.appendChild(a);
    // The holder is detached and declares nothing, so the declaration of p has to travel with the
    // moved element.
    EXPECT_EQ(holder.xml(), "<holder><p:a xmlns:p=\"urn:p\"/></holder>");
}

TEST(Node, HandlesOutliveTheirDocumentAndItsReload) {
    Node kept;
    {
        Document doc = load("<r><a>still here</a></r>");
        kept = doc.documentElement().firstChild();
        // Reloading gives the Document a new tree while the handle still refers into the old one;
        // the end of the block then destroys the Document as well.
        ASSERT_TRUE(doc.loadXml("<other/>"));
        EXPECT_EQ(doc.documentElement().nodeName(), "other");
    }
    EXPECT_EQ(kept.text(), "still here");
    // The handle leads back to the tree it came from, with root r, not to the one loaded later.
    EXPECT_EQ(kept.ownerDocument().documentElement().nodeName(), "r");
}
