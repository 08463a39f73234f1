// Protect_test.cpp - the placeholders that protecting writes for each kind of markup, exactly, and
// what restoring them gives back: the source, with only the normalisations of restoring.
#include <regex>

#include "editor/customtags/tests/CustomTagsRig.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// Ids depend on how many were made before; the cases compare everything else.
std::string sameIds(const std::string& html) { return std::regex_replace(html, std::regex("nvkct[0-9]+"), "nvkct#"); }

const std::string kForms = R"(<config><features><standard publish="xhtml"/><clean hideobject="true"/><customtag>
<tagdefinitions>
  <tagspec name="price" visible="false"><glyph src="tag.gif" width="16" height="16"/></tagspec>
  <tagspec name="stamp" type="empty" style="color:red"><caption>Stamp</caption><glyph src="#"/></tagspec>
  <tagspec name="icon" type="empty" visible="false"><glyph src="i.gif"/></tagspec>
  <tagspec name="box" type="vert" style="s" dstyle="d"><caption>Box</caption></tagspec>
  <tagspec name="row" type="horz" edit="false"><caption>Row</caption></tagspec>
  <tagspec name="plainbox" type="vertical" visible="false"/>
  <tagspec name="site:price" type="vert"/>
</tagdefinitions></customtag></features></config>)";

struct Case {
    const char* what;
    const char* source;
    const char* placeholder;
    const char* restored;  // null: the source itself
    // After the document model read the placeholders and wrote them back: null as restored; "-"
    // where the model changes the markup around them its own way (misnested or cut-off markup).
    const char* throughModel = nullptr;
};

void run(TagsRig& rig, const Case& c) {
    const std::string placeholder = rig.protect(c.source);
    EXPECT_EQ(sameIds(placeholder), c.placeholder) << c.what;
    EXPECT_EQ(rig.restore(placeholder), c.restored ? c.restored : c.source) << c.what;
    // The document model reads the placeholders and writes them back in its own way.
    if (c.throughModel && std::string(c.throughModel) == "-") return;
    auto doc = platform::dom::Document::create();
    doc->body()->setInnerHTML(placeholder);
    EXPECT_EQ(rig.restore(doc->body()->innerHTML()), c.throughModel ? c.throughModel : c.restored ? c.restored : c.source)
        << c.what << " (model)";
}

std::string repeat(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) out += text;
    return out;
}

}  // namespace

