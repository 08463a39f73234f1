// XmlValues_test.cpp - a value given to an XML element's attribute by every road that writes one
// (its field in the page, the attributes dialog, the element data object scripts and the XML bar
// use) reaches the saved file as XML: the file parses and gives the value back as it was typed,
// also after the document is read back from its own text, as the source view hands it back.
#include <gtest/gtest.h>

#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/tests/XmlEditor.h"
#include "editor/customtags/xml/CXMLData.h"
#include "editor/customtags/xml/CXMLFascia.h"
#include "platform/xml/Document.h"
#include "platform/xml/Escape.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// The title's id as an XML reader reads the saved text; the parse error where it does not parse.
std::string titleIdRead(const std::string& saved, bool& parsed, std::string& why) {
    platform::xml::Document doc;
    parsed = doc.loadXml(saved);
    if (!parsed) {
        why = doc.parseError().reason;
        return {};
    }
    return doc.selectSingleNode("//*[local-name()='title']").toElement().attribute("id");
}

platform::dom::Element* idField(XmlEditor& e) {
    for (const auto& el : e.dom()->all())
        if (el->is("input") && el->attribute("ctagattr") == "id") return el.get();
    return nullptr;
}

enum class Road { Field, Dialog, ElementObject };

}  // namespace

TEST(XmlValues, EveryRoadWritesAValueThatReadsBackAsTyped) {
    // What is typed and what a reader gets; the page keeps its line breaks as the editor writes
    // them, CR LF.
    const struct {
        std::string value, read;
    } values[] = {
        {" \"x\" & <y>", ""},
        {"a&b<c>d", ""},
        {"both \"double\" and 'single'", ""},
        {"only 'single'", ""},
        {"line one\r\nline two\nthree", "line one\r\nline two\r\nthree"},
        {"tide \xF0\x9F\x8C\x8A and clef \xF0\x9D\x84\x9E", ""},
        {"&amp; typed as it stands, &#60; too", ""},
        {"]]> and --> and ?>", ""},
    };
    const struct {
        Road road;
        const char* name;
    } roads[] = {{Road::Field, "the field"}, {Road::Dialog, "the dialog"}, {Road::ElementObject, "the element object"}};
    for (const auto& road : roads)
        for (const auto& [value, given] : values) {
            const std::string read = given.empty() ? value : given;
            SCOPED_TRACE(std::string(road.name) + ": " + value);
            std::string config = XmlConfig();
            config.replace(config.find("ashow='false'"), 13, "ashow='true'");
            XmlEditor e(kArticle, config);
            ASSERT_TRUE(e.caretIn("Spring", 2));
            switch (road.road) {
            case Road::Field: {
                platform::dom::Element* field = idField(e);
                ASSERT_NE(field, nullptr);
                field->setAttribute("value", value);
                break;
            }
            case Road::Dialog:
                e.user = [&](platform::ui::Form& form) {
                    auto& attrs = dynamic_cast<frmCustomTagAttributes&>(form);
                    attrs.editAttributeValueText.Text(value);
                    attrs.OkPressed();
                };
                e.exec("cmdcusttagattrs");
                break;
            case Road::ElementObject: {
                auto f = std::dynamic_pointer_cast<CXMLFascia>(e.control->XMLProcessor());
                ASSERT_TRUE(f);
                auto tag = f->ActiveTag();
                ASSERT_TRUE(tag);
                ASSERT_TRUE(tag->SetTagAttribute("id", value));
                EXPECT_EQ(tag->GetTagAttribute("id"), value);
                ASSERT_TRUE(f->ApplyTag(tag));
                break;
            }
            }
            const std::string saved = e.control->getDocument();
            bool parsed = false;
            std::string why;
            EXPECT_EQ(titleIdRead(saved, parsed, why), read) << saved;
            ASSERT_TRUE(parsed) << why << "\n" << saved;
            EXPECT_NE(saved.find(">Spring</title>"), std::string::npos) << saved;

            // Read back from its text and written again: the same value, shown as typed.
            e.control->setDocument(saved);
            e.page.run([&] { return e.control->ReadySignalled(); });
            ASSERT_NE(idField(e), nullptr);
            EXPECT_EQ(idField(e)->attribute("value"), read);
            const std::string again = e.control->getDocument();
            EXPECT_EQ(titleIdRead(again, parsed, why), read) << again;
            EXPECT_TRUE(parsed) << why << "\n" << again;
        }
}

// The writer's own rules: the quote in use and the references a reader needs, and a value given
// in markup form keeps its references while every bare markup character gets one.
TEST(XmlValues, TheWriterQuotesAndRefersAsXmlAsks) {
    const struct {
        const char* value;
        const char* quoted;
    } quoted[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's \"x\"", "\"it's &quot;x&quot;\""},
        {"a & b < c > d", "\"a &amp; b &lt; c &gt; d\""},
        {"one\ntwo\rthree\tfour", "\"one&#10;two&#13;three&#9;four\""},
        {"", "\"\""},
    };
    for (const auto& c : quoted) {
        EXPECT_EQ(platform::xml::quoteAttribute(c.value), c.quoted) << c.value;
        EXPECT_EQ(platform::xml::decodeReferences(std::string(c.quoted).substr(1, std::string(c.quoted).size() - 2)), c.value);
    }
    const struct {
        const char* markup;
        const char* wellFormed;
    } markup[] = {
        {"'x &amp; y'", "\"x &amp; y\""},
        {"a & b", "\"a &amp; b\""},
        {"&#x1F30A; &own; &#; &", "\"&#x1F30A; &own; &amp;#; &amp;\""},
        {"\"<y>\"", "\"&lt;y&gt;\""},
        {"it's \"x\"", "\"it's &quot;x&quot;\""},
    };
    for (const auto& c : markup) EXPECT_EQ(platform::xml::quoteMarkupValue(c.markup), c.wellFormed) << c.markup;
    EXPECT_EQ(platform::xml::decodeReferences("&#x1F30A;&#65;&own;&#0;&#xD800;"), "\xF0\x9F\x8C\x8A" "A&own;&#0;&#xD800;");
    EXPECT_EQ(platform::xml::escapeText("a<b>&c"), "a&lt;b&gt;&amp;c");
}
