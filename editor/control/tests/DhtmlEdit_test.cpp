// DhtmlEdit_test.cpp - the editing surface's set-up from the configuration, its life cycle, base
// URL, command primitives and geometry.
#include <gtest/gtest.h>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/tests/DhtmlEditDoubles.h"
#include "editor/foundation/InternalXML.h"
#include "platform/dom/Selection.h"

using namespace scrivane;
using namespace scrivane::testing;
using platform::dom::EditingComponent;

namespace {

// Checks the editing surface on its own, with doubles for the framework, the container and the
// clean service. Initialisation reads the settings and takes hold of the services; commands,
// geometry and reads then work through the component until the surface is released. A surface
// without a component must answer with empty values or leave the caller's text as it is. The reads
// raise a wash event before and a restore event after, and the doubles record events and clean
// commands for the tests to compare. The configuration here turns the built-in values round,
// spelling its booleans in several ways, so that a setting that was not read shows up.
const char* kCustom = R"(<config><features>
  <standard publish="XHTML" autoclean="no" maxloadsec="15.5" shiftenter="yes" timeout="abc">
    <style href="[srcpath]css\Site.css" publishstyles="0" preservewordstyles="no" preservewordclasses="false">
      <styleblock enabled="yes" blockid="MyBlock" styleinbody="true"/>
    </style>
  </standard>
  <clean prompt="false" mswordfilter="0"/>
</features></config>)";

}  // namespace

TEST(DhtmlEdit, ConfigurationTableFromBuiltInAndCustomised) {
    Surface builtIn;
    EXPECT_EQ(builtIn.edit.PublishForm(), "cleanhtml");
    // The command name is "cmdclean" followed by the publish form. The form is put in lower case,
    // so "XHTML" in the custom configuration gives cmdcleanxhtml.
    EXPECT_EQ(builtIn.edit.PublishCleanCommand(), "cmdcleancleanhtml");
    EXPECT_TRUE(builtIn.edit.AutoClean());
    EXPECT_TRUE(builtIn.edit.CleanPrompt());
    EXPECT_EQ(builtIn.edit.MaxLoadSeconds(), 20);
    EXPECT_TRUE(builtIn.edit.WordFilter());
    EXPECT_FALSE(builtIn.edit.ShiftEnter());
    EXPECT_EQ(builtIn.edit.ConfiguredStyleSheet(), "");
    EXPECT_TRUE(builtIn.edit.PopulateTags());
    EXPECT_EQ(builtIn.edit.BusyTimeout(), "7");
    EXPECT_TRUE(builtIn.clean->wordStyles);
    EXPECT_TRUE(builtIn.clean->wordClasses);
    // The pointer is dereferenced right below, so a missing style block has to end the test here.
    ASSERT_TRUE(builtIn.fw.lastStyleBlock);
    EXPECT_FALSE(builtIn.fw.lastStyleBlock->enabled);
    EXPECT_EQ(builtIn.fw.lastStyleBlock->id, "random");

    Surface custom(kCustom);
    EXPECT_EQ(custom.edit.PublishCleanCommand(), "cmdcleanxhtml");
    EXPECT_FALSE(custom.edit.AutoClean());
    EXPECT_FALSE(custom.edit.CleanPrompt());
    EXPECT_EQ(custom.edit.MaxLoadSeconds(), 16);
    EXPECT_FALSE(custom.edit.WordFilter());
    EXPECT_TRUE(custom.edit.ShiftEnter());
    // The [srcpath] mark becomes the source address and the backslash a slash; the case of the
    // file name is kept.
    EXPECT_EQ(custom.edit.ConfiguredStyleSheet(), "http://host/scrivane/css/Site.css");
    EXPECT_FALSE(custom.edit.PopulateTags());
    // "abc" is no number and becomes "0", not the built-in 7. With "0" the busy wait does not wait
    // at all.
    EXPECT_EQ(custom.edit.BusyTimeout(), "0");
    EXPECT_FALSE(custom.clean->wordStyles);
    EXPECT_FALSE(custom.clean->wordClasses);
    EXPECT_TRUE(custom.fw.lastStyleBlock->enabled);
    // The block id is put in lower case when it is read.
    EXPECT_EQ(custom.fw.lastStyleBlock->id, "myblock");
    EXPECT_TRUE(custom.fw.lastStyleBlock->inBody);
}