TEST(Protect, PlaceholdersOutsideXmlMode) {
    const Case cases[] = {
        {"a server block", "<%= total %>",
         "<SPAN class='Safe Tag' unselectable='on' contenteditable='false'  ctagnomen='NVLANGSRVR'>&nbsp;<!-- = total  "
         "--></SPAN>",
         nullptr},
        {"a server block of one character", "<p><%x%></p>",
         "<p><SPAN class='Safe Tag' unselectable='on' contenteditable='false'  ctagnomen='NVLANGSRVR'>&nbsp;<!-- x "
         "--></SPAN></p>",
         nullptr, "<P><%x%></P>"},
        {"an inline tag", "<p>a<mytag x='1'>b</mytag>c</p>",
         "<p>a<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='mytag' "
         "ctagattrs=' x=@zzsquo;1@zzsquo;' ctagtype='1'>b</SPAN>c</p>",
         nullptr, "<P>a<mytag x='1'>b</mytag>c</P>"},
        {"an empty tag", "<site:menu depth=2 />",
         "<span ID='nvkct#' class='Safe Tag' contenteditable='false' ctagnomen='site:menu' ctagend='empty' "
         "ctagattrs='depth=2' ctagtype='0'></SPAN>",
         nullptr},
        // Without the blank an HTML reader takes the "/" for the value's last character.
        {"an empty tag with an unquoted value right before its end", "<site:icon size=2/>",
         "<span ID='nvkct#' class='Safe Tag' contenteditable='false' ctagnomen='site:icon' ctagend='empty' "
         "ctagattrs='size=2' ctagtype='0'></SPAN>",
         "<site:icon size=2 />"},
        {"an empty tag with a quoted value", "<site:icon size=\"2\"/>",
         "<span ID='nvkct#' class='Safe Tag' contenteditable='false' ctagnomen='site:icon' ctagend='empty' "
         "ctagattrs='size=@zzquote;2@zzquote;' ctagtype='0'></SPAN>",
         nullptr},
        {"a tag without end is empty", "<mytag a=1>open",
         "<span ID='nvkct#' class='Safe Tag' contenteditable='false' ctagnomen='mytag' ctagend='empty' "
         "ctagattrs='a=1' ctagtype='0'></SPAN>open",
         "<mytag a=1 />open"},
        {"an attribute holding quotes and >", "<mytag a=\"it's\" b='>'>x</mytag>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='mytag' "
         "ctagattrs=' a=@zzquote;it@zzsquo;s@zzquote; b=@zzsquo;>@zzsquo;' ctagtype='1'>x</SPAN>",
         nullptr},
        {"attributes as the scanner lists them", "<x\ta = \"1\"   b>y</x>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='x' "
         "ctagattrs=' a=@zzquote;1@zzquote; b' ctagtype='1'>y</SPAN>",
         "<x a=\"1\" b>y</x>"},
        {"a reference in an attribute", "<site:a href=\"q?x=1&amp;y=2\">z</site:a>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='site:a' "
         "ctagattrs=' href=@zzquote;q?x=1&amp;amp;y=2@zzquote;' ctagtype='1'>z</SPAN>",
         nullptr},
        {"the marks themselves in an attribute", "<x t='@zzsquo;'>y</x>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='x' "
         "ctagattrs=' t=@zzsquo;@zzat;zzsquo;@zzsquo;' ctagtype='1'>y</SPAN>",
         nullptr},
        {"the name's letter case", "<MyTag>x</MYTAG>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='MyTag' "
         "ctagtype='1'>x</SPAN>",
         "<MyTag>x</MyTag>"},
        {"a script", "<script>go();</script>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='script' "
         "ctagtype='1'>\r\n<!--go();\r\n//-->\r\n</SPAN>",
         "<script>\r\n<!--go();\r\n//-->\r\n</script>"},
        {"a script wrapped already", "<script>\r\n<!-- if (a<b) x(); //--></script>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='script' "
         "ctagtype='1'>\r\n<!-- if (a<b) x(); //--></SPAN>",
         nullptr},
        {"a script after a no-break space", "<script>&nbsp;<!-- x() --></script>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='script' "
         "ctagtype='1'>&nbsp;<!-- x() --></SPAN>",
         nullptr},
        {"misnested markup stays as written", "<b>1<x a=1>2</b>3</x>4", "<b>1<x a=1>2</b>3</x>4", nullptr, "-"},
        // The editing view would read the placeholder's end into the value.
        {"a value open to the end of the content stays as written", "<x>a<b c='1></x>", "<x>a<b c='1></x>", nullptr,
         "-"},
        {"a comment reaching past the end stays as written", "<x>a<!-- b</x> -->c", "<x>a<!-- b</x> -->c", nullptr, "-"},
        {"a section reaching past the end stays as written", "<x>a<![ b></x> ]>c", "<x>a<![ b></x> ]>c", nullptr, "-"},
        // Names compare as the markup reader compares them, ASCII letters alone without case: an
        // end tag named with a dotted capital I or a Kelvin sign closes no "i" or "kbd" opened in
        // the content, so it would close an element around the placeholder.
        {"an end tag of another name than the open element's stays as written", "<x><i>a</\xC4\xB0>b</x>c",
         "<x><i>a</\xC4\xB0>b</x>c", nullptr, "-"},
        {"so does one of a Kelvin sign", "<x><kbd>a</\xE2\x84\xAA" "bd>b</x>c", "<x><kbd>a</\xE2\x84\xAA" "bd>b</x>c",
         nullptr, "-"},
        {"a fragment's BODY start tag", "<BODY>\r\n  <site:nav/>",
         "<span ID='nvkct#' class='Safe Tag' contenteditable='false' ctagnomen='site:nav' ctagend='empty' "
         "ctagtype='0'></SPAN>",
         "<site:nav/>"},
        {"a CAPTION in and outside a table", "<table><caption>c</caption></table><caption>d</caption>",
         "<table><caption>c</caption></table><SPAN ID='nvkct#' class='Safe Tag' unselectable='off' "
         "contenteditable='true' ctagnomen='caption' ctagtype='1'>d</SPAN>",
         nullptr, "<TABLE><CAPTION>c</CAPTION></TABLE><caption>d</caption>"},
        {"a <= b is text", "a <= b <x>y</x>",
         "a <= b <SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='x' "
         "ctagtype='1'>y</SPAN>",
         nullptr, "a &lt;= b <x>y</x>"},
        {"empty paragraphs go", "<P></P>\r\n<x>y</x><p></p>",
         "<P></P>\r\n<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='x' "
         "ctagtype='1'>y</SPAN><p></p>",
         "<x>y</x>"},
        {"a name that cannot stand in a placeholder", "<a'b>x</a'b><i>", "<a'b>x</a'b><i>", nullptr, "-"},
        {"a tag cut off by the end", "<b>x<y>z<b",
         "<b>x<span ID='nvkct#' class='Safe Tag' contenteditable='false' ctagnomen='y' ctagend='empty' "
         "ctagtype='0'></SPAN>z<b",
         "<b>x<y/>z<b", "-"},
        {"a server block without end", "<%unclosed <x>", "<%unclosed <x>", nullptr, "-"},
        {"a whole document keeps what precedes its body",
         "<!DOCTYPE html><html><head><script>a()</script></head><BODY class=x><%= y %><x>z</x></BODY></html>",
         "<!DOCTYPE html><html><head><script>a()</script></head><BODY class=x><SPAN class='Safe Tag' "
         "unselectable='on' contenteditable='false'  ctagnomen='NVLANGSRVR'>&nbsp;<!-- = y  --></SPAN><SPAN "
         "ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' ctagnomen='x' "
         "ctagtype='1'>z</SPAN></BODY></html>",
         nullptr, "-"},
        {"a document without body stays", "<html><x>y</x></html>", "<html><x>y</x></html>", nullptr, "-"},
        {"text without anything to protect", "<p>a <b>b</b></p>", "<p>a <b>b</b></p>", nullptr, "<P>a <B>b</B></P>"},
    };
    TagsRig rig;
    for (const Case& c : cases) run(rig, c);
}

