// TextRange_test.cpp - text ranges and the selection: text and HTML of a range, moves, finding,
// pasting, control selections, and ranges that stay valid while the tree changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/dom/Document.h"
#include "platform/dom/InnerText.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

using namespace platform::dom;

namespace {

std::shared_ptr<Document> withBody(const std::string& body) {
    auto doc = Document::create();
    doc->body()->setInnerHTML(body);
    return doc;
}

std::shared_ptr<TextRange> find(Document& doc, const std::string& text) {
    auto r = doc.selection().createRange();
    r->expand("textedit");
    EXPECT_TRUE(r->findText(text)) << text;
    return r;
}

TEST(TextRange, WholeElementContentGivesTheElement) {
    auto doc = withBody("<p>a <b>bold</b> word</p>");
    auto r = find(*doc, "bold");
    EXPECT_EQ(r->text(), "bold");
    EXPECT_EQ(r->parentElement()->tagName(), "B");
    EXPECT_EQ(r->htmlText(), "<B>bold</B>");
    EXPECT_EQ(r->htmlText(), r->parentElement()->outerHTML());
    auto part = find(*doc, "ol");
    EXPECT_EQ(part->htmlText(), "ol");
    auto across = find(*doc, "a bo");
    EXPECT_EQ(across->htmlText(), "a <B>bo</B>");
    EXPECT_EQ(across->parentElement()->tagName(), "P");
}

TEST(TextRange, FindTextOptions) {
    auto doc = withBody("<p>Cat scatter cat</p>");
    struct {
        long flags;
        long count;
        std::size_t expectedStart;
        bool found;
    } cases[] = {{0, 0, 0, true}, {4, 0, 5, true}, {2, 0, 0, true}, {6, 0, 12, true}};
    for (auto& c : cases) {
        auto r = doc->selection().createRange();
        r->expand("textedit");
        r->collapse(true);
        ASSERT_EQ(r->findText("cat", c.count, c.flags), c.found) << c.flags;
        EXPECT_EQ(r->range().start.offset, c.expectedStart) << c.flags;
    }
    auto r = doc->selection().createRange();
    r->expand("textedit");
    EXPECT_FALSE(r->findText("dog"));
}

// Text set into a range reads back as it was set, blanks at its ends and runs of them included,
// and a search finds exactly that text again; white space that only lays out the markup between
// blocks is no text.
TEST(TextRange, TextPutInReadsBackAsPut) {
    const char* texts[] = {" cat", " ,", "a  b", "cat ", "  "};
    for (const char* put : texts) {
        SCOPED_TRACE(std::string("[") + put + "]");
        auto doc = withBody("<p>one two three</p>");
        auto r = find(*doc, "two");
        r->setText(put);
        r->moveStart("character", -static_cast<long>(std::string(put).size()));
        EXPECT_EQ(r->text(), put);
        auto again = doc->selection().createRange();
        again->expand("textedit");
        ASSERT_TRUE(again->findText(put, 0, 4));
        EXPECT_EQ(again->text(), put);
    }
    auto doc = withBody("<p>one </p>\n  <p>two</p>");
    auto all = doc->selection().createRange();
    all->expand("textedit");
    EXPECT_EQ(all->text(), "one \r\ntwo");
}

// Searching down reads the text from the range's start on: occurrences across elements, whole
// words decided by the text after a text node's end, and the limit of a range that is not collapsed.
TEST(TextRange, FindTextAcrossElementsAndWithinTheRange) {
    auto doc = withBody("<p>ca<b>t</b> cats <i>cat</i></p><p>cat</p>");
    struct {
        long flags;
        std::size_t skip;  // occurrences passed over first
        const char* parent;
    } cases[] = {{0, 0, "P"}, {0, 1, "P"}, {2, 1, "I"}, {2, 2, "P"}};
    for (auto& c : cases) {
        auto r = doc->selection().createRange();
        r->expand("textedit");
        r->collapse(true);
        for (std::size_t k = 0; k <= c.skip; ++k) {
            if (k) r->collapse(false);
            ASSERT_TRUE(r->findText("cat", 1073741823, c.flags)) << c.flags << " " << k;
        }
        EXPECT_EQ(r->text(), "cat");
        EXPECT_EQ(r->parentElement()->tagName(), c.parent) << c.flags << " " << c.skip;
    }
    // Within a range that ends before the last occurrence.
    auto r = find(*doc, "cats");
    EXPECT_FALSE(r->findText("cat", 0, 2));
    EXPECT_TRUE(r->findText("cats", 0, 2));
}

// The point at an index of the body's texts read one after another.
BoundaryPoint pointAtText(Document& doc, std::size_t index) {
    Text* last = nullptr;
    for (Node* n = doc.body(); n; n = n->nextInTree(doc.body())) {
        if (!n->isText()) continue;
        last = static_cast<Text*>(n);
        if (index < last->length()) return {last->shared_from_this(), index};
        index -= last->length();
    }
    return {last->shared_from_this(), last->length()};
}

// The body's texts one after another, each occurrence in brackets.
std::string marked(Document& doc, const std::vector<std::pair<BoundaryPoint, BoundaryPoint>>& found) {
    std::string out;
    for (Node* n = doc.body(); n; n = n->nextInTree(doc.body())) {
        if (!n->isText()) continue;
        auto* t = static_cast<Text*>(n);
        for (std::size_t i = 0; i <= t->length(); ++i) {
            const BoundaryPoint here{t->shared_from_this(), i};
            for (auto& f : found)
                if (f.second == here) out += ']';
            for (auto& f : found)
                if (f.first == here) out += '[';
            if (i < t->length()) out += t->data()[i];
        }
    }
    return out;
}

// Searching down through a scope and searching up from its end, as the find dialog's two
// directions do, find the same occurrences at the same points: across elements and blocks, whole
// words decided by the text beyond a text node or the scope, letters beyond ASCII, match case.
TEST(TextRange, SearchingDownAndUpFindsTheSameOccurrences) {
    constexpr std::size_t all = std::string::npos;
    const struct {
        const char* body;
        const char* text;
        long flags;  // 2 whole word, 4 match case
        std::size_t from, to;  // the scope in the body's texts; `all` for the whole body
        const char* expected;
    } cases[] = {
        {"<p>ca<b>t</b> cats <i>cat</i></p><p>Cat</p>", "cat", 0, 0, all, "[cat] [cat]s [cat][Cat]"},
        {"<p>ca<b>t</b> cats <i>cat</i></p><p>Cat</p>", "cat", 4, 0, all, "[cat] [cat]s [cat]Cat"},
        {"<p>ca<b>t</b> cats <i>cat</i></p><p>Cat</p>", "cat", 2, 0, all, "[cat] cats [cat][Cat]"},
        {"<p>ca<b>t</b> cats <i>cat</i></p><p>Cat</p>", "CAT", 6, 0, all, "cat cats catCat"},
        {"<p>cat<b>s</b> <i>cat</i>s scat cat</p>", "cat", 2, 0, all, "cats cats scat [cat]"},
        // Two blocks, or a BR, stand apart: nothing is found across them, and a word ends there.
        {"<p>ab</p><p>cd</p>", "bc", 0, 0, all, "abcd"},
        {"<div>one<p>two</p>three</div>", "onet", 0, 0, all, "onetwothree"},
        {"<p>one<br>one two</p>", "one", 2, 0, all, "[one][one] two"},
        {"<p>\xC3\xA9" "caf\xC3\xA9 caf\xC3\xA9\xC2\xA0" "caf\xC3\xA9 caf\xC3\xA9\xC3\xA9</p>", "caf\xC3\xA9", 2, 0, all,
         "\xC3\xA9" "caf\xC3\xA9 [caf\xC3\xA9]\xC2\xA0[caf\xC3\xA9] caf\xC3\xA9\xC3\xA9"},
        // A scope: only what lies within it, whole words decided by the text beyond its edges.
        {"<p>cats cat cat scat</p>", "cat", 0, 1, 17, "cats [cat] [cat] s[cat]"},
        {"<p>cats cat cat scat</p>", "cat", 2, 0, 3, "cats cat cat scat"},
        {"<p>cats cat cat scat</p>", "cat", 2, 5, 8, "cats [cat] cat scat"},
        {"<p>one cat</p><p>dog</p>", "cat", 2, 4, 7, "one [cat]dog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + c.text + " " + std::to_string(c.flags) + " " + std::to_string(c.from));
        auto doc = withBody(c.body);
        auto scope = doc->selection().createRange();
        scope->expand("textedit");
        if (c.to != all) {
            scope->range().start = pointAtText(*doc, c.from);
            scope->range().end = pointAtText(*doc, c.to);
        }
        std::vector<std::pair<BoundaryPoint, BoundaryPoint>> down, up;
        for (auto r = scope->duplicate(); r->findText(c.text, 1, c.flags);) {
            down.emplace_back(r->range().start, r->range().end);
            r->setEndPoint("StartToEnd", *r->duplicate());
            r->setEndPoint("EndToEnd", *scope);
            if (r->range().collapsed()) break;
        }
        auto r = scope->duplicate();
        r->collapse(false);
        while (r->findText(c.text, -1, c.flags) && r->compareEndPoints("StartToStart", *scope) >= 0) {
            up.emplace_back(r->range().start, r->range().end);
            r->collapse(true);
        }
        std::reverse(up.begin(), up.end());
        EXPECT_EQ(marked(*doc, down), c.expected);
        EXPECT_EQ(marked(*doc, up), c.expected);
        EXPECT_TRUE(down == up);
    }
}

TEST(TextRange, MovesByCharacterAndWord) {
    auto doc = withBody("<p>one <i>two</i> three</p>");
    auto r = find(*doc, "one");
    r->collapse(true);
    EXPECT_EQ(r->moveEnd("word", 1), 1);
    EXPECT_EQ(r->text(), "one ");
    EXPECT_EQ(r->moveEnd("character", 3), 3);
    EXPECT_EQ(r->text(), "one two");
    EXPECT_EQ(r->moveStart("character", -5), 0);
    EXPECT_EQ(r->moveStart("word", 1), 1);
    EXPECT_EQ(r->text(), "two");
    EXPECT_EQ(r->moveEnd("character", 100), 6);
    EXPECT_EQ(r->text(), "two three");
}

// Word by word over paragraphs with a line's end between them: every move goes on, words end at
// the paragraph's edge, and the walk ends at the page's end.
TEST(TextRange, AWordWalkCrossesParagraphsAndEnds) {
    auto doc = withBody("<p>one two.</p>\n<p>three</p>\n<p>four <b>five</b>.</p>");
    auto r = doc->selection().createRange();
    r->expand("textedit");
    r->collapse(true);
    std::vector<std::string> words;
    for (int guard = 0; guard < 40; ++guard) {
        auto w = r->duplicate();
        if (w->moveEnd("word", 1) == 0) break;
        words.push_back(w->text());
        auto before = r->duplicate();
        if (r->move("word", 1) == 0) break;
        ASSERT_GT(r->compareEndPoints("StartToStart", *before), 0) << ::testing::PrintToString(words);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"one ", "two", ".", "three", "four ", "five", "."}));
}