TEST(DhtmlEdit, MaxLoadTimeIsTheRoundedLeadingNumber) {
    // An attribute that is present but empty, or has no leading digits, gives 0 and not the
    // built-in 20. Halves go to the even neighbour: 2.5 becomes 2 here, while 15.5 in the custom
    // configuration becomes 16.
    const struct { const char* value; std::int32_t expected; } cases[] = {
        {"", 0}, {"30", 30}, {"12abc", 12}, {"none", 0}, {"2.5", 2},
    };
    for (const auto& c : cases) {
        Surface s(std::string("<config><features><standard maxloadsec=\"") + c.value + "\"/></features></config>");
        EXPECT_EQ(s.edit.MaxLoadSeconds(), c.expected) << c.value;
    }
}

TEST(DhtmlEdit, WithoutConfigurationSettingsKeepTheirValues) {
    FakeFramework fw;
    fw.haveConfig = false;
    CDhtmlEdit edit;
    edit.Init(&fw, std::make_shared<EditingComponent>(), nullptr, nullptr);
    // With no publish form read, only the bare prefix of the command is left. The other settings
    // likewise keep their starting values and not those of the built-in configuration.
    EXPECT_EQ(edit.PublishCleanCommand(), "cmdclean");
    EXPECT_EQ(edit.MaxLoadSeconds(), 0);
    EXPECT_FALSE(edit.PopulateTags());
}

TEST(DhtmlEdit, RepeatedInitKeepsServicesUntilReleased) {
    Surface s;
    auto firstBlock = s.edit.StyleBlock();
    auto otherClean = std::make_shared<FakeClean>();
    // Surface has already initialised once, so this is the second call. The style block and clean
    // service already held win over the new one passed in.
    s.edit.Init(&s.fw, s.component, &s.container, otherClean);
    EXPECT_EQ(s.edit.StyleBlock(), firstBlock);
    EXPECT_EQ(s.edit.CleanService(), s.clean);
    EXPECT_EQ(s.fw.styleBlocksRegistered, 1);
    // Unlike the style block, the sheets are registered again on each initialisation.
    EXPECT_EQ(s.fw.sheetsRegistered, 2);

    s.edit.ReleaseEditor();
    EXPECT_EQ(s.fw.sheetsUnregistered, 1);
    EXPECT_FALSE(s.edit.CleanService());
    // Releasing has let go of the old services, so this time the clean service passed in is taken
    // and a new style block is registered.
    s.edit.Init(&s.fw, s.component, &s.container, otherClean);
    EXPECT_EQ(s.edit.CleanService(), otherClean);
    EXPECT_NE(s.edit.StyleBlock(), firstBlock);
    EXPECT_EQ(s.fw.styleBlocksRegistered, 2);
}

TEST(DhtmlEdit, BaseUrlIsQualifiedAndEmptyOrComponentlessLetsChangeNothing) {
    Surface s;
    s.edit.BaseURL("images/");
    EXPECT_EQ(s.component->BaseURL(), "http://host/pages/images/");
    s.edit.BaseURL("");
    EXPECT_EQ(s.edit.BaseURL(), "http://host/pages/images/");

    CDhtmlEdit bare;
    bare.BaseURL("http://elsewhere/");
    EXPECT_EQ(bare.BaseURL(), "");
}

