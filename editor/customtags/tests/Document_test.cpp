// Document_test.cpp - custom tags in the editing document: the occurrence at the selection and
// around it, attribute write-back, the markup of new occurrences and their insertion, and the
// text helpers over delimited attribute lists.
#include "editor/customtags/tests/CustomTagsRig.h"
#include "platform/dom/CharacterData.h"

using namespace scrivane;
using namespace scrivane::testing;
namespace dom = platform::dom;

namespace {

// Kinds chosen so that different placeholders appear: "box" becomes a table with its caption in a
// header, "price" a pair of glyphs around the content, "stamp" a single glyph beside its name, and
// "note" a plain span.
const char* kKinds = R"(<config><features><standard/><customtag><tagdefinitions>
  <tagspec name="box" type="vert"><caption>Box</caption></tagspec>
  <tagspec name="price" visible="false"><glyph src="p.gif"/></tagspec>
  <tagspec name="stamp" type="empty"><caption>Stamp</caption></tagspec>
  <tagspec name="note" visible="false"/>
  <tagspec name="mark" type="empty" visible="false"/>
</tagdefinitions></customtag></features></config>)";

// XML mode is needed here, since outside it the kinds above would not be stored and the source
// would not get these placeholders.
struct DocumentRig : TagsRig {
    DocumentRig() : TagsRig(kKinds, true) {}
    // The source protected into the editing document.
    void load(const std::string& source) { editor.doc->body()->setInnerHTML(protect(source)); }
    // Gives the first match in document order, or null. The pointer is not owning; it stays good
    // just as long as the document keeps the element.
    dom::Element* find(const std::string& tag, const std::string& attribute, const std::string& value) {
        for (const auto& e : editor.doc->body()->getElementsByTagName(tag))
            if (e->attribute(attribute) == value) return e.get();
        return nullptr;
    }
    // A caret in the first text node under the element that holds `text`.
    void caretIn(const std::string& text) {
        for (dom::Node* n = editor.doc->body(); n; n = n->nextInTree(editor.doc->body())) {
            if (n->isText() && n->textContent().find(text) != std::string::npos) {
                // Both ends are the same point, one character into the node, wherever in the node
                // the text was found. The node therefore needs at least one character.
                editor.doc->selection().setRange({n->self(), 1}, {n->self(), 1});
                return;
            }
        }
        // This marks the test as failed but does not stop it; the calls that follow run with the
        // previous selection.
        ADD_FAILURE() << "no text " << text;
    }
    void select(dom::Element* e) { editor.doc->selection().selectControls({std::static_pointer_cast<dom::Element>(e->self())}); }
};

}  // namespace

TEST(Document, TheOccurrenceAtTheSelection) {
    DocumentRig rig;
    rig.load("<box a='1'>inside</box><p>outside</p>");
    rig.caretIn("inside");
    // The result is cast because the test reads CursorInHeader and the element id from the
    // concrete class.
    auto tag = std::dynamic_pointer_cast<CCustomTag>(rig.tags.SelectedTag(&rig.editor));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->TagName(), "box");
    // Attribute text comes back with its leading blank and its original quotes.
    EXPECT_EQ(tag->Attributes(), " a='1'");
    EXPECT_FALSE(tag->CursorInHeader);
    EXPECT_EQ(tag->ElementId(), rig.find("table", "ctagnomen", "box")->id());

    // "Box" is the caption from the definition, which stands in the table's header and not in the
    // source. The caret there still belongs to the same occurrence, but is reported as being in
    // the header.
    rig.caretIn("Box");
    tag = std::dynamic_pointer_cast<CCustomTag>(rig.tags.SelectedTag(&rig.editor));
    ASSERT_TRUE(tag);
    EXPECT_TRUE(tag->CursorInHeader);

    rig.caretIn("outside");
    EXPECT_EQ(rig.tags.SelectedTag(&rig.editor), nullptr);
    dom::Element* element = rig.find("p", "", "");
    // The element is null here, as the last check confirms, because the search by an empty
    // attribute name matches nothing. The call shows that a null element gives no occurrence.
    EXPECT_EQ(rig.tags.TagFromElement(element, &rig.editor), nullptr);
    EXPECT_EQ(element, nullptr);
}

