// TagDialogs_test.cpp - the three custom-tag dialogs as models: the attributes dialog over a tag's
// attributes and a schema, the names typed in the dialogs, the properties written on OK and the
// insert dialog's deletions held until Insert.
#include <gtest/gtest.h>

#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagInsert.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/customtags/tests/CustomTagsRig.h"
#include "editor/customtags/tests/XmlEditor.h"
#include "editor/foundation/DOMFilterService.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// The kinds note and memo share the caption "Note" on purpose: a list entry is a caption, so the
// tests can see how the dialogs treat one entry that stands for two names.
const std::string kDialogs =
    "<config><features><customtag><taginsdlg/><tagpropdlg/><tagattrdlg/><tagdefinitions>"
    "<tagspec name='note' type='vert'><caption>Note</caption></tagspec>"
    "<tagspec name='memo' type='vert'><caption>Note</caption></tagspec>"
    "<tagspec name='box' type='vert'><caption>Box</caption></tagspec>"
    "</tagdefinitions></customtag></features></config>";

// The rig comes first because the other members and the constructor point into it. The filter's
// lambda holds this object's address, so a DialogRig has to stay where it was built.
struct DialogRig {
    TagsRig rig{kDialogs, true};
    std::shared_ptr<CCustomTagsColl> tags;
    // The lambda reads tags when it is called, not here, where the pointer is still null; the
    // constructor fills it before Init.
    CDOMFilterService filter{[this] { return tags; }};
    CXMLService xml;
    DialogRig() {
        // Sharing with an empty owner gives a pointer that owns nothing: rig.tags is a member of
        // the rig and must not be deleted when the last shared_ptr goes.
        tags = std::shared_ptr<CCustomTagsColl>(std::shared_ptr<CCustomTagsColl>{}, &rig.tags);
        filter.Init(&rig.store, &rig.path, &rig.locale, nullptr, nullptr);
        rig.tags.XmlMode(true);
        rig.tags.LoadDefinitions(&rig.store, &rig.path, &rig.locale, "", false);
    }
};

}  // namespace

// Double-quoted, single-quoted and bare values all come back in double quotes, each pair followed
// by a space. Init leaves the first attribute selected, so the value field shows the "1" of a.
TEST(TagAttributesDialog, UsedAttributesComeBackQuotedAndEncoded) {
    DialogRig d;
    frmCustomTagAttributes dialog;
    CCustomTag tag;
    tag.TagName("note");
    tag.Attributes("a=\"1\" b='x' c=y");
    ASSERT_TRUE(dialog.Init(tag, &d.rig.store, &d.filter, nullptr, nullptr, nullptr, true));
    ASSERT_EQ(dialog.listActiveAttributes.ListCount(), 3);
    EXPECT_EQ(dialog.editAttributeValueText.Text(), "1");
    dialog.OkPressed();
    EXPECT_TRUE(dialog.OkClicked());
    EXPECT_EQ(dialog.AttributeString(false), "a=\"1\" b=\"x\" c=\"y\" ");

    // A value that holds double quotes is put in single quotes instead. The second Init replaces
    // what the first one loaded: b and c are gone, and a comes before title although it was given
    // after it. The encoded form starts with a space, has none at the end, and writes the quotes
    // as @zzquote; and @zzsquo;.
    tag.Attributes("title='He said \"hi\"' a=1");
    ASSERT_TRUE(dialog.Init(tag, &d.rig.store, &d.filter, nullptr, nullptr, nullptr, true));
    dialog.OkPressed();
    EXPECT_EQ(dialog.AttributeString(false), "a=\"1\" title='He said \"hi\"' ");
    EXPECT_EQ(dialog.AttributeString(true), " a=@zzquote;1@zzquote; title=@zzsquo;He said @zzquote;hi@zzquote;@zzsquo;");
}