TEST(DhtmlEdit, CommandPrimitives) {
    Surface s;
    s.component->setDocumentHTML("<html><body><p>word</p></body></html>");
    // Selects the word, so that Bold below has something to work on and its status can be read
    // back.
    s.edit.ExecDocCommand("SelectAll");
    // A get command answers its value; a failed command leaves the answer Null, which comes back "".
    EXPECT_EQ(s.edit.ExecEditorCommand(platform::dom::decmd::GetFontName, 0).type(), platform::com::VarType::String);
    EXPECT_TRUE(s.edit.ExecEditorCommand(platform::dom::decmd::Bold, 0).isEmpty());
    EXPECT_EQ(s.edit.ExecEditorCommand(999999, 0).asString(), "");
    EXPECT_TRUE(s.edit.CommandEnabled(platform::dom::decmd::Bold));
    EXPECT_FALSE(s.edit.CommandEnabled(999999));
    EXPECT_EQ(s.edit.EditorCommandStatus(platform::dom::decmd::Bold), 7);  // bold after running it
    s.fw.wysiwyg = false;
    // Same command and same document as above; only the view has changed, so outside the WYSIWYG
    // view the status does not reflect the bold text.
    EXPECT_EQ(s.edit.EditorCommandStatus(platform::dom::decmd::Bold), 1);

    CDhtmlEdit bare;
    EXPECT_TRUE(bare.ExecEditorCommand(platform::dom::decmd::Bold, 0).isEmpty());
    EXPECT_FALSE(bare.CommandEnabled(platform::dom::decmd::Bold));
    EXPECT_FALSE(bare.ExecDocCommand("Bold"));
    EXPECT_EQ(bare.Selection(), nullptr);
}

TEST(DhtmlEdit, GeometryIsRoundedAndNeedsAComponent) {
    Surface s;
    EXPECT_EQ(s.edit.EditorLeft(), 10);
    EXPECT_EQ(s.edit.EditorTop(), 21);
    EXPECT_EQ(s.edit.EditorWidth(), 300);
    s.edit.EditorVisible(false);
    EXPECT_FALSE(s.container.visible);
    s.edit.FocusEditor();
    EXPECT_EQ(s.container.focused, 1);

    s.edit.ReleaseEditor();
    // After the release the geometry falls back to 0 instead of reaching for the container.
    EXPECT_EQ(s.edit.EditorLeft(), 0);
    EXPECT_FALSE(s.edit.EditorVisible());
}

namespace {
// The nested bold element lets one document show both that markup is kept in the HTML reads and
// that it is dropped in the text read.
const char* kDoc = "<html><head><title>T</title></head><body><p>Hello <b>world</b></p></body></html>";
}  // namespace

TEST(DhtmlEditRead, BodyInDraftPublishAndTextFormBracketedByWashAndRestore) {
    Surface s;
    s.component->setDocumentHTML(kDoc);
    std::string draft, pub, text;
    s.edit.RetrieveBodyDraft(draft);
    s.edit.RetrieveBodyPub(pub);
    s.edit.RetrieveBodyText(text);
    EXPECT_EQ(draft, "[quick]<P>Hello <B>world</B></P>");
    EXPECT_EQ(pub, "<P>Hello <B>world</B></P>");  // cut down to the body content after the clean
    EXPECT_EQ(text, "Hello world");
    // Three reads but two clean commands: the text form is taken without cleaning.
    EXPECT_EQ(s.clean->commands, (std::vector<std::string>{"cmdcleanquick", "cmdcleancleanhtml"}));
    // Two events for each of the three reads, a wash before and a restore after.
    ASSERT_EQ(s.fw.events.size(), 6u);
    EXPECT_EQ(s.fw.events[0], "DocWash/Standard");
    EXPECT_EQ(s.fw.events[5], "DocRestore/Standard");

    std::string whole;
    s.edit.RetrieveWholeDraft(whole);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix. The whole document keeps its HTML element behind the mark.
    EXPECT_EQ(whole.rfind("[quick]<HTML>", 0), 0u) << whole;
}

