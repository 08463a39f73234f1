// XmlFacade_test.cpp - the XML script facade the control hands out and its element data object:
// the schemas seen from script, the error record, the template, and an element read, changed and
// applied back into the document.
#include <gtest/gtest.h>

#include "editor/customtags/tests/XmlEditor.h"
#include "editor/customtags/xml/CXMLData.h"
#include "editor/customtags/xml/CXMLFascia.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// A member called by name, as a page script calls it.
platform::com::Variant call(platform::com::Dispatch& d, const char* name, const std::string& arg) {
    std::vector<platform::com::Variant> args{platform::com::Variant(arg)};
    return d.call(name, args);
}

// The cast gives null when the control hands out nothing or another class, so the tests assert the
// result before using it.
std::shared_ptr<CXMLFascia> facade(XmlEditor& e) { return std::dynamic_pointer_cast<CXMLFascia>(e.control->XMLProcessor()); }

}  // namespace

TEST(XmlFacade, TheControlHandsOutOneFacadeOverTheSchemas) {
    XmlEditor e(kArticle);
    auto f = facade(e);
    ASSERT_TRUE(f);
    EXPECT_EQ(e.control->XMLProcessor(), f);
    EXPECT_EQ(f->ObjectName(), "CXMLFascia");
    EXPECT_TRUE(f->AnySchemasLoaded());
    EXPECT_EQ(f->ActiveSchema(), "urn:article");
    EXPECT_EQ(f->AvailableSchemas(""), "urn:memo|urn:article");
    EXPECT_EQ(call(*f, "getPropertyString", "ShowRootTag").asString(), "true");
    // The same property answers by the type asked for: "true" as a string, but 0 as an integer.
    EXPECT_EQ(call(*f, "getPropertyInteger", "ShowRootTag"), platform::com::Variant(0));

    // Setting the schema that is already active raises no cmdclean; changing to another raises
    // exactly one. The name is trimmed first, so " urn:memo " selects urn:memo.
    e.page.raised.clear();
    f->ActiveSchema("urn:article");
    EXPECT_EQ(e.page.count("cmdclean"), 0);
    f->ActiveSchema(" urn:memo ");
    EXPECT_EQ(f->ActiveSchema(), "urn:memo");
    EXPECT_EQ(e.page.count("cmdclean"), 1);

    // A schema that fails to load raises no cmdclean but leaves its error in the description.
    e.page.raised.clear();
    EXPECT_FALSE(f->AddSchema(SchemaFixture("missing.xsd"), "urn:missing"));
    EXPECT_EQ(e.page.count("cmdclean"), 0);
    EXPECT_NE(f->BuildErrorDescEng(), "None");

    // The template is built from the active schema, so article has to be made active again after
    // the change to memo.
    f->ActiveSchema("urn:article");
    EXPECT_EQ(f->DocumentTemplate(), "<?xml version=\"1.0\"?><article lang=\"\"><title id=\"\" ></title></article>");
}

TEST(XmlFacade, ScriptsChangeAnElementAndApplyItBack) {
    XmlEditor e(kArticle);
    auto f = facade(e);
    ASSERT_TRUE(f);
    ASSERT_TRUE(e.caretIn("Spring", 2));
    auto tag = f->ActiveTag();
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->TagName(), "title");
    // The name is matched without regard to case: "ID" finds the document's id.
    EXPECT_EQ(tag->GetTagAttribute("ID"), "t1");
    EXPECT_TRUE(tag->IsValid());
    EXPECT_TRUE(tag->IsAttributeRequired("id"));
    EXPECT_EQ(tag->Content(), "Spring");
    EXPECT_EQ(f->ActiveTag(), tag) << "one object, bound again";

    // The value reaches the XML as given, written as markup.
    EXPECT_TRUE(tag->SetTagAttribute("id", "x & y"));
    EXPECT_EQ(tag->GetTagAttribute("id"), "x & y");
    EXPECT_TRUE(f->ApplyTag(tag));
    EXPECT_NE(e.control->getDocument().find("<title id=\"x &amp; y\">Spring</title>"), std::string::npos)
        << e.control->getDocument();

    // New content waits in the object until ApplyTag writes it to the document and clears
    // ContentSet. The object stays bound to the element, so it is still valid and reads "Summer"
    // back.
    tag->Content("Summer");
    EXPECT_TRUE(f->ApplyTag(tag));
    EXPECT_FALSE(tag->ContentSet());
    EXPECT_TRUE(tag->IsValid());
    EXPECT_NE(e.control->getDocument().find(">Summer</title>"), std::string::npos) << e.control->getDocument();
    EXPECT_EQ(tag->Content(), "Summer");
}

// Without an element behind it the object refuses changes and keeps nothing: content set to "x"
// reads back empty. An unknown property answers an empty Variant, and a facade without a control
// gives an empty error text.
TEST(XmlFacade, AnObjectWithoutAnOccurrenceAnswersEmptyValues) {
    CXMLData data;
    EXPECT_EQ(data.TagName(), "");
    EXPECT_FALSE(data.IsValid());
    EXPECT_FALSE(data.SetTagAttribute("a", "b"));
    data.Content("x");
    EXPECT_EQ(data.Content(), "");
    EXPECT_EQ(call(data, "getPropertyString", "ShowIcon").asString(), "false");
    EXPECT_TRUE(call(data, "getProperty", "NoSuchThing").isEmpty());
    CXMLFascia lone;
    EXPECT_EQ(lone.BuildErrorDescEng(), "");
    EXPECT_FALSE(lone.IsElementDefined("a"));
}