TEST(Protect, PlaceholdersInXmlMode) {
    const Case cases[] = {
        {"a glyph pair", "<price currency=\"EUR\">12</price>",
         "<img class='Safe Tag' src='tag.gif' alt='price' ctagnomen='price' ID='nvkct#' unselectable='off' "
         "contenteditable='false' ctagattrs=' currency=@zzquote;EUR@zzquote;' width='16' height='16' ctagend='start' "
         "style='border-left-width:2'/>12<img class='Safe Tag' src='tag.gif' alt='price' ctagnomen='price' "
         "ID='nvkct#' unselectable='off' contenteditable='false' width='16' height='16' ctagend='end' "
         "style='border-right-width:2'/>",
         nullptr},
        {"a named empty tag", "<stamp at=\"now\"/>",
         "<span class='Safe Tag' contenteditable='false' style='color:red' ctagnomen='stamp'><img class='Safe Tag' "
         "src='' alt='stamp' ctagnomen='stamp' ID='nvkct#' unselectable='off' contenteditable='false' ctagattrs=' "
         "at=@zzquote;now@zzquote;' width='1' height='1' ctagend='empty' border='0' />Stamp</span>",
         nullptr},
        {"an empty glyph", "<icon/>",
         "<img class='Safe Tag' src='i.gif' alt='icon' ctagnomen='icon' ID='nvkct#' unselectable='off' "
         "contenteditable='false' ctagend='empty' border='0' />",
         nullptr},
        {"a vertical table", "<box a='1'>in</box>",
         "<table ID='nvkct#' class='Safe Tag'  cellspacing='0' style='s' ctagnomen='box' ctagattrs=' "
         "a=@zzsquo;1@zzsquo;' ctagtype='2'><tr><td ctagnomen='box'><span contenteditable='false' class='Safe Tag' "
         "style='width:100%'>&nbsp;Box</span></td></tr><tr><td style='d' unselectable='off' "
         "contenteditable='true'>in</td></tr></table>",
         nullptr},
        {"a horizontal table, locked", "<row>r</row>",
         "<table ID='nvkct#' class='Safe Tag'  cellspacing='0' unselectable='on' contenteditable='false' "
         "ctagnomen='row' ctagtype='3'><tr><td ctagnomen='row'><span contenteditable='false' "
         "style='width:100%'>Row</span></td><td unselectable='on' contenteditable='false'>r</td></tr></table>",
         nullptr},
        {"a kind without a caption shows its name as written", "<site:price>12</site:price>",
         "<table ID='nvkct#' class='Safe Tag'  cellspacing='0' ctagnomen='site:price' ctagtype='2'><tr><td "
         "ctagnomen='site:price'><span contenteditable='false' class='Safe Tag' style='width:100%'>&nbsp;site:price"
         "</span></td></tr><tr><td unselectable='off' contenteditable='true'>12</td></tr></table>",
         nullptr},
        {"a vertical table without header", "<plainbox>p</plainbox>",
         "<table ID='nvkct#' class='Safe Tag'  cellspacing='0' ctagnomen='plainbox' ctagtype='2'><tr><td "
         "unselectable='off' contenteditable='true'>p</td></tr></table>",
         nullptr},
        {"a kind made from the default tag", "<note>n</note>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='off' contenteditable='true' style='font-family:arial; "
         "font-weight:normal; background-color:white; padding:4px' ctagnomen='note' ctagtype='1'>n</SPAN>",
         nullptr},
        {"an empty kind's text after it", "<bgsound src=a>t</bgsound>",
         "<span ID='nvkct#' class='Safe Tag' contenteditable='false' ctagnomen='bgsound' ctagend='empty' "
         "ctagattrs='src=a' ctagtype='0'></SPAN>t</bgsound>",
         "<bgsound src=a />t</bgsound>", "<bgsound src=a />t"},
        {"a locked script", "<script>go();</script>",
         "<SPAN ID='nvkct#' class='Safe Tag' unselectable='on' contenteditable='false' ctagnomen='script' "
         "ctagtype='1'>\r\n<!--go();\r\n//-->\r\n</SPAN>",
         "<script>\r\n<!--go();\r\n//-->\r\n</script>"},
    };
    TagsRig rig(kForms, true);
    for (const Case& c : cases) run(rig, c);
}