TEST(TagAttributesDialog, RemovingTheOnlyAttributeAndTypingANewName) {
    DialogRig d;
    frmCustomTagAttributes dialog;
    CCustomTag tag;
    tag.TagName("note");
    tag.Attributes("a=1");
    ASSERT_TRUE(dialog.Init(tag, &d.rig.store, &d.filter, nullptr, nullptr, nullptr, true));
    // The removed name goes back to the list of valid attributes, and with nothing left to select
    // the delete button is disabled and the value field emptied.
    dialog.RemoveClicked();
    EXPECT_EQ(dialog.listActiveAttributes.ListCount(), 0);
    EXPECT_EQ(dialog.listValidAttributes.List(0), "a");
    EXPECT_FALSE(dialog.cmdDelete.Enabled());
    EXPECT_EQ(dialog.editAttributeValueText.Text(), "");
    dialog.NewClicked();
    // The outer blanks are trimmed and the inner one becomes an underscore, giving my_attr. The
    // value typed afterwards belongs to that new attribute, and OK takes it over from the field.
    dialog.txtNewAttribute.Text("  my attr ");
    dialog.EndNameEntry();
    dialog.editAttributeValueText.Text("v");
    dialog.OkPressed();
    EXPECT_EQ(dialog.AttributeString(false), "my_attr=\"v\" ");
}

// With the dialog disabled in the configuration Init returns false, and OkClicked alone tells
// whether to go on: false for note without an XML service, true for para once the article schema
// is loaded. The attribute string then carries the schema's required kind with an empty value.
TEST(TagAttributesDialog, SwitchedOffItAnswersWhetherASchemaIsLoaded) {
    const std::string off = "<config><features><customtag><tagattrdlg enabled='false'/></customtag></features></config>";
    DialogRig d;
    ASSERT_TRUE(d.rig.store.OpenConfiguration(off));
    frmCustomTagAttributes dialog;
    CCustomTag tag;
    tag.TagName("note");
    EXPECT_FALSE(dialog.Init(tag, &d.rig.store, &d.filter, nullptr, nullptr, nullptr, true));
    EXPECT_FALSE(dialog.OkClicked());
    ASSERT_TRUE(d.xml.AddSchema(SchemaFixture("article.xsd"), "urn:article"));
    tag.TagName("para");
    EXPECT_FALSE(dialog.Init(tag, &d.rig.store, &d.filter, nullptr, nullptr, &d.xml, true));
    EXPECT_TRUE(dialog.OkClicked());
    EXPECT_EQ(dialog.AttributeString(false), "kind=\"\" ");
}

TEST(TagDialogNames, TypedNamesAreCleaned) {
    const struct {
        std::string in, tag, attribute;
    } cases[] = {
        {"my new-tag", "myNew_tag", "my_new-tag"},
        {"  a b  ", "aB", "a_b"},
        {"a -b", "a-b", "a_-b"},
        {"x:y_1", "x:y_1", "x:y_1"},
        {"   ", "", ""},
    };
    // Tag names drop a blank and capitalise what follows, and a hyphen becomes an underscore: "my
    // new-tag" gives myNew_tag. A hyphen right after a blank stays, so "a -b" gives a-b. Attribute
    // names turn the blank into an underscore and keep hyphens.
    for (const auto& c : cases) {
        EXPECT_EQ(frmCustomTagInsert::CleanTagName(c.in), c.tag) << c.in;
        EXPECT_EQ(frmCustomTagAttributes::CleanAttributeName(c.in), c.attribute) << c.in;
    }
}