// Every point of the body, in document order: each child position of each node and each
// character boundary of each text.
std::vector<BoundaryPoint> pointsOf(Node& root) {
    std::vector<BoundaryPoint> out;
    auto add = [&](Node& n) {
        if (n.isText()) {
            const std::string& d = static_cast<Text&>(n).data();
            for (std::size_t i = 0; i <= d.size(); ++i)
                if (i == d.size() || (static_cast<unsigned char>(d[i]) & 0xC0) != 0x80) out.push_back({n.shared_from_this(), i});
        } else {
            for (std::size_t i = 0; i <= n.childNodes().size(); ++i) out.push_back({n.shared_from_this(), i});
        }
    };
    for (Node* n = &root; n; n = n->nextInTree(&root)) add(*n);
    std::stable_sort(out.begin(), out.end(), [](const BoundaryPoint& a, const BoundaryPoint& b) { return comparePoints(a, b) < 0; });
    return out;
}

// The text of a range is read where it stands; it is what a copy of the range's content reads: the
// copy's text as innerText gives it, or in preformatted text its characters. Every range between
// two points of a page of blocks, line breaks, lists, a table, hidden and preformatted text.
TEST(TextRange, TextOfEveryRangeIsTheTextOfItsCopy) {
    auto doc = withBody(
        "<h1>Title</h1>\n<p>One <b>bold <i>d\xC3\xA9" "ep</i></b> word,<br>next line</p>\n  <ul><li>first</li> <li>second</li></ul>"
        "<pre>keep   this\n  <b>text</b></pre><p>a<script>var x;</script>b<!-- note -->c&nbsp;d</p>"
        "<table><tr><td>cell one</td><td> </td></tr></table>\n<div>  <p>inner</p>  </div><textarea>raw  text</textarea>");
    const auto points = pointsOf(*doc->body());
    auto range = doc->createLiveRange();
    TextRange text(doc, range);
    for (std::size_t a = 0; a < points.size(); ++a)
        for (std::size_t b = a; b < points.size(); ++b) {
            range->start = points[a];
            range->end = points[b];
            auto holder = doc->createElement("div");
            for (auto& n : cloneContents(*range)) holder->appendChild(n);
            const Element* in = elementOf(range->commonAncestor());
            const std::string copied = in && (in->is("pre") || in->is("textarea")) ? holder->textContent()
                                                                                    : innerTextOf(*holder, TextForm::Held);
            ASSERT_EQ(text.text(), copied) << a << ".." << b << ": " << holder->innerHTML();
        }
}