TEST(Protect, AnObjectAndItsParametersAsTables) {
    TagsRig rig(kForms, true);
    const std::string source = "<object data=x><param name=movie value=a.swf><embed src=x></object>";
    const std::string placeholder = rig.protect(source);
    EXPECT_NE(placeholder.find("<table ID='nvkct"), std::string::npos) << placeholder;
    EXPECT_NE(placeholder.find("ctagnomen='param'><img"), std::string::npos) << placeholder;
    // Every value reads back as written: no "/" right after an unquoted one.
    EXPECT_EQ(rig.restore(placeholder), "<object data=x><param name=movie value=a.swf /><embed src=x /></object>");
}

TEST(Protect, ParametersOfAnAppletWhileObjectsAreShown) {
    TagsRig rig("<config><features><clean hideobject=\"false\"/></features></config>", true);
    const std::string placeholder = rig.protect("<applet code=a><param name=b></applet>");
    EXPECT_NE(placeholder.find("ctagnomen='param'"), std::string::npos) << placeholder;
    // The parameters' kinds served the applet only.
    EXPECT_FALSE(rig.tags.Tags().hasKey("param"));
    EXPECT_EQ(rig.restore(placeholder), "<applet code=a><param name=b /></applet>");
}

TEST(Protect, EmptyTagsClosedAsThePublishFormWants) {
    TagsRig rig("<config><features><standard publish=\"cleanhtml\"/></features></config>");
    EXPECT_EQ(rig.tags.EmptyTagClose(), ">");
    EXPECT_EQ(rig.restore(rig.protect("<price currency='EUR'/>")), "<price currency='EUR'>");
    rig.tags.XmlDocument(true);
    EXPECT_EQ(rig.restore(rig.protect("<price currency='EUR'/>")), "<price currency='EUR'/>");
}