TEST(DhtmlEditRead, EdgeCases) {
    Surface s;
    s.component->setDocumentHTML("<html><body><p>&nbsp;</p></body></html>");
    std::string pub = "kept";
    s.edit.RetrieveBodyPub(pub);
    EXPECT_EQ(pub, "");  // an empty paragraph is an empty body

    // The source view: the text passed in is publish-cleaned, no events.
    s.fw.wysiwyg = false;
    s.fw.events.clear();
    std::string src = "<p>x</p>";
    s.edit.RetrieveWholePub(src);
    // The result is built from the string passed in; the paragraph held by the component does not
    // appear.
    EXPECT_EQ(src, "[cleanhtml]<p>x</p>");
    EXPECT_TRUE(s.fw.events.empty());

    // With no component the caller's text comes back.
    CDhtmlEdit bare;
    // One string goes through three reads in a row, so the single check at the end covers them
    // all.
    std::string mine = "mine";
    bare.RetrieveBodyDraft(mine);
    bare.RetrieveWholeDraft(mine);
    bare.RetrieveFragmentText(mine);
    EXPECT_EQ(mine, "mine");
    EXPECT_EQ(bare.RawDocument(), "");
}

TEST(DhtmlEditRead, FragmentsOfTheSelection) {
    Surface s;
    s.component->setDocumentHTML("<html><body><p>a  b</p><img src=\"x.gif\"></body></html>");
    auto doc = s.component->DOM();
    auto* text = doc->body()->firstChild()->firstChild();
    ASSERT_TRUE(text);
    // Positions 1 to 3 of "a  b" are exactly the two spaces, which makes a fragment of nothing but
    // blanks.
    doc->selection().setRange({text->shared_from_this(), 1}, {text->shared_from_this(), 3});
    std::string frag;
    s.edit.RetrieveFragmentDraft(frag);
    EXPECT_EQ(frag.find_first_not_of(' '), std::string::npos) << frag;  // spaces come back uncleaned
    EXPECT_TRUE(s.clean->commands.empty());

    s.fw.rewriteEvent = "DocWashString";
    s.fw.rewriteTo = "<i>washed</i>";
    // The selection is still the two spaces, but the event now supplies real markup and the result
    // is cleaned. Whether a fragment is blank is thus decided after the event.
    s.edit.RetrieveFragmentDraft(frag);
    EXPECT_EQ(frag, "[quick]<i>washed</i>");

    doc->selection().selectControls(doc->getElementsByTagName("img"));
    std::string plain = "caller";
    s.edit.RetrieveFragmentText(plain);
    // A selected image has no text to give, so the caller's string stays as it was.
    EXPECT_EQ(plain, "caller");
}

TEST(DhtmlEditRead, DocumentForSavingInEveryView) {
    Surface s;
    FakeXml xml;
    s.component->setDocumentHTML("  <html><body><p>x</p></body></html>");
    EXPECT_EQ(s.edit.RawDocument().rfind("<HTML", 0), 0u);

    s.fw.wysiwyg = false;
    s.fw.bodyOnly = true;
    s.fw.sourceText = "<p>src</p>";
    std::string doc;
    s.edit.RetrieveDocument(doc, "fallback");
    // The source view holds only the body here, so a document frame is put around it before it is
    // handed out for saving.
    EXPECT_EQ(doc, "<html><head></head><body>\r\n<p>src</p></body></html>");

    s.fw.haveSourceView = false;
    s.edit.RetrieveDocument(doc, "fallback");
    EXPECT_EQ(doc, "fallback");

    s.fw.xml = &xml;
    xml.onsave = "out.xsl";
    // No XML document was loaded through this surface, so the flag is set by hand. The source view
    // is still absent, which is why the fallback text is what gets transformed and receives the
    // XML declaration.
    s.edit.IsXmlDocument(true);
    s.edit.RetrieveDocument(doc, "<r/>");
    EXPECT_EQ(doc, "<?xml?>out.xsl(<r/>)");
}
