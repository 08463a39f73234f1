// DhtmlEditHead_test.cpp - the document head read, replaced and appended to, in HTML and in XML
// mode, and the first META element's attributes set and read.
#include <gtest/gtest.h>

#include "editor/control/tests/DhtmlEditDoubles.h"
#include "platform/dom/Document.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {
// The " _added" marker on the title is what FakeClean's source filter removes, so its absence from
// a retrieved head shows that the filter ran. The one META is the element the attribute tests read
// and change.
const char* kHeadDoc =
    "<html><head><title _added>Old</title><meta name=\"keywords\" content=\"a\"></head><body><p>Body</p></body></html>";

// Loads the sample document through the surface itself, so each test starts from a document that
// has passed the normal insertion.
struct HeadLoaded : Surface {
    HeadLoaded() {
        std::string doc = kHeadDoc;
        edit.InsertWholeHTML(doc);
    }
    std::string title() { return component->DOM()->title(); }
};
}  // namespace

TEST(DhtmlEditHead, HeadReadReplacedAndAppendedTo) {
    HeadLoaded s;
    const std::string head = s.edit.RetrieveHeadElement();
    // The tags come back in capitals because the head is written out from the document model, not
    // copied from the loaded text.
    EXPECT_EQ(head, "<HEAD><TITLE>Old</TITLE><META name=\"keywords\" content=\"a\"></HEAD>");  // source-filtered
    EXPECT_EQ(s.clean->sourceFiltered, 1);
    // The exact list also requires that loading the document raised no events; only the retrieval
    // does, washing first and restoring after.
    EXPECT_EQ(s.fw.events, (std::vector<std::string>{"DocWash/Standard", "DocRestore/Standard"}));

    std::string doc = "ignored";
    const std::string newHead = "<head><title>New</title></head>";
    // Success is told by getting the new head back; a refusal returns a message in its place, as
    // the next test shows. The first argument is output only, so its old text does not matter.
    EXPECT_EQ(s.edit.ReplaceHead(doc, newHead), newHead);
    EXPECT_EQ(s.title(), "New");
    EXPECT_NE(doc.find("<title>New</title>"), std::string::npos) << doc;
    EXPECT_TRUE(s.edit.StyleSheetsChanged());
    EXPECT_FALSE(s.edit.PopulateTags());
    std::string body;
    s.edit.RetrieveBodyText(body);
    EXPECT_EQ(body, "Body");

    // Appended to: the addition goes inside the head, the rest of the head stays.
    s.clean->sourceFiltered = 0;
    std::string whole;
    s.edit.AppendToHead(whole, "<meta name=\"author\" content=\"me\">");
    EXPECT_EQ(s.title(), "New");
    // One META, the added author: the keywords one went away with the head replaced above.
    EXPECT_EQ(s.component->DOM()->getElementsByTagName("meta").size(), 1u);
    EXPECT_NE(whole.find("author"), std::string::npos);
}

// Each case breaks one rule: the new head lacks its start tag, lacks its end tag, or the
// document's own head tag carries an attribute and so is not found as a plain "<HEAD>". The title
// "Old" proves that the document was not changed.
TEST(DhtmlEditHead, RejectedHeadsLeaveTheDocument) {
    struct Case {
        const char* document;
        const char* head;
        const char* expected;
    } cases[] = {
        {kHeadDoc, "<title>x</title>", "Incoming HTML head must start with tag \"<HEAD>\""},
        {kHeadDoc, "<head><title>x</title>", "Incoming HTML head must end with tag ender \"</HEAD\""},
        {"<html><head id=\"h\"><title>Old</title></head><body></body></html>", "<head></head>",
         "Incoming document must have a \"<HEAD>\" tag"},
    };
    for (const auto& c : cases) {
        Surface s;
        std::string doc = c.document;
        s.edit.InsertWholeHTML(doc);
        std::string out;
        EXPECT_EQ(s.edit.ReplaceHead(out, c.head), c.expected);
        EXPECT_EQ(s.component->DOM()->title(), "Old");
        EXPECT_FALSE(out.empty());         // the current document all the same
        EXPECT_FALSE(s.edit.PopulateTags());  // off after any attempt
        EXPECT_FALSE(s.edit.StyleSheetsChanged());
    }
    // A document without a head end tag, at text level.
    Surface s;
    std::string text = "<html><head><title>x</title><body></body></html>";
    EXPECT_EQ(s.edit.ReplaceHeadInText(text, "<head></head>"), "Incoming document must have a \"</HEAD>\" tag");
    // Localized texts come from the locale table.
    s.fw.locale["rphInvalidStart"] = "Kopf fehlt";
    // The same refusal as in the first case, with the text now taken from the table by its id.
    EXPECT_EQ(s.edit.ReplaceHeadInText(text, "x"), "Kopf fehlt");
}

TEST(DhtmlEditHead, XmlModeKeepsTheHeaderWithTheService) {
    HeadLoaded s;
    FakeXml xml;
    s.fw.xml = &xml;
    s.edit.IsXmlDocument(true);
    EXPECT_EQ(s.edit.RetrieveHeadElement(), "<?xml version=\"1.0\"?><!DOCTYPE html>");  // the default header
    std::string doc;
    // In XML mode the text is not checked for head tags; it is stored as the header and returned.
    EXPECT_EQ(s.edit.ReplaceHead(doc, "anything at all"), "anything at all");
    EXPECT_EQ(xml.header, "anything at all");
    // The document itself is not touched, and PopulateTags stays on, unlike after a replacement in
    // HTML mode.
    EXPECT_EQ(s.title(), "Old");
    EXPECT_TRUE(s.edit.PopulateTags());
}

TEST(DhtmlEditHead, MisspellingSheetLeavesTheHead) {
    HeadLoaded s;
    // The sheet is added and then disabled through the surface, and the retrieved head must not
    // mention it in either form.
    s.edit.AddInlineStyle("SPAN.nvMisspelled", "color: red; isStyleInternal: True");
    s.edit.DisableStyleSheet("SPAN.nvMisspelled", true);
    const std::string head = s.edit.RetrieveHeadElement();
    EXPECT_EQ(head.find("nvMisspelled"), std::string::npos) << head;
}

TEST(DhtmlEditHead, MetaAttributesSetAndRead) {
    HeadLoaded s;
    EXPECT_EQ(s.edit.GetMetaAttribute("content").asString(), "a");
    // Attribute names are matched without regard to case: set as "CONTENT", read as "content". The
    // next one, "scheme", is not on the element yet and is created by setting it.
    s.edit.SetMetaAttribute("CONTENT", "b, c");
    s.edit.SetMetaAttribute("scheme", "list");
    EXPECT_EQ(s.edit.GetMetaAttribute("content").asString(), "b, c");
    EXPECT_EQ(s.edit.GetMetaAttribute("Scheme").asString(), "list");
    const auto missing = s.edit.GetMetaAttribute("http-equiv");
    EXPECT_EQ(missing.type(), platform::com::VarType::String);  // empty text, not a null
    EXPECT_EQ(missing.asString(), "");

    Surface bare;
    std::string doc = "<html><head></head><body></body></html>";
    bare.edit.InsertWholeHTML(doc);
    bare.edit.SetMetaAttribute("content", "x");  // without a META nothing happens
    EXPECT_EQ(bare.edit.GetMetaAttribute("content").asString(), "");
}
