// Containers_test.cpp - CAttribute, CAttributeCollection, CSet and the two command lists.
#include <gtest/gtest.h>

#include <map>

#include "editor/foundation/AttributeCollection.h"
#include "editor/foundation/CommandDefList.h"
#include "editor/foundation/MenuCmdStateList.h"
#include "editor/foundation/Set.h"
#include "platform/com/ComError.h"

using namespace scrivane;

namespace {

// With hasValue false the attribute is a bare name, and its value decides whether it is written at
// all: "True" gives the name, "False" gives nothing.
std::shared_ptr<CAttribute> attr(const char* name, const char* value, bool hasValue = true) {
    auto a = std::make_shared<CAttribute>();
    a->Init(name, value, hasValue);
    return a;
}

// An element of the edited document that records what is written onto it.
class FakeElement : public IHTMLElement {
public:
    std::string tag = "TD", outer;
    std::map<std::string, std::string> attributes;
    std::string css, cls;
    std::string tagName() const override { return tag; }
    std::string outerHTML() const override { return outer; }
    std::string innerHTML() const override { return ""; }
    long childElementCount() const override { return 0; }
    void setAttribute(const std::string& n, const std::string& v) override { attributes[n] = v; }
    // Stores the marker "<true>" whatever flag is passed, so a test can tell that the boolean
    // setter was used and not setAttribute.
    void setBooleanAttribute(const std::string& n, bool) override { attributes[n] = "<true>"; }
    void removeAttribute(const std::string& n) override { attributes.erase(n); }
    // Style and class land outside the attributes map, which shows that they went through their
    // own setters.
    void setStyleCssText(const std::string& v) override { css = v; }
    void setClassName(const std::string& v) override { cls = v; }
};

}  // namespace

TEST(Attribute, HtmlAndXhtmlTexts) {
    // A bare name keeps its case in HTML, while XHTML writes it in lower case and repeats it as
    // the value. A name with a value is in lower case in HTML too, and an empty name or empty
    // value produces no text.
    EXPECT_EQ(attr("noWrap", "True", false)->toHtml(), " noWrap");
    EXPECT_EQ(attr("noWrap", "True", false)->toXhtml(), " nowrap=\"nowrap\"");
    EXPECT_EQ(attr("width", "", true)->toHtml(), "");
    EXPECT_EQ(attr("width", "", true)->toXhtml(), "");
    EXPECT_EQ(attr("Title", "a&b", true)->toHtml(), " title=\"a&amp;b\"");
    EXPECT_EQ(attr("", "x", true)->toHtml(), "");
}

TEST(AttributeCollection, ParsesAttributeText) {
    CAttributeCollection c;
    // One text covers runs of blanks, a bare name, blanks around "=" and a quoted value that holds
    // a blank itself.
    c.AddFromHtml("  width='100%'   nowrap  border = 1   class='a b'");
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c.DebugText(), "width(100%) nowrap(True) border(1) class(a b) ");
    EXPECT_TRUE(c.Item("nowrap") && !c.Item("nowrap")->HasHtmlValue());
    EXPECT_EQ(c.toHtml(), " width=\"100%\" nowrap border=\"1\" class=\"a b\"");
    EXPECT_EQ(c.toXhtml(), " width=\"100%\" nowrap=\"nowrap\" border=\"1\" class=\"a b\"");

    CAttributeCollection twice;
    // Names match without regard to case and the later one wins, with its own spelling and value.
    // Positions count from 1.
    twice.AddFromHtml("align=1 ALIGN=2");
    ASSERT_EQ(twice.Count(), 1);
    EXPECT_EQ(twice.Item(1)->NodeName(), "ALIGN");
    EXPECT_EQ(twice.Item(1)->nodeValue(), "2");

    CAttributeCollection tab;
    // The tab ends the name, so width is stored as a bare name and 5 does not become its value.
    tab.AddFromHtml("width\t=5");  // only blanks may stand before "="
    EXPECT_FALSE(tab.Item("width")->HasHtmlValue());
}

