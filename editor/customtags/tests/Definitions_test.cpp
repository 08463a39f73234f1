// Definitions_test.cpp - tag definitions read from the editor configuration or a definition
// source into kinds, over the built-in kinds every load makes.
#include <fstream>

#include "editor/customtags/tests/CustomTagsRig.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// The attribute text is pasted right after the element name, so it has to begin with a blank of
// its own. The definitions go in unescaped and must already be well-formed markup.
std::string config(const std::string& definitions, const std::string& customtagAttributes = "") {
    return "<config><features><standard/><customtag" + customtagAttributes + ">" + definitions +
           "</customtag></features></config>";
}

// The names come out in the collection's own order, so comparing the result with a vector checks
// the order of the kinds as well as their presence.
std::vector<std::string> names(const CCustomTagsColl& tags) {
    std::vector<std::string> out;
    for (const auto& e : tags.Tags()) out.push_back(e.item->TagName());
    return out;
}

// The kinds a load in XML mode makes with no definitions at all. The order counts, since the list
// is compared element by element with what names() returns; outside XML mode just the last one is
// stored.
const std::vector<std::string> kBuiltIn = {"bgsound", "script", "embed", "object", "param", "applet", "NVLANGSRVR"};

}  // namespace

TEST(Definitions, OnlyTheBuiltInKindsWithoutDefinitions) {
    // Three sources that add nothing: no definitions, definitions switched off, and child elements
    // in the wrong case. TAGSPEC is not taken for tagspec, although the container itself may be
    // written TagDefinitions, as the next test does.
    for (const char* definitions : {"", "<tagdefinitions enabled=\"no\"><tagspec name=\"a\"/></tagdefinitions>",
                                    "<tagdefinitions><TAGSPEC name=\"a\"/><Simtag name=\"b\"/></tagdefinitions>"}) {
        TagsRig rig(config(definitions), true);
        EXPECT_EQ(names(rig.tags), kBuiltIn) << definitions;
    }
    // The definition is valid here, but the rig is not in XML mode, so neither "a" nor the other
    // built-in kinds are stored.
    TagsRig plain(config("<tagdefinitions><tagspec name=\"a\"/></tagdefinitions>"));
    EXPECT_EQ(names(plain.tags), std::vector<std::string>{"NVLANGSRVR"});
}

TEST(Definitions, WhatATagspecSets) {
    // The rig starts outside XML mode on purpose: the locale entry has to exist before xml() reads
    // the definitions again, because captions are looked up during that load.
    TagsRig rig(config(R"(<TagDefinitions>
        <tagspec name="plain"/>
        <tagspec name="e" type="empty" render="no" edit="0" style="Color:RED" dstyle="d" astyle="a" ashow="false" visible="off"/>
        <tagspec name="v" type="Vertical"/>
        <tagspec name="h" type="horiz"/>
        <tagspec name="w" type="wide"/>
        <tagspec name="n3" type="3"/>
        <tagspec name="c"><Caption LOCALEREF="capKey">Written</Caption><glyph src="Pics/G.gif" width="16.6" height="x" visible="no"/></tagspec>
        <tagspec name="d"><caption localeRef="missing">Own text</caption><glyph src="#"/></tagspec>
        <tagspec name="script"/>
      </TagDefinitions>)"),
               false);
    rig.locale.AddEntry("capKey", "From the locale");
    rig.xml();
    auto kind = [&](const char* n) { return rig.tags.Item(std::string(n)); };
    // With nothing but a name, a kind gets type 1 and is rendered, editable and shown with its
    // name.
    EXPECT_EQ(kind("plain")->TagType(), 1);
    EXPECT_TRUE(kind("plain")->TagRender());
    EXPECT_TRUE(kind("plain")->TagAllowEdit());
    EXPECT_TRUE(kind("plain")->TagShowName());
    // The words "no", "0" and "off" all read as false. The style is lower-cased, and ashow is
    // stored the other way round: ashow="false" turns HideAttributes on.
    EXPECT_EQ(kind("e")->TagType(), 0);
    EXPECT_FALSE(kind("e")->TagRender());
    EXPECT_FALSE(kind("e")->TagAllowEdit());
    EXPECT_EQ(kind("e")->TagStyle(), "color:red");
    EXPECT_EQ(kind("e")->DataStyle(), "d");
    EXPECT_EQ(kind("e")->AttributeStyle(), "a");
    EXPECT_TRUE(kind("e")->HideAttributes());
    EXPECT_FALSE(kind("e")->TagShowName());
    EXPECT_EQ(kind("v")->TagType(), 2);
    EXPECT_EQ(kind("h")->TagType(), 3);
    // An unknown type word falls back to 1, the same as no type. A number is taken as it is, so
    // "3" gives the same kind type as "horiz".
    EXPECT_EQ(kind("w")->TagType(), 1);
    EXPECT_EQ(kind("n3")->TagType(), 3);
    // The localeref attribute is found in any case. Its locale entry wins over the written
    // caption; a key the locale lacks, as for "d" below, leaves the element's own text.
    EXPECT_EQ(kind("c")->TagDescription(), "From the locale");
    EXPECT_EQ(kind("c")->TagIcon(), "Pics/G.gif");  // a location keeps its case
    EXPECT_FALSE(kind("c")->TagShowIcon());
    // Sizes are rounded to whole numbers, so 16.6 becomes 17, and text that is no number gives 0.
    EXPECT_EQ(kind("c")->TagWidth(), 17);
    EXPECT_EQ(kind("c")->TagHeight(), 0);
    EXPECT_EQ(kind("d")->TagDescription(), "Own text");
    // A src of "#" means no icon, so the location stays empty.
    EXPECT_EQ(kind("d")->TagIcon(), "");
    // A tagspec without attributes resets a built-in kind's settings.
    EXPECT_EQ(kind("script")->TagType(), 1);
    EXPECT_TRUE(kind("script")->TagAllowEdit());
    EXPECT_TRUE(kind("script")->TagShowName());
    EXPECT_TRUE(rig.tags.DefinesKnownTags());  // "script" is a standard element's name
    EXPECT_FALSE(rig.tags.ProcessDefinitionFile(""));
}