TEST(Protect, IdsSkipThoseOfTheDocument) {
    TagsRig rig;
    rig.editor.doc->body()->setInnerHTML("<p id=nvkct9001>a</p><p id=nvkct9002>b</p>");
    while (rig.tags.NextIdNumber() < 9000) rig.tags.SureTag("x");
    const std::string placeholder = rig.protect("<x>y</x>");
    EXPECT_EQ(placeholder.find("nvkct9001"), std::string::npos) << placeholder;
    EXPECT_EQ(placeholder.find("nvkct9002"), std::string::npos) << placeholder;
}

TEST(Protect, NothingWhileTheMachineSkipsIt) {
    TagsRig rig;
    rig.registry.setString(platform::win32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvak\\Scrivane 3.0 Client\\aspect",
                           "skipxml", "1");
    CCustomTagsColl skipping(&rig.registry);
    skipping.Init(&rig.store, &rig.path, &rig.locale, &rig.editor, nullptr);
    EXPECT_EQ(skipping.ProtectHtml("<x>y</x>"), "<x>y</x>");
    const std::string placeholder = rig.protect("<x>y</x>");
    EXPECT_EQ(skipping.UnprotectHtml(placeholder), placeholder);
    EXPECT_FALSE(skipping.HasProtectedTags(placeholder));
    EXPECT_TRUE(rig.tags.HasProtectedTags(placeholder));
    std::filesystem::remove_all(rig.root);
}