TEST(TextRange, PasteHtmlAndTextReplaceTheRange) {
    auto doc = withBody("<p>one two three</p>");
    auto r = find(*doc, "two");
    r->pasteHTML("<b>2</b>");
    EXPECT_EQ(doc->body()->innerHTML(), "<P>one <B>2</B> three</P>");
    r->setText("&");
    EXPECT_EQ(doc->body()->innerHTML(), "<P>one <B>2</B>&amp; three</P>");
}

// Text and markup of several blocks split the paragraph they go into: the lines of a text become
// paragraphs (not in preformatted text), a pasted plain paragraph's content joins the text around
// it (a heading stays a block of its own), and no empty paragraph is left behind.
TEST(TextRange, SeveralLinesOrBlocksSplitTheParagraph) {
    struct Row {
        const char* body;
        const char* text;
        const char* html;
        const char* after;
    } rows[] = {
        {"<p>ab two</p>", "line one\r\nline two", nullptr, "<P>abline one</P><P>line two</P>"},
        {"<pre>ab two</pre>", "one\ntwo", nullptr, "<PRE>abone\ntwo</PRE>"},
        {"<p>ab two</p>", nullptr, "<p>pasted</p>", "<P>abpasted</P>"},
        {"<p>ab two cd</p>", nullptr, "<p>one</p><h2>two</h2>", "<P>abone</P><H2>two</H2><P> cd</P>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        auto doc = withBody(row.body);
        auto r = find(*doc, " two");
        if (row.text) r->setText(row.text);
        else r->pasteHTML(row.html);
        EXPECT_EQ(doc->body()->innerHTML(), row.after);
    }
}

TEST(TextRange, RangesStayValidWhileTheTreeChanges) {
    auto doc = withBody("<p>one two</p><p>three</p>");
    auto r = find(*doc, "three");
    auto first = doc->body()->children()[0];
    first->setOuterHTML("<h1>new heading</h1><p>more</p>");
    EXPECT_EQ(r->text(), "three");
    doc->body()->children()[2]->setInnerHTML("gone");
    EXPECT_TRUE(r->range().collapsed());
    EXPECT_EQ(r->text(), "");
}

TEST(Selection, TypesAndControlRanges) {
    auto doc = withBody("<p>text <img src=a.gif> more</p>");
    Selection& sel = doc->selection();
    EXPECT_EQ(sel.type(), "None");
    find(*doc, "text")->select();
    EXPECT_EQ(sel.type(), "Text");
    auto img = doc->getElementsByTagName("img")[0];
    ControlRange(doc, {img}).select();
    EXPECT_EQ(sel.type(), "Control");
    EXPECT_EQ(sel.createRange(), nullptr);
    auto controls = sel.createControlRange();
    ASSERT_EQ(controls->length(), 1);
    EXPECT_EQ(controls->commonParentElement(), img);
    sel.clear();
    EXPECT_EQ(doc->body()->innerHTML(), "<P>text  more</P>");
    EXPECT_EQ(sel.type(), "None");
}

}  // namespace