TEST(Document, BothGlyphsOfAPairAndTheGlyphOfANamedTag) {
    DocumentRig rig;
    rig.load("<price currency='EUR'>12</price><stamp at='now'/>");
    dom::Element* start = rig.find("img", "ctagend", "start");
    dom::Element* end = rig.find("img", "ctagend", "end");
    ASSERT_TRUE(start && end);
    // The end glyph holds no attributes of its own, so its occurrence has to be found through the
    // start glyph. That is why both selections answer with the same id and attributes.
    rig.select(end);
    auto fromEnd = std::dynamic_pointer_cast<CCustomTag>(rig.tags.SelectedTag(&rig.editor));
    rig.select(start);
    auto fromStart = std::dynamic_pointer_cast<CCustomTag>(rig.tags.SelectedTag(&rig.editor));
    ASSERT_TRUE(fromEnd && fromStart);
    EXPECT_EQ(fromEnd->ElementId(), fromStart->ElementId());
    EXPECT_EQ(fromEnd->Attributes(), " currency='EUR'");
    EXPECT_EQ(fromStart->Attributes(), fromEnd->Attributes());

    dom::Element* glyph = rig.find("img", "ctagend", "empty");
    ASSERT_TRUE(glyph);
    rig.select(glyph);
    auto stamp = std::dynamic_pointer_cast<CCustomTag>(rig.tags.SelectedTag(&rig.editor));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->TagName(), "stamp");
    EXPECT_EQ(stamp->ElementId(), glyph->id());
    EXPECT_EQ(stamp->Attributes(), " at='now'");

    // Attributes written back through the end glyph land on the start glyph.
    fromEnd->Attributes("currency=\"USD\"");
    rig.tags.ModifyTagAttributes(*fromEnd, &rig.editor, nullptr, end);
    // Quotes are stored as @zzquote; so that the text can stand inside the quoted ctagattrs
    // attribute, and a missing leading blank is added. Restoring turns them back, as the last
    // check shows.
    EXPECT_EQ(start->attribute("ctagattrs"), " currency=@zzquote;USD@zzquote;");
    EXPECT_FALSE(end->hasAttribute("ctagattrs"));
    EXPECT_EQ(rig.restore(rig.editor.doc->body()->innerHTML()), "<price currency=\"USD\">12</price><stamp at='now'/>");
}

TEST(Document, TheNamedTagAroundTheSelection) {
    DocumentRig rig;
    rig.load("<note n='1'>a <box>b <mark/> inner</box> c</note>");
    rig.caretIn("inner");
    // The search goes outwards from the caret, so both "box" and the "note" around it are found.
    // Case does not matter, but the name is not trimmed: " note" finds nothing.
    auto applied = rig.tags.AppliedTag(&rig.editor, "NOTE");
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->TagName(), "note");
    EXPECT_EQ(applied->Attributes(), " n='1'");
    EXPECT_TRUE(rig.tags.AppliedTag(&rig.editor, "box"));
    EXPECT_FALSE(rig.tags.AppliedTag(&rig.editor, " note"));
    EXPECT_FALSE(rig.tags.AppliedTag(&rig.editor, "other"));
}

TEST(Document, AttributesWrittenBackIntoPlaceholders) {
    DocumentRig rig;
    rig.load("<note n='1'>a</note><box b='2'>x</box>");
    // Both placeholders are looked up once and used for several writes, which works because the
    // attributes are changed on the elements in place.
    dom::Element* span = rig.find("span", "ctagnomen", "note");
    dom::Element* table = rig.find("table", "ctagnomen", "box");
    CCustomTag occurrence;
    occurrence.TagName("note");
    // The ctagattrs='...' wrapper is taken off up to its last quote, so the apostrophe in "it's"
    // does not end the value. The unquoted m=2 also stays as written.
    occurrence.Attributes("ctagattrs='n=\"it's\" m=2'");
    rig.tags.ModifyTagAttributes(occurrence, &rig.editor, nullptr, span);
    occurrence.TagName("box");
    // Empty text removes the attributes: b='2' is gone from the restored box.
    occurrence.Attributes("");
    rig.tags.ModifyTagAttributes(occurrence, &rig.editor, nullptr, table);
    EXPECT_EQ(rig.restore(rig.editor.doc->body()->innerHTML()), "<note n=\"it's\" m=2>a</note><box>x</box>");

    // Attributes far longer than the old 16-bit string limit are kept, written back and read back.
    const std::string data(40000, 'd');
    occurrence.TagName("note");
    occurrence.Attributes("ctagattrs='data=\"" + data + "\"'");
    rig.tags.ModifyTagAttributes(occurrence, &rig.editor, nullptr, span);
    EXPECT_EQ(rig.restore(rig.editor.doc->body()->innerHTML()), "<note data=\"" + data + "\">a</note><box>x</box>");
    // The same length again, this time straight from protect to restore without the document model
    // in between.
    EXPECT_EQ(rig.restore(rig.protect("<note long='" + data + "'>b</note>")), "<note long='" + data + "'>b</note>");
}