// Inputs the fuzz target found: each comes back whole, with only the normalisations.
TEST(Protect, FoundByFuzzing) {
    const struct {
        int mode;  // as the fuzz target's first byte: 1 XML mode, 2 "cleanhtml", 4 objects shown
        std::string source;
        std::string restored;
    } cases[] = {
        {0, "<<xb>><i/b>y</i>", "<<xb/>><i/b>y</i>"},
        {3, "<BODY> \x03<BODY>  <\x03<p>Total: <%= to <otal %> abnj", "\x03<BODY>  <\x03<p>Total: <%= to <otal %> abnj"},
        {3, "<b//><x>y</x>", "<b//><x>y</x>"},
        {3, "<siz value=\x11><embed src=x>", "<siz value=><embed src=x>"},
        {3, "<k=/><x>y</x>", "<k=/><x>y</x>"},
        // An empty tag whose last attribute has no value keeps its "/>" in the "cleanhtml" form,
        // else the scanner reads the ">" and the text after it into the tag. A value that ends in
        // "=" is no such attribute.
        {3, "<t =i/=/>'>z", "<t =i/=/>'>z"},
        {3, "<t a=/\"x\"e=/\"y\"!b=/>'>z", "<t a=/\"x\"e=/\"y\"!b=/>'>z"},
        {3, "<t b=a=/>'>z", "<t b=a=>'>z"},
        {0, "<script><!-- if (a<b><!-- x(); //--><bgsound src) x(); //--></script>",
         "<script><!-- if (a<b><!-- x(); //--><bgsound src) x(); //--></script>"},
        {1, "<script><!-- if (a<b) x(); //</APPLE:P>t><bgsound src=a.wav>t<p></p>",
         "<script/><!-- if (a<b) x(); //</APPLE:P>t><bgsound src=a.wav>t<p></p>"},
        {5, "<x>-<-/scri: <%= t <p></p>", "<x/>-<-/scri: <%= t <p></p>"},
        {1, "<script>/ti>tle><script>go();</script>x</script><x>y</x>",
         "<script>\r\n<!--/ti>tle><script>go();</script>x\r\n//-->\r\n</script><x>y</x>"},
        {5, "<bgsound src=\xff\xff/\xffL='>'><z//ytag>", "<bgsound src=\xff\xff/\xffL='>'><z//ytag>"},
        // A tag whose attributes end in a tag name ("b</k" before its ">") stays as written: the
        // "</k>" it ends with closes the K around it, and would close nothing in a placeholder.
        {1, "<k><mytag b</k>", "<k><mytag b</k>"},
        // So the script started before it keeps its end: restoring read the placeholder as
        // the script's text and left it in the page.
        {1, "<script/-><b; <script></script>", "<script/-><b; <script></script>"},
        {1, std::string("<x a=\"1\0\">y</x>", 14), std::string("<x a=\"1\0\">y</x>", 14)},
        {3, "<<! \x01</\"\x01<BODY:>  <object s\"><x>y</x>", "<<! \x01</\"\x01<BODY:>  <object s\"><x>y</x>"},
        {0, "</i=>><//i=>>", "</i=>><//i=>>"},
        // A no-break or other wide space at either end of a tag's attributes belongs to a name
        // where the editing view reads it: the tag stays as written, every character kept.
        {3, "<ea valD\xC2\xA0><x>y</x>", "<ea valD\xC2\xA0><x>y</x>"},
        {0, "<ea\xE2\x80\x83valD>y</ea>", "<ea\xE2\x80\x83valD>y</ea>"},
        {0, "<ea valD\xE3\x80\x80/>y", "<ea valD\xE3\x80\x80/>y"},
        // The listed attribute text closes up the blanks before an "=" ("a=x/= y =>z" lists as
        // "a=x/= y=>z"): rebuilt from it, the tag ends elsewhere to the scanner, so it stays.
        {0, "<mytag a=x/= y =>z>w", "<mytag a=x/= y =>z>w"},
        {3, "<m =>/=\n\xe0\n=>>", "<m =>/=\n\xe0\n=>>"},
        {1, "<BODY>  <!bject><x>y</x>", "<!bject><x>y</x>"},
        // A tag left as written, whose attribute text the attribute reader would read on into the
        // placeholder after it (control characters are blanks to the scanner only).
        {4, std::string("<aram0\0 name=\0\0 M='a)it<><mytag>y</mytag>", 41),
         std::string("<aram0\0 name=\0\0 M='a)it<><mytag>y</mytag>", 41)},
        // An element left open in a table placeholder's content ends with it.
        {1, "<object><table>x</object>after", "<object><table>x</object>after"},
        {1, "<object data=a><table><tr><td>x</object>y", "<object data=a><table><tr><td>x</object>y"},
        // An empty paragraph whose removal would make a tag of the text around it stays.
        {0, "<x/>a<<p></p>b c>", "<x/>a<<p></p>b c>"},
        // Nor one that an earlier removal formed ("<<p>" + "</p>" after the inner one went).
        {0, "<n><<p><p></p></p>\xDE", "<n/><<p></p>\xDE"},
        // "<\xFF<p>" is one tag to the scanner: the "<p>" ending it is not taken with a "</p>"
        // that a removal brought next to it.
        {0, "<r><\xFF<p><p></p></p>", "<r/><\xFF<p></p>"},
        // A start or an end tag inside a script's own start tag opens or closes nothing: the text
        // after it up to the next end tag is the script's (as written where the attributes end in it).
        {4, "<script\r<script x><O </script>", "<script <script x>\r\n<!--<O \r\n//-->\r\n</script>"},
        {4, "<script\r<script><O </script>", "<script\r<script><O </script>"},
        {0, "<script\r</script><ip\r</script>", "<script\r</script><ip\r</script>"},
        // A script start tag whose name token is another stays as written up to the script's end
        // in both passes, also where the restoring scanner would read a placeholder into it.
        {7, "<script/s><B='</script><s|>", "<script/s><B='</script><s|>"},
        // A server block left as written is copied up to its "%>", also where the restoring
        // scanner would read a placeholder into a quote it opens.
        {6, "<%='-->%><c>", "<%='-->%><c>"},
        // A script's start tag closed as empty starts its text all the same, as a browser reads it,
        // while an empty script that restoring writes so holds none.
        {1, "<script><script><script></script><p></p>;</script>",
         "<script/><script>\r\n<!--<script></script><p></p>;\r\n//-->\r\n</script>"},
        {3, "<script><SCRIPT><script></script><p></p></script>",
         "<script><SCRIPT>\r\n<!--<script></script><p></p>\r\n//-->\r\n</SCRIPT>"},
        {0, "<script/><t\r</script>", "<script>\r\n<!--<t\r\r\n//-->\r\n</script>"},
        {0, "<script/><t>x</t></script>", "<script>\r\n<!--<t>x</t>\r\n//-->\r\n</script>"},
        // A script's text is no markup: an end tag in it closes nothing around the script.
        {0, "<head><script>w('</head>');</script></head>x",
         "<head><script>\r\n<!--w('</head>');\r\n//-->\r\n</script></head>x"},
        // A script start inside another tag, a comment or a server block starts no script.
        {0, "<b title='<script>'><mytag>x</mytag></b><!-- <script> --><% '<script>' %><i>y</i></script>",
         "<b title='<script>'><mytag>x</mytag></b><!-- <script> --><% '<script>' %><i>y</i></script>"},
        // A start tag read as a script's although its name token is another: its text, scripts in
        // it included, stays as written up to its end (restoring lost the end of the placeholder
        // standing in it).
        {3, "<script/x>go(<script>go();</script>);</script><x>y</x>",
         "<script/x>go(<script>go();</script>);</script><x>y</x>"},
        {0, "<p><script/x>a<mytag>b</mytag></script></p>", "<p><script/x>a<mytag>b</mytag></script></p>"},
        // A "<![" section without "]>" ends at its ">" for the passes, as for a browser: a script
        // start inside it starts no script, so the placeholders after it keep their ends.
        {3, "<S><![<SCRIPT/><o></script>", "<S><![<SCRIPT/><o></script>"},
        {0, "<S><![--<SCRIPT><T></script>", "<S><![--<SCRIPT><T/></script>"},
        // A zero character ends an unquoted value to the tag scanner, so the quoted value after it
        // is the tag's and its "<p></p>" is no empty paragraph.
        {0, std::string("<d><G=x\0='><p></p>'>", 20), std::string("<d/><G=x\0='><p></p>'>", 21)},
        // A BODY start tag in the text of a script of the head starts no body.
        {0, "<html><script></head><body><x></script><body><y/>", "<html><script></head><body><x></script><body><y/>"},
        // Nor does one inside another tag (a quoted value of a declaration, as the scanner ends it).
        {0, "<?<=\"<BODY><g >\">", "<?<=\"<BODY><g >\">"},
        // The content of a placeholder ending in a value open at its end (the check of that content
        // read past it).
        {1, "<title>t<!-~ =\r\r</title>", "<title>t<!-~ =\r\r</title>"},
        // An end tag of a tag's name inside its own quoted value ends no element: restoring lost
        // the text after the tag.
        {4, "<e><t='></T='>y", "<e/><t='></T='>y"},
        // A fragment's leading BODY start tag goes whole, ended where the tag scanner ends it (a zero
        // character ends an unquoted value there): protecting and restoring left the rest of it.
        {0, std::string("<BODY =t\0='>'><d>", 17), "<d/>"},
        {0, std::string("<BODY\r=t\0=>><d>", 15), "<d/>"},
        // Contents that no placeholder can take, nested: each was walked twice, as a text of its own
        // and where it stands, so the time doubled with each level (this one would not end).
        {0, repeat("<x>", 40) + "</i>" + repeat("</x>", 40), repeat("<x>", 40) + "</i>" + repeat("</x>", 40)},
        // The same where the walk of each content reaches past its end, so that it is walked on its
        // own too: that walk is made once for each element.
        {0, repeat("<x><i>", 30) + repeat("</x></i>", 30), repeat("<x><i>", 30) + repeat("</x></i>", 30)},
        // An empty element that no placeholder can take stays as written, empty: it came back
        // holding the no-break space its placeholder would have shown.
        {3, std::string("<applet \0></applet>", 19), std::string("<applet \0></applet>", 19)},
        // The shape of the inputs the fuzz target found: an applet with a zero character in its tag,
        // in both publish forms.
        {0, std::string("<applet code=a\0 name=b></applet>", 32), std::string("<applet code=a\0 name=b></applet>", 32)},
        {3, std::string("<applet code=a name=b\0></applet>", 32), std::string("<applet code=a name=b\0></applet>", 32)},
        // Tag names compare as the markup reader compares them, ASCII letters alone without case:
        // "</i>" is no end tag of a dotted capital I, whose placeholder came back closed by one.
        {0, "<\xC4\xB0></i>", "<\xC4\xB0/></i>"},
        {0, "<i>a</\xC4\xB0>b</I>", "<i>a</\xC4\xB0>b</I>"},
        // A "<![" section runs to the first "]>" after it, over the end tag after it: the element
        // stays as written, and so does the tag the section ends in (its "]>" went with it).
        {0, "<d><![></d><p]>", "<d><![></d><p]>"},
    };
    for (const auto& c : cases) {
        const std::string config = std::string("<config><features><standard publish=\"") +
                                   ((c.mode & 2) ? "cleanhtml" : "xhtml") + "\"/><clean hideobject=\"" +
                                   ((c.mode & 4) ? "false" : "true") + "\"/></features></config>";
        TagsRig rig(config, c.mode & 1);
        EXPECT_EQ(rig.restore(rig.protect(c.source)), c.restored) << c.source;
    }
}

