// EdgeSpaces_test.cpp - a space at the edge of markup put at a point of a page stays a space where
// it shows, and becomes a no-break space where white space, a line's edge or a break is beside it.
#include <gtest/gtest.h>

#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/EdgeSpaces.h"

using namespace platform::dom;

namespace {

// The point where "^" stands in the body's text; the mark is taken out.
BoundaryPoint Marked(Document& doc) {
    for (Node* n = doc.body()->firstChild(); n; n = n->nextInTree(doc.body())) {
        if (!n->isText()) continue;
        auto& t = static_cast<Text&>(*n);
        const std::size_t at = t.data().find('^');
        if (at == std::string::npos) continue;
        t.deleteData(at, 1);
        return {t.shared_from_this(), at};
    }
    return {};
}

TEST(EdgeSpaces, ASpaceShowsUnlessWhiteSpaceOrTheLinesEdgeIsBesideIt) {
    const struct {
        const char* body;
        const char* html;
        const char* kept;
    } cases[] = {
        {"<p>a^b</p>", " x ", " x "},
        {"<p>^ab</p>", " x ", "&nbsp;x "},
        {"<p>ab^</p>", " x ", " x&nbsp;"},
        {"<p>a ^b</p>", " x ", "&nbsp;x "},
        {"<p>a^ b</p>", " x ", " x&nbsp;"},
        {"<p>a<b>c^</b>d</p>", " x ", " x "},
        {"<p><b></b>^a</p>", " x ", "&nbsp;x "},
        {"<p>a<br>^b</p>", " x ", "&nbsp;x "},
        {"<p>a<img src=\"i.gif\">^b</p>", " x ", " x "},
        {"<table><tr><td>^a</td></tr></table>", " x", "&nbsp;x"},
        {"<ul><li>a^</li><li>b</li></ul>", "x ", "x&nbsp;"},
        {"<pre>a ^b</pre>", " x ", " x "},
        {"<p>a^b</p>", "x", "x"},
        {"<p>a^b</p>", " ", " "},
        {"<p>a ^</p>", " ", "&nbsp;"},
    };
    for (const auto& c : cases) {
        auto doc = Document::create();
        doc->body()->setInnerHTML(c.body);
        const BoundaryPoint at = Marked(*doc);
        ASSERT_TRUE(at.node) << c.body;
        std::string html = c.html;
        keepEdgeSpaces(html, at, at);
        EXPECT_EQ(html, c.kept) << c.body << " [" << c.html << "]";
    }
}

}  // namespace
