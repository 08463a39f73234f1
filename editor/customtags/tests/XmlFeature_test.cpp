// XmlFeature_test.cpp - the custom-tag feature in the editor control with the XML service: its
// settings and schemas, the XML document's editing page and its way back, insertion through the
// dialogs and from the page, attribute editing, and the commands it passes on.
#include <gtest/gtest.h>

#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagInsert.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/customtags/tests/XmlEditor.h"

using namespace scrivane;
using namespace scrivane::testing;

TEST(XmlFeature, TheActiveOfTwoSchemasBecomesCurrent) {
    XmlEditor e(kArticle);
    ASSERT_TRUE(e.feature());
    CXMLService* xml = e.xml();
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(e.feature()->XmlMode());
    EXPECT_EQ(xml->CurrentNameSpace(), "urn:article");
    EXPECT_TRUE(xml->SchemaExists("urn:memo"));
    EXPECT_TRUE(xml->FillRequired());
    EXPECT_TRUE(xml->ShowRootTag());

    // The settings as other sources give them.
    const struct {
        const char* what;
        std::string loadsch;
        std::string current;
    } cases[] = {
        {"none active: the first loaded", "<xsd src='" + SchemaFixture("article.xsd") + "' ns='urn:article'/><xsd src='" +
                                              SchemaFixture("memo.xsd") + "' ns='urn:memo'/>",
         "urn:article"},
        {"two active: the first active", "<xsd src='" + SchemaFixture("memo.xsd") + "' ns='urn:memo' status='active'/>"
                                             "<xsd src='" + SchemaFixture("article.xsd") + "' ns='urn:article' status='active'/>",
         "urn:memo"},
        {"disabled and without a source: skipped", "<xsd src='" + SchemaFixture("memo.xsd") +
                                                       "' ns='urn:memo' status='disabled'/><xsd ns='urn:x'/>",
         ""},
    };
    for (const auto& c : cases) {
        CXMLService fresh;
        const std::string source = "<config><features><customtag><docxml><loadsch>" + c.loadsch +
                                   "</loadsch></docxml></customtag></features></config>";
        EXPECT_EQ(e.feature()->ReadXmlSettings(e.fw().Config(), &fresh, nullptr, source), !c.current.empty()) << c.what;
        EXPECT_EQ(fresh.CurrentNameSpace(), c.current) << c.what;
    }
    CXMLService off;
    off.ShowRootTag(false);
    off.TransformOnLoad("a.xsl");
    EXPECT_FALSE(e.feature()->ReadXmlSettings(
        e.fw().Config(), &off, nullptr, "<config><features><customtag><docxml enabled='false'/></customtag></features></config>"));
    EXPECT_TRUE(off.ShowRootTag());
    EXPECT_EQ(off.TransformOnLoad(), "");
}

TEST(XmlFeature, AnXmlDocumentIsEditedAsAPageAndComesBackAsXml) {
    XmlEditor e(kArticle);
    ASSERT_TRUE(e.xml());
    EXPECT_TRUE(e.xml()->IsXmlDocument());
    const std::string body = e.dom()->body()->innerHTML();
    EXPECT_NE(body.find("ctagnomen=\"title\""), std::string::npos) << body;
    const std::string back = e.control->getDocument();
    EXPECT_EQ(back.rfind("<?xml version=\"1.0\"?>", 0), 0u) << back;
    EXPECT_NE(back.find("<title id=\"t1\">Spring</title>"), std::string::npos) << back;
    EXPECT_EQ(back.find("<html"), std::string::npos) << back;
}