namespace {

// The word move from a point of a text read one character at a time with the document's own
// steps; null where a step reaches the text's end before the next word's start.
std::optional<WordInText> wordStepByStep(const BoundaryPoint& from, const Node& root) {
    BoundaryPoint p = from;
    auto inText = [&] { return p.node == from.node && p.offset < from.node->nodeLength(); };
    if (!inText()) return std::nullopt;
    const char32_t c = charAfter(p, root);
    if (c == 0) return std::nullopt;
    if (isWordChar(c)) {
        while (inText() && isWordChar(charAfter(p, root))) stepForward(p, root);
    } else if (!isSpaceChar(c)) {
        stepForward(p, root);
    }
    if (!inText()) return std::nullopt;
    const std::size_t wordEnd = p.offset;
    while (inText() && isSpaceChar(charAfter(p, root))) stepForward(p, root);
    if (!inText()) return std::nullopt;
    return WordInText{wordEnd, p.offset};
}

}  // namespace

// The reading of a word inside one text answers, at every point of every text of a page of many
// shapes (blanks of each kind, punctuation, apostrophes, characters beyond ASCII, a nul, words
// at a text's edges), what the character steps give, and nothing where they leave the text.
TEST(TextRange, AWordInsideOneTextIsWhatTheCharacterStepsRead) {
    auto doc = withBody(
        "<p>one  two\tthree\r\nfour&nbsp;five, six.seven it's 'quoted' d\xC3\xA9j\xC3\xA0 caf\xC3\xA9\xC2\xA0"
        "bar x_y 42 \xE2\x80\x99tis \xF0\x9F\x98\x80ok end</p><p><b>bold</b>tail.<i> lead</i>  </p>"
        "<pre>  a  b \n c</pre><p>...?! x</p>");
    doc->body()->appendChild(doc->createTextNode(std::string("nul\0here x", 10)));
    const Node& root = *doc->body();
    long answered = 0, left = 0;
    for (const auto& p : pointsOf(*doc->body())) {
        if (!p.node->isText()) continue;
        const auto read = wordInText(static_cast<const Text&>(*p.node).data(), p.offset);
        const auto stepped = wordStepByStep(p, root);
        ASSERT_EQ(read.has_value(), stepped.has_value()) << static_cast<const Text&>(*p.node).data() << " @" << p.offset;
        if (!read) {
            ++left;
            continue;
        }
        ++answered;
        EXPECT_EQ(read->wordEnd, stepped->wordEnd) << static_cast<const Text&>(*p.node).data() << " @" << p.offset;
        EXPECT_EQ(read->next, stepped->next) << static_cast<const Text&>(*p.node).data() << " @" << p.offset;
    }
    // Both kinds of point are on the page.
    EXPECT_GT(answered, 0);
    EXPECT_GT(left, 0);
}

