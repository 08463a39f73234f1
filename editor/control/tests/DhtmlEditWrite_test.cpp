// DhtmlEditWrite_test.cpp - round trips through the editing surface: a document set whole and
// read back, fragments pasted at the selection, bodies and texts written, XML documents taken in
// their editing form, and the document's bookmarks listed.
#include <gtest/gtest.h>

#include "editor/control/tests/DhtmlEditDoubles.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/ui/ListControls.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// Selects `length` characters from `offset` of the first text node holding `text`.
void SelectText(platform::dom::Document& doc, const std::string& text, std::size_t offset, std::size_t length) {
    // A std::function, because the lambda has to call itself by name. The walk is depth first and
    // gives the first match in document order; text split over two nodes is not found.
    std::function<platform::dom::Node*(platform::dom::Node*)> find = [&](platform::dom::Node* node) -> platform::dom::Node* {
        if (node->nodeName() == "#text" && node->textContent().find(text) != std::string::npos) return node;
        for (auto* child = node->firstChild(); child; child = child->nextSibling())
            if (auto* found = find(child)) return found;
        return nullptr;
    };
    auto* node = find(doc.body());
    // In a helper this ends only SelectText and not the calling test, which then goes on with the
    // selection it had.
    ASSERT_TRUE(node) << text;
    // The offset counts from where the text begins and not from the start of the node. For "two"
    // in "one two three" with offset 0 and length 3, the range runs from 4 to 7.
    const auto at = node->textContent().find(text) + offset;
    doc.selection().setRange({node->shared_from_this(), at}, {node->shared_from_this(), at + length});
}

// Reads the DOM directly and not through the surface's own reads, so no clean command or wash
// event can colour the expected markup.
std::string Body(Surface& s) { return s.component->DOM()->body()->innerHTML(); }

}  // namespace

TEST(DhtmlEditWrite, DocumentSetWholeReadBackInDraftPublishAndText) {
    Surface s;
    s.edit.BaseURL("http://host/site/");
    std::string doc = "<html><head><title>Round</title></head><body><p>One <b>two</b></p><p>three</p></body></html>";
    s.edit.InsertWholeHTML(doc);
    EXPECT_EQ(s.component->BaseURL(), "http://host/site/");  // applied again after the write

    std::string draft, pub, text, whole;
    s.edit.RetrieveBodyDraft(draft);
    s.edit.RetrieveBodyPub(pub);
    s.edit.RetrieveBodyText(text);
    s.edit.RetrieveWholeDraft(whole);
    // The "[quick]" in front is the mark the clean double leaves on the draft. The publish read is
    // cleaned too, but is cut down to the body content afterwards, so no mark is seen there.
    EXPECT_EQ(draft, "[quick]<P>One <B>two</B></P><P>three</P>");
    EXPECT_EQ(pub, "<P>One <B>two</B></P><P>three</P>");
    EXPECT_EQ(text, "One two\r\nthree");
    EXPECT_NE(whole.find("<TITLE>Round</TITLE>"), std::string::npos) << whole;

    // The body written back and read again is the same body.
    std::string again = pub;
    // Gets a copy, so that pub stays the reference for the comparison whatever the call does to
    // its argument.
    s.edit.InsertBodyHTML(again);
    std::string back;
    s.edit.RetrieveBodyPub(back);
    EXPECT_EQ(back, pub);

    std::string plain = "a < b";
    s.edit.InsertBodyText(plain);
    // Text is escaped on its way in, so the "<" arrives as a character and does not open a tag.
    EXPECT_EQ(Body(s), "a &lt; b");

    // A surface that was never initialised has no component to write to; both calls must return
    // quietly and leave the caller's string alone.
    CDhtmlEdit bare;
    std::string mine = "<p>x</p>";
    bare.InsertWholeHTML(mine);
    bare.InsertFragmentHTML(mine);
    EXPECT_EQ(mine, "<p>x</p>");
}