TEST(TagInsertDialog, DeletionsWaitForInsertAndNewKindsNeedTheirProperties) {
    DialogRig d;
    frmCustomTagAttributes attributes;
    frmCustomTagProperties properties;
    frmCustomTagInsert dialog;
    bool propertiesAnswer = false;
    // This callback plays the user for both nested dialogs: the properties form returns without OK
    // while propertiesAnswer is false, which counts as cancelled, and the attributes form is
    // cancelled by its button.
    dialog.Dialogs(&attributes, &properties, [&](platform::ui::Form& form) {
        if (&form == &properties) {
            if (propertiesAnswer) properties.OkPressed();
        } else if (&form == &attributes) {
            attributes.CancelButton.Value(true);
        }
    });
    ASSERT_TRUE(dialog.Init(nullptr, &d.rig.store, &d.filter, nullptr, nullptr, nullptr, nullptr));
    const long kinds = d.rig.tags.Count();
    dialog.listCustomTags.ListIndex(dialog.listCustomTags.FindItem("Note"));
    dialog.DeleteClicked();  // both kinds described "Note"
    EXPECT_EQ(dialog.listCustomTags.ListCount(), 1);
    EXPECT_EQ(d.rig.tags.Count(), kinds) << "nothing deleted before Insert";

    // A new kind whose properties are cancelled stays in the collection but leaves the list.
    dialog.NewClicked();
    // The typed name is cleaned before the kind is made, hence freshOne in the collection.
    dialog.textNewTag.Text("fresh one");
    dialog.EndNameEntry();
    EXPECT_TRUE(d.rig.tags.Exists("freshOne"));
    EXPECT_EQ(dialog.listCustomTags.ListCount(), 1);

    dialog.listCustomTags.ListIndex(dialog.listCustomTags.FindItem("Box"));
    // Insert carries out the held deletions before the outcome of the attributes dialog matters:
    // note and memo are gone even though OkClicked stays false.
    dialog.InsertPressed();
    EXPECT_EQ(dialog.SelectedTag(), "box");
    EXPECT_FALSE(dialog.OkClicked()) << "the attributes were cancelled";
    EXPECT_EQ(dialog.Attributes(), "");
    EXPECT_FALSE(d.rig.tags.Exists("note"));
    EXPECT_FALSE(d.rig.tags.Exists("memo"));
}

// The lock belongs to the kind, not to the dialog: box, passed to Init, is locked, and selecting
// Note unlocks the fields.
TEST(TagPropertiesDialog, OkWritesTheSelectedKindAndLockedKindsStayGrey) {
    DialogRig d;
    frmCustomTagProperties dialog;
    ASSERT_TRUE(dialog.Init(&d.rig.store, &d.filter, nullptr, nullptr, "box", false, false, true));
    EXPECT_EQ(dialog.listTags.List(dialog.listTags.ListIndex()), "Box");
    EXPECT_TRUE(dialog.Locked());
    EXPECT_FALSE(dialog.txtStyleInfo.Enabled());
    dialog.listTags.ListIndex(dialog.listTags.FindItem("Note"));
    EXPECT_FALSE(dialog.Locked());
    dialog.listTypes.ListIndex(1);
    EXPECT_FALSE(dialog.chkTagVisible.Enabled()) << "a non-empty tag";
    // The width is rounded, 12.7 to 13, while a height that is no number leaves the old one in
    // place.
    dialog.txtGlyphWidth.Text("12.7");
    dialog.txtGlyphHeight.Text("abc");
    const std::int16_t height = d.rig.tags.Item(std::string("memo"))->TagHeight();
    // Two kinds are listed as "Note", so the caption can't tell which is selected; the entry's
    // item data is the index of its real name in listRealTagNames.
    const std::string name = dialog.listRealTagNames.List(dialog.listTags.ItemData(dialog.listTags.ListIndex()));
    dialog.OkPressed();
    EXPECT_TRUE(dialog.OkClicked());
    CustomTagPtr kind = d.rig.tags.Item(name);
    EXPECT_EQ(kind->TagType(), 1);
    EXPECT_EQ(kind->TagWidth(), 13);
    // The height was noted from memo, so it can be compared only if memo was the kind selected.
    if (name == "memo") {
        EXPECT_EQ(kind->TagHeight(), height);
    }
}