TEST(AttributeCollection, AddReplaceDuplicateAndWrittenRules) {
    CAttributeCollection c;
    c.Add(attr("a", "1"), "a");
    c.Add(attr("b", "2"), "b");
    c.Add(attr("a", "3"), "a");  // key taken: nothing
    EXPECT_EQ(c.DebugText(), "a(1) b(2) ");
    // Replacing takes the old entry out and appends the new one, so the order changes from a, b to
    // b, A.
    c.AddReplace(attr("A", "4"), "A");
    EXPECT_EQ(c.DebugText(), "b(2) A(4) ");
    // Both of these are members of the collection, yet neither shows up in the written HTML.
    c.Add(attr("gone", "False", false), "gone");
    c.Add(attr("empty", "", true), "empty");
    EXPECT_EQ(c.toHtml(), " b=\"2\" a=\"4\"");
    EXPECT_EQ(c.Item("missing"), nullptr);
    EXPECT_THROW(c.Remove("missing"), platform::com::ComError);

    CAttributeCollection copy = c.duplicate();
    // The copy has its own list but shares the attribute objects, so a value changed through the
    // copy shows in the original.
    copy.Item("b")->nodeValue("changed");
    EXPECT_EQ(c.Item("b")->nodeValue(), "changed");
}

TEST(AttributeCollection, IntersectWithMatchingValues) {
    CAttributeCollection mine, theirs;
    mine.AddFromHtml("align=left width=5 height=2");
    theirs.AddFromHtml("ALIGN=Left width=6");
    // With true, name and value must both match, without regard to case: left meets Left, width 5
    // against 6 is dropped, and height has no partner.
    mine.Intersect(theirs, true);
    EXPECT_EQ(mine.DebugText(), "align(left) ");

    CAttributeCollection names;
    names.AddFromHtml("align=left width=5 height=2");
    // With false the names alone decide, and the receiver's own values stay: width remains 5
    // although the other side has 6.
    names.Intersect(theirs, false);
    EXPECT_EQ(names.DebugText(), "align(left) width(5) ");
}

TEST(AttributeCollection, FromAndOntoAnElement) {
    FakeElement e;
    e.outer = "<TD style=\"width:40px\" class=x nowrap>cell</TD>";
    CAttributeCollection c;
    c.AddFromHTMLElement(e);
    // The width:40px of the style comes back as a separate width of 40, added after the parsed
    // attributes, and the style itself reads back empty.
    EXPECT_EQ(c.DebugText(), "style() class(x) nowrap(True) width(40) ");

    CAttributeCollection w;
    w.AddFromHtml("style='color:red' class='' nowrap title=t");
    w.Add(attr("off", "False", false), "off");
    // Both attributes are set beforehand so that their removal can be seen: the empty class and
    // the bare "False" each take the existing attribute off the element.
    e.attributes = {{"class", "old"}, {"off", "1"}};
    w.UpdateHTMLElement(e);
    EXPECT_EQ(e.css, "color:red");
    EXPECT_EQ(e.cls, "");
    EXPECT_EQ(e.attributes.count("class"), 0u);
    EXPECT_EQ(e.attributes.count("off"), 0u);
    EXPECT_EQ(e.attributes["nowrap"], "<true>");
    EXPECT_EQ(e.attributes["title"], "t");
}

namespace {
struct Tag : ISetElement {
    explicit Tag(std::string k) : key(std::move(k)) {}
    std::string key;
    std::string ElementKey() const override { return key; }
};
}  // namespace

