// Fields_test.cpp - attribute fields of XML tags: built from the schema into placeholders while
// protecting, read back and merged into the attribute text while restoring.
#include <map>

#include "editor/customtags/tests/CustomTagsRig.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// What a schema says of the elements "item" and "box".
struct FakeSchema : IXmlSchemaService {
    std::map<std::string, std::vector<std::string>> attributes = {
        {"item", {"id", "flag", "b", "color"}}, {"box", {"size"}}, {"stamp", {"at"}}};
    std::map<std::string, std::vector<std::string>> values = {
        {"flag", {"yes", "no"}}, {"b", {"true", "false"}}, {"color", {"red", "green", "blue"}}};
    std::map<std::string, std::string> defaults = {{"size", "big"}};
    std::string current;
    bool fill = false;
    bool SchemaExists(const std::string&) override { return true; }
    void CurrentElement(const std::string& name) override { current = name; }
    std::int32_t ErrorCode() const override { return attributes.count(current) ? 0 : 1; }
    std::optional<std::vector<std::string>> ValidAttributes(bool) override { return attributes[current]; }
    std::optional<std::vector<std::string>> ValidValues(const std::string& attribute, bool) override {
        auto it = values.find(attribute);
        return it == values.end() ? std::vector<std::string>{} : it->second;
    }
    std::string AttributeValueDefault(const std::string& attribute) override { return defaults[attribute]; }
    std::string ChildElementsTemplate(const std::string& element) override {
        return element == "item" ? "<title></title>" : "";
    }
    bool FillRequired() const override { return fill; }
};

const char* kFieldKinds = R"(<config><features><standard/><customtag><tagdefinitions>
  <tagspec name="item" visible="false"/>
  <tagspec name="box" type="vert"><caption>Box</caption></tagspec>
  <tagspec name="stamp" type="empty"><caption>Stamp</caption></tagspec>
  <tagspec name="quiet" ashow="false" visible="false"/>
</tagdefinitions></customtag></features></config>)";

struct FieldsRig : TagsRig {
    std::shared_ptr<FakeSchema> schema = std::make_shared<FakeSchema>();
    FieldsRig() : TagsRig(kFieldKinds, true) { tags.XmlService(schema); }
};

}  // namespace

TEST(Fields, ControlsOfTheSchemasAttributes) {
    FieldsRig rig;
    const std::string placeholder = rig.protect("<item id=\"a'<b&\" flag=yes color=GREEN>x</item>");
    const std::string fields =
        "\r\n<span ctagfields='1' unselectable='off' contenteditable='false'\r\n>"
        "id:<input type='text' value='a&#39;&lt;b&amp;' ctagattrtype='text' ctagattr='id' ctagnomen='item'>\r\n\r\n"
        "<input type='Checkbox' ctagattrtype='checkbox' ctagbintype='yes'  checked ctagattr='flag' "
        "ctagnomen='item'>\r\nflag\r\n\r\n"
        "<input type='Checkbox' ctagattrtype='checkbox' ctagattr='b' ctagnomen='item' ctagunset='1'>\r\nb\r\n\r\n"
        "color:\r\n<select ctagattrtype='list' ctagattr='color' ctagnomen='item'>\r\n<option>red<option "
        "selected>green<option>blue</select></span>";
    EXPECT_NE(placeholder.find(fields), std::string::npos) << placeholder;
    // Read back: the fields' values lead; the box of an attribute the tag did not have adds
    // nothing nobody typed; the list has no ends here. The value is written as XML takes it.
    EXPECT_EQ(rig.restore(placeholder), "<item id=\"a'&lt;b&amp;\" flag=\"yes\" color=GREEN>x</item>");

    // Through the document model the list's options get their ends and are read too.
    auto doc = platform::dom::Document::create();
    doc->body()->setInnerHTML(placeholder);
    EXPECT_EQ(rig.restore(doc->body()->innerHTML()), "<item id=\"a'&lt;b&amp;\" flag=\"yes\" color=\"green\">x</item>");

    EXPECT_EQ(rig.protect("<quiet>q</quiet>").find("ctagfields"), std::string::npos);
    rig.tags.XmlService(nullptr);
    EXPECT_EQ(rig.protect("<item>x</item>").find("ctagfields"), std::string::npos);
}

TEST(Fields, InTableHeadersAndBesideGlyphs) {
    FieldsRig rig;
    const std::string box = rig.protect("<box size=small>in <item id=1>x</item></box>");
    EXPECT_NE(box.find("&nbsp;Box</span><br>\r\n<span ctagfields='1'"), std::string::npos) << box;
    // Only the header's fields count for the table, not those of the occurrence inside it.
    EXPECT_EQ(rig.restore(box), "<box size=\"small\">in <item id=\"1\">x</item></box>");
    const std::string stamp = rig.protect("<stamp/>");
    EXPECT_NE(stamp.find("Stamp<br>\r\n<span ctagfields='1'"), std::string::npos) << stamp;
    EXPECT_EQ(rig.restore(stamp), "<stamp/>");
}

TEST(Fields, ReadingBackAndMerging) {
    FieldsRig rig;
    const std::string header =
        "<img ctagnomen='stamp' ctagend='empty'><span ctagfields='1'>"
        "<input type='text' value='first' ctagattr='at' ctagnomen='stamp'>"
        "<input type='text' value='second' ctagattr='at' ctagnomen='stamp'>"
        "<input type='text' value='' ctagattr='gone' ctagnomen='stamp'>"
        "<input type='checkbox' checked ctagbintype='yes' ctagattr='on' ctagnomen='stamp'></span>";
    FieldValues names, values;
    EXPECT_EQ(rig.tags.ReadAttributeFields(header, 1, &names, &values), 2);
    EXPECT_EQ(values.at(std::string_view("at")), "second");  // the later field wins
    EXPECT_EQ(values.at(std::string_view("on")), "yes");
    EXPECT_FALSE(names.hasKey("gone"));  // an emptied field keeps the attribute's value
    EXPECT_EQ(rig.tags.ReadAttributeFields(header, 1, nullptr, &values), 0);

    // Only the attribute of exactly that name is replaced.
    EXPECT_EQ(rig.tags.MergeAttributeSelections(" tagid=1 at=old x='y'", &names, &values),
              " at=@zzquote;second@zzquote; on=@zzquote;yes@zzquote; tagid=1 x=@zzsquo;y@zzsquo;");
    EXPECT_EQ(rig.tags.MergeAttributeSelections(" a=1", nullptr, &values), " a=1");
}

TEST(Fields, NewElementsTakeTheRequiredChildren) {
    FieldsRig rig;
    std::string content;
    EXPECT_EQ(rig.tags.GenerateHtmlFromTag("item", "", content, rig.schema.get()), "<item><title></title></item>");
    rig.schema->fill = true;
    rig.editor.doc->body()->setInnerHTML("<p>one word</p>");
    auto* text = rig.editor.doc->body()->firstChild()->firstChild();
    rig.editor.doc->selection().setRange({text->self(), 4}, {text->self(), 8});
    rig.tags.InsertTag("item", &rig.editor);
    ASSERT_EQ(rig.editor.inserted.size(), 1u);
    EXPECT_EQ(rig.editor.inserted[0], "<item><title></title></item>");
    EXPECT_EQ(rig.editor.doc->selection().type(), "None");  // the selected word stays where it is
}