TEST(Definitions, TheDefaultTagAndSimilarKinds) {
    TagsRig rig(config(R"(<tagdefinitions>
        <tagdefault type="vert" style="s" dstyle="d" visible="true"><glyph src="g.gif"/>
          <simtaglist><simtag name="fromdefault">From default</simtag></simtaglist></tagdefault>
        <tagspec name="a" type="empty"><glyph src="a.gif"/><simtaglist>
          <simtag name="b" glyph="#">Bee</simtag><simtag name="c" glyph="c.gif"/><simtag>nameless</simtag>
          <simtag name="p"/></simtaglist></tagspec>
      </tagdefinitions>)"),
               true);
    auto kind = [&](const char* n) { return rig.tags.Item(std::string(n)); };
    // The default tag's "vert" is type 2. A simtag takes the type of the element whose simtaglist
    // holds it: "fromdefault" gets 2 from the default tag, while "b" gets 0 from the empty kind
    // "a".
    EXPECT_EQ(rig.tags.DefTagType(), 2);
    EXPECT_EQ(kind("fromdefault")->TagType(), 2);
    EXPECT_EQ(kind("fromdefault")->TagDescription(), "From default");
    EXPECT_EQ(kind("b")->TagType(), 0);
    // The simtag's text becomes the description. A glyph of "#" switches the icon off although "a"
    // has one; a location, as for "c", replaces the icon and shows it.
    EXPECT_EQ(kind("b")->TagDescription(), "Bee");
    EXPECT_FALSE(kind("b")->TagShowIcon());
    EXPECT_EQ(kind("c")->TagIcon(), "c.gif");
    EXPECT_TRUE(kind("c")->TagShowIcon());
    // Kinds made later take the default tag's settings; in an HTML page a block shape stands
    // inline, since a tag nobody defined may stand inside a paragraph.
    EXPECT_EQ(rig.tags.SureTag("inpage")->TagType(), 1);
    // XML mode is already on at this point and was not enough to keep the block type: it was
    // lowered from 2 to 1 until the document itself is marked as XML.
    rig.tags.XmlDocument(true);
    EXPECT_EQ(rig.tags.SureTag("later")->TagType(), 2);
    EXPECT_EQ(rig.tags.SureTag("later")->DataStyle(), "d");
    // A kind named like a standard element: the quick test is not trusted any more.
    EXPECT_TRUE(rig.tags.DefinesKnownTags());
    // The built-in kinds include names such as "script" and "object", yet they do not set the
    // flag; it takes a definition with a standard name, and "k" is none.
    TagsRig none(config("<tagdefinitions><tagspec name=\"k\"/></tagdefinitions>"), true);
    EXPECT_FALSE(none.tags.DefinesKnownTags());
}