TEST(DhtmlEditWrite, FragmentPastedAtTheSelection) {
    struct Case {
        const char* name;
        const char* body;
        const char* select;  // text to select in, "" for the image
        // Counted from the start of the text in select; a length of 0 makes a caret.
        std::size_t offset, length;
        // False puts the markup in front of the selection and keeps what is selected; true takes
        // the selection out. With "b" selected in "abc", false gives a, X, bc.
        bool replace;
        const char* html;
        const char* expected;
    } cases[] = {
        {"caret", "<p>ab</p>", "ab", 1, 0, false, "<i>X</i>", "<P>a<I>X</I>b</P>"},
        {"before a selection", "<p>abc</p>", "abc", 1, 1, false, "<i>X</i>", "<P>a<I>X</I>bc</P>"},
        {"replacing a word keeps its spaces", "<p>one two three</p>", "two", 0, 3, true, "<i>X</i>",
         "<P>one <I>X</I> three</P>"},
        {"a no-break space beside the word stays one", "<p>one&nbsp;two three</p>", "two", 0, 3, true, "<i>X</i>",
         "<P>one&nbsp;<I>X</I> three</P>"},
        {"a picture at a caret between spaces", "<p>one  two</p>", "one", 4, 0, true, "<img src=\"p.gif\">",
         "<P>one <IMG src=\"p.gif\"> two</P>"},
        {"markup beginning with a space at a paragraph's start", "<p>two</p>", "two", 0, 0, false, " <b>X</b> ",
         "<P>&nbsp;<B>X</B> two</P>"},
        {"markup ending with a space before a space", "<p>one two</p>", "one", 3, 0, false, "<b>X</b> ",
         "<P>one<B>X</B>&nbsp; two</P>"},
        {"a whole element selected", "<p>keep</p><p>all</p>", "all", 0, 3, true, "<h1>New</h1>",
         "<P>keep</P><H1>New</H1>"},
        {"before an image", "<p>a<img src=\"x.gif\">b</p>", "", 0, 0, false, "<i>X</i>",
         "<P>a<I>X</I><IMG src=\"x.gif\">b</P>"},
        {"over an image", "<p>a<img src=\"x.gif\">b</p>", "", 0, 0, true, "<i>X</i>", "<P>a<I>X</I>b</P>"},
    };
    for (const auto& c : cases) {
        // A new surface for each case, so that no selection or leftover markup passes from one row
        // to the next.
        Surface s;
        std::string doc = std::string("<html><body>") + c.body + "</body></html>";
        s.edit.InsertWholeHTML(doc);
        auto dom = s.component->DOM();
        // An empty select string chooses the image, which is selected as a control and not as a
        // text range.
        if (*c.select) SelectText(*dom, c.select, c.offset, c.length);
        else dom->selection().selectControls(dom->getElementsByTagName("img"));
        std::string html = c.html;
        s.edit.InsertFragmentHTML(html, c.replace);
        EXPECT_EQ(Body(s), c.expected) << c.name;
    }
}

TEST(DhtmlEditWrite, FragmentPassesDocWashInsertAndTextGoesBeforeAnImage) {
    Surface s;
    std::string doc = "<html><body><p>a<img src=\"x.gif\">b</p></body></html>";
    s.edit.InsertWholeHTML(doc);
    auto dom = s.component->DOM();
    SelectText(*dom, "a", 1, 0);
    // The framework double swaps the fragment for rewriteTo when this event is raised. The result
    // must therefore show the rewritten markup and nothing of the string passed in.
    s.fw.rewriteEvent = "DocWashInsert";
    s.fw.rewriteTo = "<u>rewritten</u>";
    std::string html = "<i>local file</i>";
    s.edit.InsertFragmentHTML(html);
    EXPECT_EQ(Body(s), "<P>a<U>rewritten</U><IMG src=\"x.gif\">b</P>");

    dom->selection().selectControls(dom->getElementsByTagName("img"));
    std::string text = "T<";
    s.edit.InsertFragmentText(text);
    EXPECT_EQ(Body(s), "<P>a<U>rewritten</U>T&lt;<IMG src=\"x.gif\">b</P>");
    // Selected anew before the next insertion, because this time the image itself must be what the
    // text replaces; in the step before, it had to survive.
    dom->selection().selectControls(dom->getElementsByTagName("img"));
    s.edit.InsertFragmentText(text, true);
    EXPECT_EQ(Body(s), "<P>a<U>rewritten</U>T&lt;T&lt;b</P>");
}

TEST(DhtmlEditWrite, XmlDocumentWithAnOnloadTransform) {
    Surface s;
    FakeXml xml;
    // A transform named for loading makes the write ask the framework for cmdtransform with that
    // name before the body is filled.
    xml.onload = "in.xsl";
    s.fw.xml = &xml;
    s.edit.BaseURL("http://host/xml/");
    std::string doc = "<?xml version=\"1.0\"?><item>x</item>";
    s.edit.InsertWholeHTML(doc);
    EXPECT_EQ(xml.base, "http://host/xml/");
    EXPECT_EQ(s.fw.notified, (std::vector<std::string>{"cmdtransform|in.xsl|1"}));
    EXPECT_TRUE(s.edit.IsXmlDocument());
    EXPECT_EQ(Body(s), "in.xsl(<item>x</item>)");  // transformed, then in its editing form

    // skipXml: no transform, the flag stays.
    xml.isXml = false;
    std::string same = "<?xml version=\"1.0\"?><item>y</item>";
    // The second argument is skipXml: the text is loaded as it stands, so the count of
    // notifications stays at one.
    s.edit.LoadWholeDocument(same, true, WholeDocument::Edit);
    EXPECT_EQ(s.fw.notified.size(), 1u);
    EXPECT_TRUE(s.edit.IsXmlDocument());
}

TEST(DhtmlEditWrite, AddAnchorsListsTheBookmarks) {
    Surface s;
    platform::ui::ListBox list("lstBookmark");
    std::string none = "<html><body><p>x</p></body></html>";
    s.edit.InsertWholeHTML(none);
    EXPECT_EQ(s.edit.AddAnchors(list), 0);
    EXPECT_EQ(list.ListCount(), 0);

    std::string doc = "<html><body><a name=\"top\"></a><p>x</p><a name=\"end\">e</a><a href=\"y\">l</a></body></html>";
    s.edit.InsertWholeHTML(doc);
    // Two of the three anchors count; the one with only an href is a link and no bookmark.
    EXPECT_EQ(s.edit.AddAnchors(list), 2);
    // Adds to the list without clearing it, which makes four entries, and puts the prefix in front
    // of each name. Entry 3 is thus the second name with "#".
    EXPECT_EQ(s.edit.AddAnchors(list, "#"), 2);
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(0), "top");
    EXPECT_EQ(list.List(3), "#end");
}