TEST(Protect, ProtectingAgainAddsNothing) {
    TagsRig rig;
    for (const char* source : {"<script>go();</script>", "<x a = 1>y</x><%= z %>"}) {
        const std::string once = rig.restore(rig.protect(source));
        EXPECT_EQ(rig.restore(rig.protect(once)), once) << source;
    }
}

// Nesting takes no room on the stack for standard elements, and custom tags nested past all
// measure stay as written: a page of any depth is protected and restored whole.
TEST(Protect, DeepNestingIsProtectedAndRestoredWhole) {
    struct Row {
        const char* what;
        std::string source;
        std::size_t placeholders;  // "ctagnomen" in the protected text
    };
    const Row rows[] = {
        {"a custom tag inside 20,000 standard elements", repeat("<b>", 20000) + "<x:y>z</x:y>" + repeat("</b>", 20000), 1},
        {"custom tags nested 20 deep", repeat("<x:y>", 20) + "z" + repeat("</x:y>", 20), 20},
        {"custom tags nested 2,000 deep", repeat("<x:y>", 2000) + "z" + repeat("</x:y>", 2000), 32},
        {"server blocks in custom tags nested 2,000 deep", repeat("<x:y><%a%>", 2000) + repeat("</x:y>", 2000), 63},
    };
    for (const Row& row : rows) {
        TagsRig rig;
        const std::string placeholder = rig.protect(row.source);
        std::size_t count = 0;
        for (auto at = placeholder.find("ctagnomen"); at != std::string::npos; at = placeholder.find("ctagnomen", at + 1))
            ++count;
        EXPECT_EQ(count, row.placeholders) << row.what;
        EXPECT_EQ(rig.restore(placeholder), row.source) << row.what;
    }
}