TEST(Definitions, AtMost512ChildrenAreRead) {
    std::string specs;
    // One definition more than the limit, with no blanks between them, so that k512 and k513 stand
    // on either side of the boundary.
    for (int i = 1; i <= 513; ++i) specs += "<tagspec name=\"k" + std::to_string(i) + "\"/>";
    TagsRig rig(config("<tagdefinitions>" + specs + "</tagdefinitions>"), true);
    EXPECT_TRUE(rig.tags.Exists("k512"));
    EXPECT_FALSE(rig.tags.Exists("k513"));
}

TEST(Definitions, HiddenTagsStoreNoKinds) {
    TagsRig rig(config("<tagdefinitions><tagspec name=\"a\"/></tagdefinitions>"));
    rig.tags.XmlMode(true);
    // Hiding has to come before the load, which decides what is stored. The result is then the
    // same as outside XML mode, even though XML mode is on.
    rig.tags.ShowTags(false);
    rig.tags.LoadDefinitions(&rig.store, &rig.path, &rig.locale, "", false);
    EXPECT_FALSE(rig.tags.Exists("a"));
    EXPECT_EQ(names(rig.tags), std::vector<std::string>{"NVLANGSRVR"});
}

TEST(Definitions, ASourceOfItsOwn) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "scrivane-customtags-defs";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before a load opens it.
    std::ofstream(folder / "Tags.xml") << "<defs><customtag><tagdefinitions><tagspec name=\"fromfile\"/>"
                                          "</tagdefinitions></customtag></defs>";
    std::ofstream(folder / "none.xml") << "<defs><other/></defs>";
    const std::string own = config("<tagdefinitions><tagspec name=\"own\"/></tagdefinitions>");

    TagsRig rig(own, true);
    // The last argument tells whether kinds of earlier loads are kept. With false, "own" from the
    // constructor's load is dropped, and the file's definitions stand in for those of the
    // configuration.
    rig.tags.LoadDefinitions(&rig.store, &rig.path, &rig.locale, (folder / "Tags.xml").string(), false);
    EXPECT_TRUE(rig.tags.Exists("fromfile"));
    EXPECT_FALSE(rig.tags.Exists("own"));
    // Kept kinds stay; a source without customtag leaves the configuration's definitions.
    rig.tags.LoadDefinitions(&rig.store, &rig.path, &rig.locale, (folder / "none.xml").string(), true);
    EXPECT_TRUE(rig.tags.Exists("fromfile"));
    EXPECT_TRUE(rig.tags.Exists("own"));
    // The source may also be the XML text itself instead of a path.
    rig.tags.LoadDefinitions(&rig.store, &rig.path, &rig.locale,
                             "<defs><customtag><tagdefinitions><tagspec name=\"inline\"/></tagdefinitions></customtag></defs>",
                             false);
    EXPECT_TRUE(rig.tags.Exists("inline"));
    // A source without a customtag element is no error: none of the three loads so far has shown a
    // message.
    EXPECT_TRUE(rig.prompt.shown().empty());

    rig.tags.LoadDefinitions(&rig.store, &rig.path, &rig.locale, (folder / "missing.xml").string(), false);
    // The check must stop the test on failure, since the lines below index the first message. A
    // source that cannot be read gives one message and falls back to the configuration's
    // definitions.
    ASSERT_EQ(rig.prompt.shown().size(), 1u);
    EXPECT_EQ(rig.prompt.shown()[0].title, "Error");
    // Both bits of 48, 32 and 16, have to be set; other bits of the style are left open.
    EXPECT_EQ(rig.prompt.shown()[0].style & 48, 48);
    EXPECT_TRUE(rig.tags.Exists("own"));

    // The configuration names the source itself.
    TagsRig named(config("<tagdefinitions src=\"" + (folder / "Tags.xml").string() + "\"/>"));
    // The mode is set first because Init reads the definitions, here by way of the src attribute,
    // and stores them by the mode it finds.
    named.tags.XmlMode(true);
    named.tags.Init(&named.store, &named.path, &named.locale, &named.editor, nullptr);
    EXPECT_TRUE(named.tags.Exists("fromfile"));
    std::filesystem::remove_all(folder);
}
