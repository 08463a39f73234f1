// Kinds_test.cpp - the collection's kinds: made on demand, detached or stored by mode, their keys,
// ids, the element names that stand for them, and the safe elements of the document.
#include "editor/customtags/tests/CustomTagsRig.h"
#include "platform/com/ComError.h"

using namespace scrivane;
using namespace scrivane::testing;

TEST(Kinds, DetachedOutsideXmlModeStoredInIt) {
    TagsRig rig;
    const long before = rig.tags.Count();
    // Outside XML mode the kind is made but not stored: the count stays the same and the
    // description is marked as hidden. NVLANGSRVR is stored in either mode, so asking for it gives
    // the collection's own object.
    CustomTagPtr hidden = rig.tags.SureTag("mytag");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->TagDescription(), "Hidden - mytag");
    EXPECT_EQ(rig.tags.Count(), before);
    EXPECT_EQ(rig.tags.SureTag("NVLANGSRVR")->TagType(), 4);
    EXPECT_EQ(rig.tags.SureTag("NVLANGSRVR"), rig.tags.Item("NVLANGSRVR"));

    rig.xml();
    CustomTagPtr stored = rig.tags.SureTag("mytag");
    EXPECT_EQ(rig.tags.SureTag("mytag"), stored);
    EXPECT_EQ(stored->TagDescription(), "mytag");
    // Exists compares the key exactly, while Item finds it in any case. Add also ignores case when
    // it looks for duplicates, so "MYTAG" throws.
    EXPECT_FALSE(rig.tags.Exists("MyTag"));  // stored as "mytag"
    EXPECT_EQ(rig.tags.Item("MyTag"), stored);
    EXPECT_THROW(rig.tags.Add("x", 1, false, "", "", 0, 0, false, false, "", "MYTAG"), platform::com::ComError);
    // The stored kind is passed over while tags are not shown, and a separate one is handed out
    // instead.
    rig.tags.ShowTags(false);
    EXPECT_NE(rig.tags.SureTag("mytag"), stored);
}

TEST(Kinds, LookupsByLocalNameAndCopies) {
    TagsRig rig(kPlainConfig, true);
    CustomTagPtr entry = rig.tags.SureTag("my:entry");
    // This lookup compares just the part after the colon, in any case. The full name "my:entry"
    // therefore finds nothing.
    EXPECT_EQ(rig.tags.ItemByTagName("ENTRY"), entry);
    EXPECT_EQ(rig.tags.ItemByTagName("my:entry"), nullptr);
    CustomTagPtr copy = rig.tags.DuplicateTag("my:entry");
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, entry);
    EXPECT_EQ(copy->TagName(), "my:entry");
    EXPECT_EQ(rig.tags.DuplicateTag("missing"), nullptr);
    // A model of 7 is not accepted; the value still reads 0.
    rig.tags.DefTagModel(7);
    EXPECT_EQ(rig.tags.DefTagModel(), 0);
}

TEST(Kinds, StandardElementsKeepTheirMarkup) {
    TagsRig rig;
    CustomTagPtr p = rig.tags.StandardTag("p");
    // Type -1 marks a standard element. The kind is kept after the first request, so a second one
    // in another case gets the same object.
    EXPECT_EQ(p->TagType(), -1);
    EXPECT_EQ(rig.tags.StandardTag("P"), p);
    // A stored kind of another type answers a hidden copy while tags are not shown.
    rig.tags.Add("b", 1, false, "", "", 0, 0, false, false, "", "b");
    EXPECT_EQ(rig.tags.StandardTag("b")->TagDescription(), "Hidden - b");
}

TEST(Kinds, IdsAreNewAndFreeInTheDocument) {
    TagsRig rig;
    const long n = rig.tags.NextIdNumber();
    // The next two numbers are taken by elements of the document, so the new kinds have to skip
    // them: they get n+3 and n+4.
    rig.editor.doc->body()->setInnerHTML("<p id=nvkct" + std::to_string(n + 1) + ">a</p><p id=nvkct" +
                                         std::to_string(n + 2) + ">b</p>");
    CustomTagPtr first = rig.tags.Add("k1", 1, false, "", "", 0, 0, false, false, "", "k1");
    CustomTagPtr second = rig.tags.Add("k2", 1, false, "", "", 0, 0, false, false, "", "k2");
    EXPECT_EQ(first->ElementId(), "nvkct" + std::to_string(n + 3));
    EXPECT_EQ(second->ElementId(), "nvkct" + std::to_string(n + 4));
    // Without an editing surface there are no ids.
    CCustomTagsColl alone(&rig.registry);
    alone.Init(&rig.store, &rig.path, &rig.locale, nullptr, nullptr);
    EXPECT_EQ(alone.Add("k", 1, false, "", "", 0, 0, false, false, "", "k")->ElementId(), "");
}

TEST(Kinds, HiddenKindsAndElementNames) {
    TagsRig rig(kPlainConfig, true);
    const struct {
        const char* name;
        int type;
        bool icon;
        bool hidden;
        const char* wrapper;  // in XML mode
    } cases[] = {
        {"script", 1, false, true, "span"}, {"NVLANGSRVR", 4, false, true, "span"}, {"param", 2, false, true, "table"},
        {"note", 1, false, false, "span"},  {"glyph", 1, true, false, "img"},       {"box", 3, false, false, "table"},
        {"object", -1, false, true, "object"},
    };
    // The names decide which kinds are hidden. The wrapper follows type and icon: types 2 and 3
    // give a table, an inline kind with an icon an img, and type -1 keeps the element's own name.
    for (const auto& c : cases) {
        CCustomTag kind;
        kind.TagName(c.name);
        kind.TagType(c.type);
        kind.TagShowIcon(c.icon);
        EXPECT_EQ(rig.tags.IsHiddenKind(kind), c.hidden) << c.name;
        EXPECT_EQ(rig.tags.WrapperTag(kind), c.wrapper) << c.name;
    }
    CCustomTag table;
    table.TagType(2);
    // Outside XML mode even a block kind of type 2 is wrapped in a span.
    rig.tags.XmlMode(false);
    EXPECT_EQ(rig.tags.WrapperTag(table), "span");
}

TEST(Kinds, SafeElementsOfTheDocument) {
    TagsRig rig;
    rig.editor.doc->body()->setInnerHTML(
        "<span class='SAFE TAG'>a</span><span class='Safe Tag' ctagnomen='x'>b</span><img ctagnomen='y'><b>c</b>");
    auto all = rig.editor.doc->body()->children();
    ASSERT_EQ(all.size(), 4u);
    // The class counts in any case. An element is plain when it has the class but no ctagnomen,
    // and protected when it has either of them, so the bare img with ctagnomen is protected and
    // <b> is not.
    const bool plain[] = {true, false, false, false}, protectedOnes[] = {true, true, true, false};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(rig.tags.IsPlainSafeElement(all[i].get()), plain[i]) << i;
        EXPECT_EQ(rig.tags.IsProtectedElement(all[i].get()), protectedOnes[i]) << i;
    }
    EXPECT_FALSE(rig.tags.IsProtectedElement(nullptr));
}