TEST(XmlFeature, InsertingFromTheInsertDialogWithTheRequiredAttributePrefilled) {
    XmlEditor e(kArticle);
    ASSERT_TRUE(e.caretIn("Spring", 6));
    std::vector<std::string> seen;
    e.user = [&](platform::ui::Form& form) {
        if (auto* insert = dynamic_cast<frmCustomTagInsert*>(&form)) {
            seen.push_back("insert");
            insert->NewClicked();
            insert->textNewTag.Text("para");
            insert->EndNameEntry();  // opens the properties of the new kind
            insert->InsertPressed();
        } else if (auto* props = dynamic_cast<frmCustomTagProperties*>(&form)) {
            seen.push_back("properties");
            props->OkPressed();
        } else if (auto* attrs = dynamic_cast<frmCustomTagAttributes*>(&form)) {
            seen.push_back("attributes");
            // The schema's required attribute is in use at once and cannot be removed.
            ASSERT_EQ(attrs->listActiveAttributes.ListCount(), 1);
            EXPECT_EQ(attrs->listActiveAttributes.List(0), "kind");
            EXPECT_EQ(attrs->listActiveAttributes.ListIndex(), 0);
            EXPECT_FALSE(attrs->cmdDelete.Enabled());
            EXPECT_EQ(attrs->listValidAttributes.ListCount(), 1);
            attrs->editAttributeValueText.Text("note");
            attrs->OkPressed();
        }
    };
    e.exec("cmdcusttaginsert");
    EXPECT_EQ(seen, (std::vector<std::string>{"insert", "properties", "attributes"}));
    const std::string back = e.control->getDocument();
    EXPECT_NE(back.find("<para kind=\"note\">"), std::string::npos) << back;
}

