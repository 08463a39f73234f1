// EdgeSpaces_test.cpp - a space at the edge of markup put at a point of a page stays a space where
// it shows, and becomes a no-break space where white space, a line's edge or a break is beside it;
// the spaces where two texts meet are spelt as the one run they show as, writing only a text whose
// spelling changes.
#include <gtest/gtest.h>

#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/dom/MutationLog.h"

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

// A deletion brought two texts together: the run of spaces they end and begin with is spelt as
// it would be in one text, each text keeping its own spaces, and a text whose spelling stays is
// not written (so the common case, a plain space between words, records no change).
TEST(EdgeSpaces, WhereTwoTextsMeetTheirSpacesAreSpeltAsOneRun) {
    const std::string nb = "\xC2\xA0";
    const struct {
        const char* block;
        std::string text, next;
        std::string spelt, nextSpelt;
        std::size_t writes;
    } cases[] = {
        {"p", "ab ", "cd", "ab ", "cd", 0},
        {"p", "ab", " cd", "ab", " cd", 0},
        {"p", "ab", "cd", "ab", "cd", 0},
        {"p", "ab" + nb, "cd", "ab ", "cd", 1},
        {"p", "ab ", " cd", "ab ", nb + "cd", 1},
        {"p", "ab  ", " cd", "ab " + nb, " cd", 1},
        {"p", "ab" + nb + nb, nb + "cd", "ab " + nb, " cd", 2},
        {"p", "ab ", " ", "ab ", nb, 1},
        {"p", " ", "cd", nb, "cd", 1},
        {"p", " ", " ", nb, nb, 2},
        {"pre", "ab ", " cd", "ab ", " cd", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " [" + c.text + "|" + c.next + "]");
        // The same run in one text, as the deletion spells it, is what the two together hold.
        auto whole = Document::create();
        auto block = whole->createElement(c.block);
        whole->body()->appendChild(block);
        auto joined = whole->createTextNode(c.text + c.next);
        block->appendChild(joined);
        std::size_t caret = c.text.size();
        spellSpacesAround(*joined, caret);
        EXPECT_EQ(joined->data(), c.spelt + c.nextSpelt);

        auto doc = Document::create();
        block = doc->createElement(c.block);
        doc->body()->appendChild(block);
        auto text = doc->createTextNode(c.text), next = doc->createTextNode(c.next);
        block->appendChild(text);
        block->appendChild(next);
        auto log = doc->createMutationLog();
        log->take();
        spellSpacesBetween(*text, *next);
        EXPECT_EQ(text->data(), c.spelt);
        EXPECT_EQ(next->data(), c.nextSpelt);
        EXPECT_EQ(log->take().operations.size(), c.writes);
        EXPECT_EQ(block->childNodes().size(), 2u);
    }
}

}  // namespace
