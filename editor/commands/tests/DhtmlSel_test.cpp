// DhtmlSel_test.cpp - the selection helper over a caret, a text selection, a selected picture and
// no component at all; the three range tests at their bounds.
#include <gtest/gtest.h>

#include "editor/commands/DhtmlSel.h"
#include "platform/com/ComError.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace scrivane {
namespace {

namespace dom = platform::dom;

// Binds a helper to a document of three paragraphs: mixed text with a bold word, plain "four", and
// a lone picture. The offsets used in the tests count characters in these texts, so changing the
// markup shifts them.
struct Fixture {
    std::shared_ptr<dom::EditingComponent> component = std::make_shared<dom::EditingComponent>();
    CDhtmlSel sel;
    Fixture() {
        component->setDocumentHTML("<html><body><p>one <b>two</b> three</p><p>four</p><p><img src=\"a.gif\"></p></body></html>");
        sel.Init(component, nullptr);
    }
    dom::Document& doc() { return *component->DOM(); }
    dom::Element& p(std::size_t i) { return *doc().getElementsByTagName("p")[i]; }
    // The first child of the paragraph, which must exist: "one " for 0 and "four" for 1, but the
    // picture element, not a text, for 2.
    dom::NodePtr text(std::size_t para) { return p(para).firstChild()->shared_from_this(); }
};

TEST(DhtmlSel, AnUnboundHelperAnswersEmpty) {
    CDhtmlSel sel;
    EXPECT_FALSE(sel.IsControlObject());
    EXPECT_EQ(sel.Element(), nullptr);
    EXPECT_EQ(sel.HTML(), "");
    EXPECT_EQ(sel.Text(), "");
    EXPECT_EQ(sel.RawHTMLLength(), 0);
    EXPECT_EQ(sel.SelectionRange(), nullptr);
    EXPECT_EQ(sel.BodyRange(), nullptr);
    // Only lends elements and a range to the calls below; `sel` itself stays unbound.
    Fixture f;
    EXPECT_FALSE(sel.IsSelectedElement(f.p(0)));
    EXPECT_FALSE(sel.ContainsElement(f.p(0)));
    auto range = f.doc().selection().createRange();
    // Unlike the queries above, which answer empty or false, this one throws when there is no
    // component.
    EXPECT_THROW(sel.SelectionOverlaps(*range), platform::com::ComError);
}

TEST(DhtmlSel, CaretTextAndObjectSelections) {
    Fixture f;
    // A caret inside "one": no text, no HTML and no event, the paragraph as its element.
    int washed = 0;
    // The handler gets the markup by reference, so what it appends must turn up in the result of
    // HTML().
    f.sel.DocWashString.connect([&](std::string& html) {
        ++washed;
        html += "<!--seen-->";
    });
    f.doc().selection().setRange({f.text(0), 2}, {f.text(0), 2});
    EXPECT_EQ(f.sel.Text(), "");
    EXPECT_EQ(f.sel.HTML(), "");
    EXPECT_EQ(washed, 0);
    EXPECT_EQ(f.sel.Element().get(), &f.p(0));
    EXPECT_TRUE(f.sel.IsSelectedElement(f.p(0)));
    // Containing asks for the whole element inside the selection, which a caret cannot give; being
    // selected only needs the caret within it.
    EXPECT_FALSE(f.sel.ContainsElement(f.p(0)));
    ASSERT_TRUE(f.sel.SelectionRange());
    // A caret in another paragraph is not inside this one.
    f.doc().selection().setRange({f.text(1), 1}, {f.text(1), 1});
    EXPECT_FALSE(f.sel.IsSelectedElement(f.p(0)));

    // From the middle of the first paragraph into the second: selected, not contained.
    f.doc().selection().setRange({f.text(0), 2}, {f.text(1), 2});
    EXPECT_TRUE(f.sel.IsSelectedElement(f.p(0)));
    EXPECT_FALSE(f.sel.ContainsElement(f.p(0)));
    EXPECT_TRUE(f.sel.ContainsElement(*f.doc().getElementsByTagName("b").front()));
    // From offset 2 of "one " come "e ", then "two" and " three": 11 characters. The cut leaves
    // out whatever stands between the paragraphs.
    EXPECT_EQ(f.sel.Text().substr(0, 11), "e two three");
    EXPECT_NE(f.sel.HTML().find("<!--seen-->"), std::string::npos);
    // One wash for the single HTML() call with a selection; Text() and the element tests raise
    // none.
    EXPECT_EQ(washed, 1);

    // A picture selected as an object.
    f.doc().selection().selectControls({f.doc().getElementsByTagName("img").front()});
    EXPECT_TRUE(f.sel.IsControlObject());
    EXPECT_EQ(f.sel.Text(), "");
    EXPECT_EQ(f.sel.SelectionRange(), nullptr);
    // The wash handler is still connected, so the exact match also shows that RawHTML() bypasses
    // it.
    EXPECT_EQ(f.sel.RawHTML(), "<IMG src=\"a.gif\">");
    EXPECT_TRUE(f.sel.IsSelectedElement(f.p(1)));
    EXPECT_TRUE(f.sel.ContainsElement(*f.doc().getElementsByTagName("img").front()));
    auto body = f.sel.BodyRange();
    ASSERT_TRUE(body);
    // An object selection has no text range, so it does not overlap even the whole body.
    EXPECT_FALSE(f.sel.SelectionOverlaps(*body));
}

TEST(DhtmlSel, RangeTestsAtTheirBounds) {
    Fixture f;
    // Each call needs a range of its own from BodyRange(), since `word` must keep its bounds while
    // others are made. Offsets run from 0 to 4 in "four".
    auto make = [&](long start, long end) {
        auto r = f.sel.BodyRange();
        r->range().start = {f.text(1), static_cast<std::size_t>(start)};
        r->range().end = {f.text(1), static_cast<std::size_t>(end)};
        return r;
    };
    auto word = make(1, 3);
    struct Case {
        long start, end;
        bool contains, strictly, overlaps;
    };
    // With `word` at 1-3 ("ou"), carets at 1 and 3 and the range 0-1 merely touch a bound: they
    // overlap, but not strictly. The caret at 2 lies inside, so it does both.
    for (const Case& c : {Case{1, 1, false, false, true}, Case{3, 3, false, false, true}, Case{2, 2, false, true, true},
                          Case{0, 4, false, true, true}, Case{0, 1, false, false, true}, Case{1, 3, true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        auto other = make(c.start, c.end);
        // The first range must reach both bounds of the second, equality included: 0-4 and 1-3 do,
        // 0-1 ends too early.
        EXPECT_EQ(CDhtmlSel::RangeContains(*other, *word), c.start <= 1 && c.end >= 3);
        EXPECT_EQ(CDhtmlSel::RangeOverlapsStrictly(*other, *word), c.strictly);
        EXPECT_EQ(CDhtmlSel::RangeOverlaps(*other, *word), c.overlaps);
        (void)c.contains;
    }
}

}  // namespace
}  // namespace scrivane