// The insert dialog offers what the Elements list offers: the elements the schema allows where
// the caret stands, not the kinds the document happens to hold, and none the element holds as
// many of as it may (the article's one title).
TEST(XmlFeature, TheInsertDialogOffersTheElementsTheSchemaAllowsAtTheCaret) {
    struct Case {
        const char* where;
        std::vector<std::string> offered;
    } cases[] = {
        {"in the article, after its title", {"para"}},
        {"in the title's text", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        XmlEditor e(kArticle);
        if (c.offered.empty()) {
            ASSERT_TRUE(e.caretIn("Spring", 3));
        } else {
            platform::dom::ElementPtr title;
            for (const auto& table : e.dom()->getElementsByTagName("table"))
                if (table->attribute("ctagnomen") == "title") title = table;
            ASSERT_TRUE(title && title->parentNode());
            const platform::dom::BoundaryPoint after{title->parentNode()->self(), title->indexInParent() + 1};
            e.dom()->selection().setRange(after, after);
        }
        std::vector<std::string> offered;
        e.user = [&](platform::ui::Form& form) {
            auto* insert = dynamic_cast<frmCustomTagInsert*>(&form);
            if (!insert) {
                if (auto* attrs = dynamic_cast<frmCustomTagAttributes*>(&form)) {
                    attrs->editAttributeValueText.Text("note");
                    attrs->OkPressed();
                }
                return;
            }
            for (int i = 0; i < insert->listCustomTags.ListCount(); ++i) offered.push_back(insert->listCustomTags.List(i));
            const int para = insert->listCustomTags.FindItem("para");
            if (para < 0) {
                insert->CancelButton.UserClick();
                return;
            }
            ASSERT_TRUE(insert->listCustomTags.UserSelect(para));
            insert->InsertPressed();
        };
        e.exec("cmdcusttaginsert");
        EXPECT_EQ(offered, c.offered);
        const std::string back = e.control->getDocument();
        EXPECT_EQ(back.find("<para kind=\"note\">") != std::string::npos, !c.offered.empty()) << back;
    }
}

// With attribute fields shown too: on the way out a field wins over the placeholder's attribute
// text, so the field must show the value the dialog set.
TEST(XmlFeature, EditingAttributesThenCancelChangesNothing) {
    for (bool fields : {false, true}) {
        SCOPED_TRACE(fields ? "with attribute fields" : "without attribute fields");
        std::string config = XmlConfig();
        if (fields) config.replace(config.find("ashow='false'"), 13, "ashow='true'");
        XmlEditor e(kArticle, config);
        auto field = [&]() -> platform::dom::Element* {
            for (const auto& el : e.dom()->all())
                if (el->is("input") && el->attribute("ctagattr") == "id") return el.get();
            return nullptr;
        };
        if (fields) {
            ASSERT_NE(field(), nullptr) << e.dom()->body()->innerHTML();
            EXPECT_EQ(field()->attribute("value"), "t1");
        }
        const std::string before = e.control->getDocument();
        ASSERT_TRUE(e.caretIn("Spring", 2));
        bool shown = false;
        e.user = [&](platform::ui::Form& form) {
            auto* attrs = dynamic_cast<frmCustomTagAttributes*>(&form);
            ASSERT_NE(attrs, nullptr);
            shown = true;
            ASSERT_EQ(attrs->listActiveAttributes.ListCount(), 1);
            EXPECT_EQ(attrs->listActiveAttributes.List(0), "id");
            EXPECT_EQ(attrs->editAttributeValueText.Text(), "t1");
            EXPECT_FALSE(attrs->cmdDelete.Enabled()) << "a required attribute";
            attrs->CancelButton.Value(true);
        };
        e.exec("cmdcusttagattrs");
        EXPECT_TRUE(shown);
        EXPECT_EQ(e.control->getDocument(), before);

        // Changed and confirmed: the new value reaches the XML as typed.
        e.user = [&](platform::ui::Form& form) {
            auto& attrs = dynamic_cast<frmCustomTagAttributes&>(form);
            attrs.editAttributeValueText.Text("spring 2027");
            attrs.OkPressed();
        };
        ASSERT_TRUE(e.caretIn("Spring", 2));
        e.exec("cmdcusttagattrs");
        const std::string back = e.control->getDocument();
        EXPECT_NE(back.find("<title id=\"spring 2027\">"), std::string::npos) << back;
        if (fields) {
            ASSERT_NE(field(), nullptr);
            EXPECT_EQ(field()->attribute("value"), "spring 2027");
            EXPECT_EQ(back.find("t1"), std::string::npos) << back;
        }
    }
}

TEST(XmlFeature, ThePageInsertsByTextAndTheFeatureNeverClaimsACommand) {
    XmlEditor e(kArticle);
    ASSERT_TRUE(e.caretIn("Spring", 6));
    e.exec("cmdcusttaginsert", "<para kind='x' align='left'>", 0);
    const std::string back = e.control->getDocument();
    // Without the fill flag no content; the attributes in the dialog's (alphabetical) order. The
    // caret stood in the title, which may hold no paragraph: it goes after the title, into the
    // article, as the schema wants it.
    EXPECT_NE(back.find("<para align=\"left\" kind=\"x\"></para>"), std::string::npos) << back;
    EXPECT_LT(back.find("</title>"), back.find("<para")) << back;
    EXPECT_TRUE(e.xml()->Validate(back, "", "urn:article")) << e.xml()->BuildErrorDescEng() << back;
    for (const std::string text : {"<", "%"}) {
        e.exec("cmdcusttaginsert", text, 0);
        EXPECT_EQ(e.control->getDocument(), back) << text;
    }
    // An element the schema allows nowhere around the caret is not inserted, and the user is told
    // why; the document stays as it was.
    ASSERT_TRUE(e.caretIn("Spring", 2));
    const std::size_t told = e.page.prompt->shown().size();
    e.exec("cmdcusttaginsert", "<memo>", 0);
    EXPECT_EQ(e.control->getDocument(), back);
    ASSERT_EQ(e.page.prompt->shown().size(), told + 1);
    EXPECT_NE(e.page.prompt->shown().back().prompt.find("\"memo\""), std::string::npos) << e.page.prompt->shown().back().prompt;
    // The caret is in the new element: what is typed next is its content, in every form of tag the
    // schema's kinds are shown in, empty or filled with what the schema requires.
    for (const std::string text : {"<para kind='x'>", "para kind='y'"})
        for (const std::int32_t fill : {0, 1}) {
            SCOPED_TRACE(text + (fill ? ", filled" : ""));
            XmlEditor typed(kArticle);
            ASSERT_TRUE(typed.caretIn("Spring", 6));
            typed.exec("cmdcusttaginsert", text, fill);
            typed.control->EditingHost()->Component()->DOM()->selection().typeText("Warm");
            const std::string doc = typed.control->getDocument();
            EXPECT_NE(doc.find("\">Warm</para>"), std::string::npos) << doc;
            EXPECT_TRUE(typed.xml()->Validate(doc, "", "urn:article")) << typed.xml()->BuildErrorDescEng() << doc;
        }
    // A name written as a tag names the tag: no ">" of it lands in the document.
    for (const std::string text : {"<para>", "<para/>", " <para kind=\"z\"> "}) {
        XmlEditor fresh(kArticle);
        ASSERT_TRUE(fresh.caretIn("Spring", 6));
        fresh.exec("cmdcusttaginsert", text, 0);
        const std::string doc = fresh.control->getDocument();
        EXPECT_NE(doc.find("<para"), std::string::npos) << text << doc;
        EXPECT_EQ(doc.find(">>"), std::string::npos) << text << doc;
        EXPECT_EQ(doc.find("</para>>"), std::string::npos) << text << doc;
        EXPECT_EQ(doc.find("<para>>"), std::string::npos) << text << doc;
    }
    e.page.raised.clear();
    e.exec("dblclicktag");
    ASSERT_FALSE(e.page.raised.empty());
    EXPECT_EQ(e.page.raised.back().cmd, "dblclicktag");
    std::string prop = "cmdcusttagprop", ins = "cmdcusttaginsert";
    EXPECT_EQ(e.feature()->QueryStatus(prop), 3);
    EXPECT_EQ(e.feature()->QueryStatus(ins), 0);
}

TEST(XmlFeature, TheValidElementsAtTheCursorAndAtTheDocumentLevel) {
    XmlEditor e(kArticle);
    auto f = e.feature();
    EXPECT_EQ(f->BuildValidElements("article"), 2);
    EXPECT_EQ(f->Elements()[1].CommandName, "scrvelemazz_1");
    EXPECT_EQ(f->Elements()[1].ElementName, "para");
    // Inside the article, which holds its one title already: only a paragraph may come, also
    // when the list was built for the article before.
    ASSERT_TRUE(e.caretIn("Spring", 2));
    ASSERT_EQ(f->BuildValidElements("article"), 1);
    EXPECT_EQ(f->Elements()[0].ElementName, "para");
    EXPECT_EQ(f->Elements()[0].CommandName, "scrvelemazz_0");
    // The root is in the document already: nothing to insert at the top.
    EXPECT_EQ(f->BuildValidElements("/"), 0);
    EXPECT_EQ(CCustomTagFeature::ElementIndex("scrvelemazz_3"), 3);
    EXPECT_EQ(CCustomTagFeature::ElementIndex("scrvelemazz_x"), -1);
}

// Enter in an element's text goes on in a new element of its kind and attributes (an id aside)
// after it, with the text after the caret; the caret at the new element's start, so that what
// is typed next begins it. Where the schema allows no second one (the article's one title),
// Enter changes nothing.
TEST(XmlFeature, EnterGoesOnInANewElementOfTheSameKind) {
    const std::string doc =
        "<?xml version=\"1.0\"?>\r\n<article xmlns=\"urn:article\" lang=\"en\"><title id=\"t1\">Spring</title>"
        "<para kind=\"note\">Alpha words here.</para></article>";
    struct Case {
        const char* where;
        const char* text;
        std::size_t offset;
        const char* saved;  // nullptr: as it was
        const char* next;   // the new element, after it (the line breaks between as inserted elements get them)
    } cases[] = {
        {"at the end of the para's text", "Alpha words here.", 17, "<para kind=\"note\">Alpha words here.</para>",
         "<para kind=\"note\">Beta</para></article>"},
        {"in the middle of the para's text", "Alpha words here.", 6, "<para kind=\"note\">Alpha</para>",
         "<para kind=\"note\">Betawords here.</para></article>"},
        {"in the one title", "Spring", 6, nullptr, nullptr},
    };
    for (bool fields : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (fields ? ", with fields" : ""));
            std::string config = XmlConfig();
            if (fields) config.replace(config.find("ashow='false'"), 13, "ashow='true'");
            XmlEditor e(doc, config);
            const std::string before = e.control->getDocument();
            ASSERT_TRUE(e.caretIn(c.text, c.offset));
            platform::dom::EditingComponent& component = *e.control->EditingHost()->Component();
            platform::dom::KeyEvent enter;
            enter.keyCode = 13;
            component.pressKey(enter);
            if (!c.saved) {
                EXPECT_EQ(e.control->getDocument(), before);
                continue;
            }
            component.typeText("Beta");
            const std::string saved = e.control->getDocument();
            EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
            EXPECT_GT(saved.find(c.next), saved.find(c.saved)) << saved;
            EXPECT_NE(saved.find(c.next), std::string::npos) << saved;
            EXPECT_EQ(saved.find("<p>"), std::string::npos) << saved;
            EXPECT_TRUE(e.xml()->Validate(saved, "", "urn:article")) << e.xml()->BuildErrorDescEng() << saved;
        }
}
