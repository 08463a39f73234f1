// Element_test.cpp - attributes, style, markup access and the tree walks of elements.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/dom/Document.h"

using namespace platform::dom;

namespace {

// Parses the markup through the body's setter, so a test that starts here covers the reader as
// well. The caller keeps the returned pointer for as long as it uses raw element pointers into the
// tree.
std::shared_ptr<Document> load(const std::string& body) {
    auto doc = Document::create();
    doc->body()->setInnerHTML(body);
    return doc;
}

TEST(Element, AttributesInOrderNamesWithoutCase) {
    auto doc = Document::create();
    auto e = doc->createElement("font");
    e->setAttribute("face", "Arial");
    e->setAttribute("SIZE", "2");
    // Setting a name again in other letters changes the value only: the place and the first
    // spelling stay, so "face" is still written first.
    e->setAttribute("Face", "Verdana");
    EXPECT_EQ(e->outerHTML(), "<FONT face=Verdana SIZE=2></FONT>");
    EXPECT_EQ(e->attribute("size"), "2");
    EXPECT_TRUE(e->removeAttribute("FACE"));
    EXPECT_FALSE(e->hasAttribute("face"));
    e->setBooleanAttribute("disabled", true);
    EXPECT_EQ(e->outerHTML(), "<FONT SIZE=2 disabled></FONT>");
    EXPECT_EQ(e->typeName(), "HTMLFontElement");
}

// Past a few attributes the element finds them through an index; it answers as the walk did.
TEST(Element, ManyAttributesAnswerAsFewDo) {
    std::string tag = "<p";
    // Gives a0=0 up to a39=39; the A7 added after them repeats a7 in another case and must not
    // become a forty-first attribute.
    for (int i = 0; i < 40; ++i) tag += " a" + std::to_string(i) + "=" + std::to_string(i);
    auto doc = load(tag + " A7=again>x</p>");
    Element* p = doc->body()->children()[0].get();
    ASSERT_EQ(p->attributes().size(), 40u);  // the first of two names wins
    EXPECT_EQ(p->attribute("A7"), "7");
    // A39 changes a39 where it stands, while b is new and goes to the end.
    p->setAttribute("A39", "changed");
    p->setAttribute("b", "new");
    // Taking out the first attribute moves each later one down a place, so the lookups of a39 and
    // b below fail if the index still holds the old positions.
    EXPECT_TRUE(p->removeAttribute("a0"));
    EXPECT_FALSE(p->hasAttribute("a0"));
    EXPECT_EQ(p->attribute("a39"), "changed");
    EXPECT_EQ(p->attribute("B"), "new");
    EXPECT_EQ(p->attributes().back().name, "b");
    EXPECT_EQ(p->attributes()[0].name, "a1");
    auto copy = std::static_pointer_cast<Element>(p->cloneNode(false));
    EXPECT_EQ(copy->attribute("a20"), "20");
}

// Read and written back, a tag with many attributes keeps the rules of one with few: the first
// of two names (in any case) stays, and all are written in their order. A hundred others also
// take the writer's room made at once for a long list.
TEST(Element, ManyAttributesReadAndWriteAsFewDo) {
    // Each filler brings its own leading space: for n = 2 the result is " f0=0 f1=1".
    auto fillers = [](int n) {
        std::string f;
        for (int i = 0; i < n; ++i) f += " f" + std::to_string(i) + "=" + std::to_string(i);
        return f;
    };
    struct Case {
        const char* what;
        std::string in, out;  // with FILL standing for the filler attributes
    } cases[] = {
        {"repeats in other letters", "<p a=1FILL A=2 b=3 B=4>x</p>", "<P a=1FILL b=3>x</P>"},
        {"class and id in their places", "<p a=1FILL id=i class=c>x</p>", "<P a=1FILL id=i class=c>x</P>"},
        {"already in order", "<p class=c id=i FILL>x</p>", "<P class=c id=i FILL>x</P>"},
        {"a server block keeps the places", "<p a=1 <%=x%> id=i FILL class=c>x</p>", "<P a=1 <%=x%> id=i FILL class=c>x</P>"},
        {"a server block once", "<p <%=x%> FILL <%=x%>>x</p>", "<P <%=x%> FILL>x</P>"},
    };
    for (int count : {2, 40, 100}) {
        const std::string fill = fillers(count);
        for (const auto& c : cases) {
            // Keeps one space between attributes: "a=1FILL" becomes "a=1 f0=0 f1=1", and in "id=i
            // FILL" the filler's first space is dropped because one is already there.
            auto expand = [&](std::string text) {
                const auto at = text.find("FILL");
                return at == std::string::npos ? text : text.replace(at, 4, at > 0 && text[at - 1] == ' ' ? fill.substr(1) : fill);
            };
            auto doc = load(expand(c.in));
            EXPECT_EQ(doc->body()->innerHTML(), expand(c.out)) << c.what << ", " << count;
        }
    }
}

TEST(Element, StyleDeclarationsInTheOldForm) {
    auto doc = load("<p style='color: red;font-size:10pt'>x</p>");
    auto p = doc->body()->children()[0];
    EXPECT_EQ(p->style().getPropertyValue("COLOR"), "red");
    p->style().setProperty("font-weight", "bold");
    p->style().removeProperty("color");
    // Any change rewrites the whole attribute: names in capitals, "; " between declarations, the
    // order kept and no semicolon at the end.
    EXPECT_EQ(p->attribute("style"), "FONT-SIZE: 10pt; FONT-WEIGHT: bold");
    // Empty style text takes the attribute away instead of leaving style="".
    p->style().setCssText("");
    EXPECT_FALSE(p->hasAttribute("style"));
}

TEST(Element, MarkupGetAndSet) {
    auto doc = load("<div id=a><p>one</p><p>two<br>three</p></div>");
    auto div = doc->getElementById("a");
    ASSERT_TRUE(div);
    EXPECT_EQ(div->innerText(), "one\r\ntwo\r\nthree");
    auto second = div->children()[1];
    // The paragraph held in "second" leaves the tree here, so the lines after it reach their
    // elements through the div again.
    second->setOuterHTML("<h1>new</h1>tail");
    EXPECT_EQ(div->innerHTML(), "<P>one</P><H1>new</H1>tail");
    div->children()[0]->setInnerText("a\r\nb");
    EXPECT_EQ(div->children()[0]->outerHTML(), "<P>a<BR>b</P>");
    // The position words are matched in any case. The new HR becomes child 0, which moves the
    // paragraph to index 1 for the next call.
    div->children()[0]->insertAdjacentHTML("beforeBegin", "<hr>");
    div->children()[1]->insertAdjacentText("BeforeEnd", "<c>");
    EXPECT_EQ(div->innerHTML(), "<HR><P>a<BR>b&lt;c&gt;</P><H1>new</H1>tail");
    // Only elements are counted: HR is 0, P is 1 and H1 is 2, while "tail" is text and has no
    // index. The new text then stands right before it, giving "plaintail".
    div->children()[2]->setOuterText("plain");
    EXPECT_EQ(div->innerHTML(), "<HR><P>a<BR>b&lt;c&gt;</P>plaintail");
    EXPECT_EQ(div->children()[0]->parentElement(), div.get());
}

TEST(Element, RefusalsRaiseInvalidProcedureCall) {
    auto doc = Document::create();
    auto loose = doc->createElement("p");
    auto br = doc->createElement("br");
    // A call that raises nothing has to be reported here, since the check in the handler would
    // simply not run.
    auto expect5 = [](auto&& f) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    };
    // The element has no parent, so there is nowhere to put a replacement, nor a sibling in the
    // next call.
    expect5([&] { loose->setOuterHTML("<b>x</b>"); });
    expect5([&] { loose->insertAdjacentHTML("BeforeBegin", "x"); });
    expect5([&] { loose->insertAdjacentHTML("Inside", "x"); });
    expect5([&] { br->setInnerHTML("x"); });
    // Appending an element to itself would make a cycle in the tree.
    expect5([&] { loose->appendChild(loose); });
}

TEST(Element, CollectionsInDocumentOrder) {
    auto doc = load("<a name=top></a><p><b id=x>1</b><i name=X>2</i></p><a href=y>l</a>");
    EXPECT_EQ(doc->getElementsByTagName("B").size(), 1u);
    // One match is by id and the other by name, X against x, so both attributes count and case
    // does not.
    EXPECT_EQ(doc->allNamed("x").size(), 2u);
    // Only the A with a name counts: the one with just an href is left out, and so is the named I.
    EXPECT_EQ(doc->anchors().size(), 1u);
    // The walk goes down before it goes on, giving A, P, B, I, A: the paragraph comes before the
    // elements inside it.
    auto all = doc->body()->all();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[1]->tagName(), "P");
    EXPECT_EQ(all[2]->tagName(), "B");
}

}  // namespace