TEST(Set, MembersKeysAndCombinations) {
    CSet s;
    s.Add(std::string("Tag"));
    s.Add(std::string("TAG"));
    EXPECT_EQ(s.Count(), 1);
    EXPECT_TRUE(s.IsMember(std::string("tag")));
    EXPECT_FALSE(s.Item(std::string("missing")).has_value());
    EXPECT_THROW(s.Remove(std::string("missing")), platform::com::ComError);
    auto element = std::make_shared<Tag>("td");
    s.Add(element);
    // Membership goes by ElementKey without regard to case, not by identity, so a different object
    // with key TD is found.
    EXPECT_TRUE(s.IsMember(std::make_shared<Tag>("TD")));
    EXPECT_EQ(std::get<std::shared_ptr<ISetElement>>(*s.Item(std::string("td"))), element);

    CSet ab, a, c;
    ab.Add(std::string("a"));
    ab.Add(std::string("b"));
    a.Add(std::string("a"));
    c.Add(std::string("c"));
    // The argument is the smaller set: this asks whether {a} lies within {a, b}.
    EXPECT_TRUE(ab.IsSubset(a));
    EXPECT_FALSE(ab.IsSubset(c));
    EXPECT_FALSE(ab.IsEqual(&a));
    EXPECT_FALSE(ab.IsEqual(nullptr));
    CSet same = ab.duplicate();
    EXPECT_TRUE(ab.IsEqual(&same));

    CSet u = a.duplicate();
    u.Union(c);
    // The union appends only new keys, giving a, c, b, so position 2 holds c.
    u.Union(ab);
    EXPECT_EQ(u.Count(), 3);
    EXPECT_EQ(CSet::KeyOf(*u.Item(2)), "c");
    u.Intersect(ab);
    EXPECT_EQ(u.Count(), 2);
    // The kept members keep their order, and are found by key and position.
    EXPECT_EQ(CSet::KeyOf(*u.Item(1)), "a");
    EXPECT_EQ(CSet::KeyOf(*u.Item(2)), "b");
    EXPECT_TRUE(u.IsMember(std::string("B")));
    EXPECT_FALSE(u.IsMember(std::string("c")));

    CSet target = ab.duplicate();
    CSet ca;
    ca.Add(std::string("b"));
    ca.Add(std::string("c"));
    ca.Add(std::string("a"));
    // Members are removed in the order of ca: b goes, c is missing and throws, and a is never
    // reached. What was already removed is not put back.
    EXPECT_THROW(target.Subtract(ca), platform::com::ComError);  // stops at "c"
    EXPECT_EQ(target.Count(), 1);
    EXPECT_TRUE(target.IsMember(std::string("a")));
}

TEST(CommandDefList, ExactNamesCaseFreeKeys) {
    CCommandDefList list;
    EXPECT_FALSE(list.CanAdd(""));
    EXPECT_FALSE(list.CanAdd("#text"));
    list.Add("cmdbold", "standard");
    EXPECT_TRUE(list.CanAdd("CMDBOLD"));
    // Exists compares the exact spelling, while Item finds the same entry in any case. CanAdd
    // judges the name alone and accepts one that is already taken.
    EXPECT_FALSE(list.Exists("CMDBOLD"));
    EXPECT_TRUE(list.Exists("cmdbold"));
    ASSERT_NE(list.Item("CMDBOLD"), nullptr);
    EXPECT_EQ(list.Item("CMDBOLD")->FeatureName, "standard");
    // A taken name raises no error: the first definition stays, and the result of Add is not the
    // stored entry.
    auto unstored = list.Add("cmdbold", "table");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_NE(list.Item("cmdbold"), unstored);
    EXPECT_EQ(list.Item("absent"), nullptr);
    list.Remove("absent");
    list.Clear();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(MenuCmdStateList, KeysPositionsAndErrors) {
    CMenuCmdStateList list;
    auto bold = list.Add("cmdbold", 1, true, false, "cmdbold");
    EXPECT_TRUE(bold->AppliedEnabled());
    EXPECT_EQ(bold->Index, 1);
    // An entry with an empty key can be reached by position only.
    list.Add("cmdital", 2, false, false, "");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.Exists("cmdital"));
    EXPECT_EQ(list.Item(2)->CmdName, "cmdital");
    EXPECT_EQ(list.Item("CMDBOLD"), bold);
    // Unlike CCommandDefList, this list throws for an unknown key, a key already taken and a
    // position out of range.
    EXPECT_THROW(list.Item("missing"), platform::com::ComError);
    EXPECT_THROW(list.Add("cmdbold", 3, false, false, "cmdbold"), platform::com::ComError);
    EXPECT_THROW(list.Remove(7), platform::com::ComError);
    list.Remove("cmdbold");
    EXPECT_EQ(list.Item(1)->CmdName, "cmdital");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(MenuCmdStateInfo, RequestsOfARefresh) {
    CMenuCmdStateInfo s;
    s.Reset();
    EXPECT_FALSE(s.ChangeState());
    EXPECT_FALSE(s.Enabled());
    EXPECT_TRUE(s.AppliedEnabled());
    // Disable followed by Enable ends at the state already applied, so no change is requested.
    s.Disable();
    s.Enable();
    EXPECT_TRUE(s.Enabled());
    EXPECT_FALSE(s.ChangeState());
    s.Reset();
    s.Disable();
    EXPECT_TRUE(s.ChangeState());
    // Reset carries the pending request over into the applied state, which is why AppliedEnabled
    // is false afterwards.
    s.Reset();
    EXPECT_FALSE(s.AppliedEnabled());
}