TEST(Document, MarkupOfNewOccurrences) {
    DocumentRig rig;
    // The last column is the content after the call, which may change it: a paragraph holding just
    // a non-breaking space counts as empty and is cleared. An inline kind goes inside the
    // paragraph or cell, "box" goes around the whole block, the empty "mark" goes before the
    // content, and an unknown name gives no markup.
    const struct {
        const char* name;
        const char* attributes;
        const char* content;
        const char* markup;
        const char* contentAfter;
    } cases[] = {
        {"note", "a='1'", "", "<note a='1'></note>", ""},
        {"note", " a='1'", "<p class=x>Hi</p>", "<p class=x><note a='1'>Hi</note></p>", "<p class=x>Hi</p>"},
        {"note", "", "<table><tr><td>c</td></tr></table>", "<table><tr><td><note>c</note></td></tr></table>",
         "<table><tr><td>c</td></tr></table>"},
        {"note", "", "plain", "<note>plain</note>", "plain"},
        {"note", "", "<p>&nbsp;</p>", "<note></note>", ""},
        {"mark", "a='1'", "abc", "<mark a='1'/>abc", "abc"},
        {"box", "", "<p>x</p>", "<box><p>x</p></box>", "<p>x</p>"},
        {"unknown", "", "x", "", "x"},
    };
    for (const auto& c : cases) {
        // A copy for each case, since the content is passed by reference and can come back
        // altered.
        std::string content = c.content;
        EXPECT_EQ(rig.tags.GenerateHtmlFromTag(c.name, c.attributes, content, nullptr), c.markup) << c.name << c.content;
        EXPECT_EQ(content, c.contentAfter) << c.name << c.content;
    }
}

TEST(Document, TagsInsertedAtTheSelection) {
    DocumentRig rig;
    rig.editor.doc->body()->setInnerHTML("<p>one word</p>");
    // Leading blanks before the name are dropped, and with nothing selected the element is
    // inserted empty.
    rig.tags.InsertTag("  note", &rig.editor);
    ASSERT_EQ(rig.editor.inserted.size(), 1u);
    EXPECT_EQ(rig.editor.inserted[0], "<note></note>");

    auto* text = rig.editor.doc->body()->firstChild()->firstChild();
    // Offsets 4 to 8 of "one word" cover "word", which becomes the content of the new element.
    rig.editor.doc->selection().setRange({text->self(), 4}, {text->self(), 8});
    // A whole start tag is accepted in place of a name, and its attributes are carried over.
    rig.tags.InsertTag("<note type='x'>", &rig.editor);
    ASSERT_EQ(rig.editor.inserted.size(), 2u);
    EXPECT_EQ(rig.editor.inserted[1], "<note type='x'>word</note>");

    // Outside XML mode no kind is stored for the name: the selection stays as it is.
    TagsRig plain;
    plain.editor.doc->body()->setInnerHTML("<p>one word</p>");
    auto* word = plain.editor.doc->body()->firstChild()->firstChild();
    plain.editor.doc->selection().setRange({word->self(), 4}, {word->self(), 8});
    plain.tags.InsertTag("note", &plain.editor);
    EXPECT_TRUE(plain.editor.inserted.empty());
}

TEST(Document, DelimitedAttributesAndTagScans) {
    // Names and values alternate between the delimiters. Quotes already around a value are not
    // doubled, and the empty piece after the last delimiter gives c an empty value.
    EXPECT_EQ(CCustomTagsColl::JoinDelimitedAttributes("a|1|b|\"x y\"|c|", "|"), "a=\"1\" b=\"x y\" c=\"\" ");
    // A value with double quotes inside is put in single quotes instead. Text without a delimiter
    // comes back unchanged.
    EXPECT_EQ(CCustomTagsColl::JoinDelimitedAttributes("q|say \"hi\"", "|"), "q='say \"hi\"' ");
    EXPECT_EQ(CCustomTagsColl::JoinDelimitedAttributes("single", "|"), "single");
    EXPECT_EQ(CCustomTagsColl::StripAttrsWrapper(" CTAGATTRS='a=1' "), "a=1");
    EXPECT_EQ(CCustomTagsColl::StripAttrsWrapper("a=1"), "a=1");
    TagsRig rig;
    // Positions count from 1, and the tag at the given position is passed over: <a> starts at 1,
    // the end tags at 4 and 8 are skipped, and <d> starts at 13. With no start tag left the answer
    // is 0.
    EXPECT_EQ(rig.tags.NextStartTagElement("<a></b></c> <d>", 1), 13);
    EXPECT_EQ(rig.tags.NextStartTagElement("<a></b></c>", 1), 0);
    EXPECT_EQ(rig.tags.NextTagElement("ab <x y='<'>", 1), 4);
    // Names match in any case and nesting is counted: the <X> at 4 is closed by the </x> at 8, so
    // the first tag's end is the </X> at 12.
    EXPECT_EQ(CCustomTagsColl::FindMatchingEndCustomTag(1, "<x><X>a</x></X>", "x"), 12);
}
