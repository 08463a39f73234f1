// XmlOutput_test.cpp - hostile pages printed as XHTML and XML: the output is well-formed XML
// under every setting that asks for XML, and what the page said survives.
#include <gtest/gtest.h>

#include "RunSupport.h"
#include "cleaner/engine/XmlSafety.h"

namespace {

using namespace cleaner_test;

// The editor's XHTML settings (clean service, xhtml form, whole document), with clean-up and
// Word 2000 clean-up on.
const char* kEditorXhtml =
    "wrap: 0\nwrap-asp: no\nwrap-jste: no\nwrap-php: no\nliteral-attributes: yes\ntab-size: 4\n"
    "indent: no\nindent-spaces: 2\noutput-xhtml: yes\nadd-xml-decl: yes\ndoctype: loose\n"
    "char-encoding: ascii\nnumeric-entities: yes\nquote-marks: no\nquote-nbsp: yes\n"
    "quote-ampersand: yes\nfix-backslash: yes\nfix-bad-comments: no\ndrop-empty-paras: no\n"
    "clean: yes\nword-2000: yes\n";

// One way of asking for XML. A row's name and the page's name together tell which of the many
// combinations failed.
struct Setting {
    const char* name;
    const char* config;
    // The encoding the well-formedness check reads the output bytes in. It has to agree with
    // char-encoding in config; the rows whose config names none are paired with Ascii.
    CharEncoding encoding;
};

// Each row asks for XML in its own way: output-xhtml, output-xml or input-xml. A row that asked
// for none of them would print plain HTML, which the well-formedness test cannot be expected to
// accept.
const Setting kSettings[] = {
    {"editor xhtml", kEditorXhtml, CharEncoding::Ascii},
    {"xhtml defaults", "output-xhtml: yes\n", CharEncoding::Ascii},
    {"xhtml utf8 indented, wrapped", "output-xhtml: yes\nchar-encoding: utf8\nindent: auto\nwrap: 20\n", CharEncoding::Utf8},
    {"xhtml latin1 with declaration", "output-xhtml: yes\nchar-encoding: latin1\nadd-xml-decl: yes\n", CharEncoding::Latin1},
    {"xhtml without doctype", "output-xhtml: yes\ndoctype: omit\nquote-marks: yes\n", CharEncoding::Ascii},
    {"xml from html", "output-xml: yes\nchar-encoding: utf8\nadd-xml-space: yes\n", CharEncoding::Utf8},
    {"xml from xml", "input-xml: yes\nchar-encoding: ascii\n", CharEncoding::Ascii},
    {"xml from xml, mac", "input-xml: yes\nchar-encoding: mac\n", CharEncoding::MacRoman},
};

// One hostile input and what becomes of it. The html is run under every row of kSettings for
// well-formedness, but kept and dropped are compared under kEditorXhtml alone, so they are written
// in that setting's form, with numeric entities and ASCII output.
struct Page {
    const char* name;
    // A std::string and not a char pointer because the NUL page has a zero byte inside: its length
    // of 10 is given outright, and a plain literal would end after "<p>a".
    std::string html;
    const char* kept;     // a fragment the editor's XHTML output holds ("" for none)
    const char* dropped;  // a fragment it does not hold ("" for none)
};

// Literals such as "a\x1b" "b" are split because a hex escape takes every hex digit that follows,
// so "\x1bb" would be one escape. The rows on a long tag put fifteen attributes before the first
// of the clashing pair, so that a repeat is also met deep in a list. Numbers sit on the edge where
// there is one: &#x10FFFF; is kept as 1114111, while &#x110000;, which would be 1114112, becomes
// 65533, the replacement character.
const Page kPages[] = {
    {"script with operators", "<script>if (a && b < c) go();</script><p>x</p>",
     "//<![CDATA[\nif (a && b < c) go();\n//]]>", ""},
    {"script with markup", "<script type=\"text/javascript\">document.write('<p>x</p>');</script>",
     "//<![CDATA[\ndocument.write('<p>x<\\/p>');\n//]]>", ""},
    {"script with CDATA end", "<script>if (a[b[0]]>1) go();</script>", "a[b[0]]]]><![CDATA[>1", ""},
    {"script already wrapped", "<script>\n//<![CDATA[\nif (a < b) go();\n//]]>\n</script>",
     "<script type=\"text/javascript\">\n//<![CDATA[\nif (a < b) go();\n//]]>\n</script>", "//<![CDATA[\n//<![CDATA["},
    {"script without markup stays", "<script>go();</script>", "\ngo();\n", "CDATA"},
    {"vbscript", "<script language=\"vbscript\">If a < b Then go</script>", "'<![CDATA[\nIf a < b Then go\n']]>", ""},
    {"data block", "<script type=\"text/template\"><b>x</b></script>", "<![CDATA[<b>x</b>]]>", ""},
    {"style", "<style>p > a:after { content: \"&\" }</style>", "/*<![CDATA[*/\np > a:after { content: \"&\" }\n/*]]>*/", ""},
    {"NUL byte", std::string("<p>a\0b</p>", 10), "a&#65533;b", "&#0;"},
    {"control characters", "<p>a\x1b" "b &#1;c &#27;d</p>", "a&#65533;b &#65533;c &#65533;d", ""},
    {"references past U+10FFFF", "<p>&#x110000; &#99999999999; &#xD800; &#x10FFFF;</p>",
     "&#65533; &#65533; &#65533; &#1114111;", "&#1114112;"},
    {"NUL reference", "<p title=\"&#0;\">&#0;</p>", "&amp;#0;", ""},
    {"declaration after DOCTYPE",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><?xml version=\"1.0\" encoding=\"utf-8\"?>"
     "<html><head><title>t</title></head><body><p>x</p></body></html>",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE", ""},
    {"declaration and no DOCTYPE", "<?xml version=\"1.0\"?><html><body><p>x</p></body></html>",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE", ""},
    {"declaration that names nothing", "<?xml foo?><p>x</p>", "<?xml version=\"1.0\"?>", "foo"},
    {"second declaration", "<?xml version=\"1.0\"?><p>x</p><?xml version=\"1.0\"?><p>y</p>", "<!--?xml version=\"1.0\"?-->", ""},
    {"bad lead byte", "<p>\xc3(x)</p>", "&#195;(x)", ""},
    {"truncated sequence", "<p>a\xe2\x82</p>", "a&#226;'", ""},
    {"text area holds markup", "<form><textarea name=t><b>bold</b> &lt;i&gt; </p></textarea></form>",
     "<textarea name=\"t\">&lt;b&gt;bold&lt;/b&gt; &lt;i&gt; &lt;/p&gt;</textarea>", ""},
    {"text area end tag with space", "<textarea>a</textarea ><p>after</p>", "<textarea>a</textarea>", ""},
    {"comment with hyphens", "<p>x<!-- a -- b --->y</p>", "<!-- a =- b =-->", ""},
    {"marked sections", "<p><![if !supportLists]>1.<![endif]>item</p>", "", "<![if"},
    {"instructions XML cannot hold", "<p><?foo=bar?><? x ?><?XML y?><?ok fine?></p>", "<?ok fine?>", "<?foo"},
    {"repeated attributes", "<p class=a class=b id=x CLASS=c>x</p>", "<p class=\"a\" id=\"x\">", "class=\"b\""},
    {"repeated attributes on a long tag",
     "<p id=i title=t lang=en dir=ltr style=s align=left onclick=c ondblclick=c onmousedown=c onmouseup=c "
     "onmouseover=c onmousemove=c onmouseout=c onkeypress=c onkeydown=c class=a onkeyup=c class=b>x</p>",
     "class=\"a\" onkeyup=\"c\">", "class=\"b\""},
    {"prefixed names written alike on a long tag",
     "<p id=i title=t lang=en dir=ltr style=s align=left onclick=c ondblclick=c onmousedown=c onmouseup=c "
     "onmouseover=c onmousemove=c onmouseout=c onkeypress=c onkeydown=c x:a:b=first onkeyup=c x:a_b=second>x</p>",
     "x:a_b=\"first\" onkeyup=\"c\">", "second"},
    {"quotes and markup in values", "<p title='a\"b' lang=\"x<y&z\">x</p>", "title='a\"b' lang=\"x&lt;y&amp;z\"", ""},
    {"typographic quotes in a value", "<p class=a\x94" "b title='c\x92" "d'>x</p>", "class=\"a&quot;b\" title='c&#39;d'", ""},
    {"CDATA section", "<p><![CDATA[x<y]]></p>", "<![CDATA[x<y]]>", ""},
    {"non-ASCII in a comment", "<p>x<!-- \xe2\x82\xac\xc3\xa9 --></p>", "<!-- &#8364;&#233; -->", ""},
    {"Windows characters", "<p>\x93q\x94 \x80</p>", "\"q\" &#8364;", ""},
    {"names with more than one colon", "<p a:b:4=\"1\" a:b_4=\"2\" c:=\"3\">x<t:s:4>y</t:s:4></p>",
     "<p a:b_4=\"1\" c_=\"3\">x<t:s_4>y</t:s_4></p>", "\"2\""},
    {"names that become one on a long tag",
     "<p id=i title=t lang=en dir=ltr style=s align=left onclick=c ondblclick=c onmousedown=c onmouseup=c "
     "onmouseover=c onmousemove=c onmouseout=c onkeypress=c onkeydown=c a:b:4=1 onkeyup=c a:b_4=2>x</p>",
     "a:b_4=\"1\" onkeyup=\"c\">", "\"2\""},
    {"two DOCTYPEs", "<!DOCTYPE html><!DOCTYPE foo bar><p>x</p><!DOCTYPE html>", "", ""},
    {"word 2000",
     "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><meta name=Generator "
     "content=\"Microsoft Word 9\"><style><!-- p.MsoNormal {margin:0} --></style></head><body>"
     "<p class=MsoNormal>a<o:p></o:p></p><![if !supportEmptyParas]>&nbsp;<![endif]><o:p></o:p></body></html>",
     "", "<![if"},
};

// Crosses all settings with all pages. The checker returns its complaints as text, so comparing
// with "" makes a failure show what is wrong, followed by the setting, the page and the whole
// output.
TEST(XmlOutput, HostilePagesPrintWellFormedXmlUnderEverySetting) {
    for (const Setting& s : kSettings) {
        for (const Page& p : kPages) {
            Cleaned c = clean(p.html, s.config);
            // Mostly a matter for the input-xml rows, where tag soup can be an error that stops
            // the output. Pages that lose their output under the editor's settings are caught by
            // HostilePagesKeepWhatTheySaid instead.
            if (c.raw.empty()) continue;  // a page with errors has no output
            EXPECT_EQ(xmlWellFormedErrors(c.raw, s.encoding), "") << s.name << " / " << p.name << "\n" << c.raw;
        }
    }
}

// The counterpart to the well-formedness test: dropping the content would also give well-formed
// XML, so here the text itself is looked for.
TEST(XmlOutput, HostilePagesKeepWhatTheySaid) {
    for (const Page& p : kPages) {
        Cleaned c = clean(p.html, kEditorXhtml);
        // An empty output ends the whole test, since no fragment could be judged in it. Rows with
        // neither fragment, such as the two DOCTYPEs, still need this: having output at all is
        // what they check.
        ASSERT_FALSE(c.output.empty()) << p.name;
        if (*p.kept) {
            EXPECT_NE(c.output.find(p.kept), std::string::npos) << p.name << "\n" << c.output;
        }
        // The guard is needed: find("") succeeds at position 0, so an empty dropped would fail
        // every time, where an empty kept would merely pass without testing anything.
        if (*p.dropped) {
            EXPECT_EQ(c.output.find(p.dropped), std::string::npos) << p.name << "\n" << c.output;
        }
    }
}

// Cases that hang on one particular setting, so each row brings its own config instead of sharing
// kEditorXhtml.
TEST(XmlOutput, DeclarationAndNamesFollowTheOutput) {
    struct Case {
        const char* name;
        // Empty in the last row, which asks for no XML: there the script is expected without the
        // CDATA markers that the XHTML pages get around the same kind of text.
        const char* config;
        const char* html;
        // Fragments are cut so that what follows shows too: "<?xml version=\"1.0\"?>\n" closes
        // right after the version, which proves that both the encoding and the standalone of the
        // input's declaration are gone.
        const char* output;  // a fragment of the output, or "" for no output at all
    } cases[] = {
        {"latin1 output names its encoding", "output-xhtml: yes\nchar-encoding: latin1\n", "<p>\xc3\xa9</p>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE"},
        {"a declaration naming another encoding is rewritten", "output-xhtml: yes\nchar-encoding: utf8\n",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?><p>x</p>", "<?xml version=\"1.0\"?>\n"},
        {"without a DTD names are numbers", "output-xhtml: yes\ndoctype: omit\n", "<p>\xc3\xa9&nbsp;</p>", "<p>&#233;&#160;</p>"},
        {"with the XHTML DTD names stay", "output-xhtml: yes\n", "<p>\xc3\xa9&nbsp;</p>", "<p>&eacute;&nbsp;</p>"},
        {"HTML DOCTYPE without system identifier goes", "output-xml: yes\n",
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><p>\xc3\xa9</p>", "<html>\n<head>"},
        {"server blocks stay as they are written", "output-xhtml: yes\nchar-encoding: ascii\nwrap-asp: no\n",
         "<p><% if a < b then x = \"\x1b\" %></p>", "<% if a < b then x = \"\x1b\" %>"},
        {"a break before a value that holds a quote", "output-xhtml: yes\nwrap: 20\nliteral-attributes: yes\n",
         "<p><span title='it\"s\nlong enough to break'>x</span></p>", "<span\ntitle='it\"s\nlong"},
        {"character data before the document element", "output-xhtml: yes\n",
         "<!-- c --><![CDATA[raw <x>]]><p>y</p>", "<!--[CDATA[raw <x>]]-->"},
        {"nothing but a comment is no document", "output-xhtml: yes\n", "<!-- only this -->", ""},
        {"HTML output keeps what it had", "", "<script>a && b</script>", "<script type=\"text/javascript\">\na && b\n</script>"},
    };
    for (const Case& c : cases) {
        Cleaned out = clean(c.html, c.config);
        // An empty fragment turns the check round: raw must be empty. Without the continue the
        // search below would find "" in anything and prove nothing.
        if (!*c.output) {
            EXPECT_EQ(out.raw, "") << c.name;
            continue;
        }
        EXPECT_NE(out.output.find(c.output), std::string::npos) << c.name << "\n" << out.output;
    }
}

// XML allows a single document element, so <b/> after the closed <a> cannot be printed as it
// stands. The run must give no bytes at all, not just the first element.
TEST(XmlOutput, XmlInputWithTwoDocumentElementsIsAnErrorAndHasNoOutput) {
    Cleaned c = clean("<a>x</a><b/>", "input-xml: yes\n");
    EXPECT_EQ(c.raw, "");
    EXPECT_EQ(c.errors, 0);  // XML input keeps no totals; the message says why
    // The text is searched for inside each line, so whatever a message carries before "Error:" and
    // whatever other messages there are do not matter.
    bool said = false;
    for (const std::string& line : c.messages)
        if (line.find("Error: <b> follows the document element") != std::string::npos) said = true;
    EXPECT_TRUE(said);
}

// The texts are what stands between the delimiters, without "<!DOCTYPE", "<?" or "?>". Each one is
// put to all three predicates, so a row also shows which kinds it must not be taken for.
TEST(XmlSafety, PrologTextsXmlReads) {
    struct Case {
        const char* text;
        // A doctype needs a system identifier after a public one, keywords in capitals and no
        // internal subset. A declaration needs version 1.0 first, then encoding and standalone. An
        // instruction needs a name as its target, ended by a space or the end of the text, and not
        // "xml" in any case; "xml-stylesheet" is a different name and passes.
        bool doctype, declaration, instruction;
    } cases[] = {
        {"html", true, false, true},
        {"html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\"", true, false, true},
        {"html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"", false, false, true},
        {"html SYSTEM 'a b'", true, false, true},
        {"html public \"x\" \"y\"", false, false, true},
        {"html PUBLIC \"a{b\" \"y\"", false, false, true},
        {"html [ <!ENTITY a 'b'> ]", false, false, true},
        {"xml version=\"1.0\"", false, true, false},
        {"xml version='1.0' encoding=\"utf-8\" standalone=\"no\"", false, true, false},
        {"xml encoding=\"utf-8\" version=\"1.0\"", false, false, false},
        {"xml version=\"2.0\"", false, false, false},
        {"xml foo", false, false, false},
        {"XML x", false, false, false},
        {"xml-stylesheet href=\"a\"", false, false, true},
        {"foo=bar", false, false, false},
        {" x", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsXmlDoctypeText(c.text), c.doctype) << c.text;
        EXPECT_EQ(IsXmlDeclarationText(c.text), c.declaration) << c.text;
        EXPECT_EQ(IsXmlPiText(c.text), c.instruction) << c.text;
    }
    // Input and expected name. One colon stays: the first with something before it and a character
    // after it that may start a name; other colons become "_". In "a::b" the first colon is
    // followed by a colon, so it turns into "_" and the second stays, giving "a_:b"; in "t:4" a
    // digit follows, giving "t_4". Different names can end up alike, which the pages with a:b:4
    // and a:b_4 rely on.
    const std::pair<const char*, const char*> names[] = {
        {"p", "p"},         {"o:p", "o:p"},     {"t:s:4", "t:s_4"}, {"t:4", "t_4"},     {"t:", "t_"},
        {"a::b", "a_:b"},   {"a:b:c:1", "a:b_c_1"}, {":a", "_a"},   {"x:_y", "x:_y"}, {"x:-y", "x_-y"},
    };
    for (const auto& [name, written] : names) EXPECT_EQ(XmlQualifiedName(name), written) << name;
    // XML forbids "--" inside a comment and a hyphen right before its end. A hyphen followed by
    // another, or standing last, becomes "=": in " a -- b -" the first and the third change, in
    // "---" all three do. The length stays the same.
    EXPECT_EQ(MendCommentForXml(" a -- b -"), " a =- b =");
    EXPECT_EQ(MendCommentForXml("---"), "===");
    // A "]]>" in the script would close the section early, so it is split over two: the first ends
    // after "a]]", the second begins with ">b", and a parser joins them to "a]]>b" again. The
    // slashes hide the outer markers from the script engine, which is why each marker needs a line
    // of its own.
    EXPECT_EQ(WrapScriptForXml("\na]]>b\n", ScriptCommentStyle::Slashes), "//<![CDATA[\na]]]]><![CDATA[>b\n//]]>");
}

}  // namespace