// Where the blanks after a point end is where the character steps over them stop, read as the
// point before the character there in its own text; from every point of every text of pages of
// many shapes (blanks of each kind across paragraphs, a list, a table, line breaks, hidden and
// preformatted text, a comment, characters beyond ASCII, a nul, the body's end). Where the reading
// answers nothing, only blanks lay before the body's end or a node on the way held something else.
TEST(TextRange, TheBlanksAfterAPointEndWhereTheCharacterStepsStop) {
    auto doc = withBody(
        "<p>one.</p>\n  <p>two . </p><p>\t\r\nthree&nbsp;</p>\n<ul><li>four;</li>\n <li> five</li></ul>"
        "<table><tr><td>six </td><td> </td><td>\xC3\xA9 seven</td></tr></table><p>eight<br> <br>nine</p>"
        "<p>ten<script> var x; </script> eleven<script>  </script> twelve</p><pre> thirteen \n fourteen </pre>"
        "<p>fifteen <!-- note --> sixteen</p><div> <p> seventeen</p> </div><p><b> </b><i> eighteen</i></p>"
        "<p>\xE2\x80\x99tis x</p>");
    doc->body()->appendChild(doc->createTextNode(std::string(" \0nul   ", 8)));
    const Node& root = *doc->body();
    long answered = 0, left = 0;
    for (const auto& p : pointsOf(*doc->body())) {
        if (!p.node->isText()) continue;
        BoundaryPoint stepped = p;
        while (isSpaceChar(charAfter(stepped, root))) stepForward(stepped, root);
        const bool ended = charAfter(stepped, root) == 0 && !nextTextNode(stepped.node.get(), &root) &&
                           stepped.offset >= stepped.node->nodeLength();
        // The point before that character in its own text.
        if (stepped.offset >= stepped.node->nodeLength())
            if (Text* next = nextTextNode(stepped.node.get(), &root)) stepped = {next->self(), 0};
        const auto read = afterBlanks(p, root);
        const std::string where = static_cast<const Text&>(*p.node).data() + " @" + std::to_string(p.offset);
        if (!read) {
            ++left;
            if (ended) continue;
            // Something other than blanks stood on the way: a comment, or text that is not shown.
            bool other = false;
            for (const Node* n = p.node->nextInTree(&root); n && n != stepped.node.get(); n = n->nextInTree(&root))
                other = other || n->nodeType() == NodeType::Comment || (n->isText() && !isShownText(*n));
            EXPECT_TRUE(other) << where;
            continue;
        }
        ++answered;
        EXPECT_EQ(read->node, stepped.node) << where;
        EXPECT_EQ(read->offset, stepped.offset) << where;
    }
    EXPECT_GT(answered, 0);
    EXPECT_GT(left, 0);
}
