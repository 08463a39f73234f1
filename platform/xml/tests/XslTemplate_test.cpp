// XslTemplate_test.cpp - transformations, parameters, output methods, and what a style sheet
// may not do: write files, create folders, read outside its folder or from the network.
#include "platform/xml/XslTemplate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "platform/com/ComError.h"

using namespace platform::xml;
using platform::com::ComError;
using xmltest::dataPath;
using xmltest::ScratchDir;

namespace {

// Compiles style sheets held in strings or files, runs them over small documents and checks the
// output or the error raised. A style sheet is parsed into a Document, compile takes it with an
// optional Access, and transform runs the result as often as wanted. describe turns a raised
// ComError into its description, so that a test can search the message. The later tests hold what
// a style sheet reads to the Access, and what a run builds and how long it takes to the
// TransformBounds set before it.
const char* kXsl = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";

// A failed parse is recorded as a test failure, yet the document is still returned and the test
// goes on. The url becomes the document's own address, which relative links are resolved against,
// so tests about reading have to give one.
Document loadText(const std::string& text, const std::string& url = {}) {
    Document d;
    ParseOptions at;
    at.url = url;
    EXPECT_TRUE(d.loadXml(text, at)) << d.parseError().reason;
    return d;
}

// Returns the description of a raised ComError, or "no error" when the call returned normally. Any
// other exception passes through and fails the test.
std::string describe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ComError& e) {
        return e.description();
    }
    return "no error";
}

}  // namespace

TEST(XslTemplate, TransformsWithIncludesAndParameters) {
    Document style;
    ASSERT_TRUE(style.loadFile(dataPath("xsl/feed.xsl")));
    Document data = loadText("<?xml version='1.0'?><feed><item>one</item><item>t&amp;o</item></feed>");
    XslTemplate t;
    t.compile(style);
    // Values are literal text, never XPath; the last value of a repeated name counts.
    std::string out = t.transform(data, {{"lang", "en"}, {"q", "a'b \"c\""}, {"lang", "fr"}, {"", "ignored"}});
    // The value of q has both kinds of quotes, which no single XPath 1.0 string literal can hold.
    // It arrives unchanged, with only its double quotes escaped for the attribute.
    EXPECT_NE(out.find("<div lang=\"fr\" q=\"a'b &quot;c&quot;\"><p>one</p><p>t&amp;o</p></div>"), std::string::npos) << out;
    // The compiled template runs again, with its defaults.
    EXPECT_NE(t.transform(data).find("lang=\"none\""), std::string::npos);
    EXPECT_NE(transformNode(data, style).find("<p>one</p>"), std::string::npos);
    EXPECT_EQ(data.firstChild().nodeName(), "xml") << "the input keeps its declaration node";
}

TEST(XslTemplate, OutputMethods) {
    Document data = loadText("<a>\xC3\xA9</a>");
    struct Case {
        std::string output;
        std::string expected;
    } cases[] = {
        {"<xsl:output method='text'/>", "\xC3\xA9!"},
        {"<xsl:output method='xml' omit-xml-declaration='yes'/>", "<b>\xC3\xA9!</b>"},
        {"<xsl:output method='xml' encoding='ISO-8859-1'/>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<b>\xC3\xA9!</b>"},
    };
    for (const auto& c : cases) {
        // The text method writes no tags, so its template puts out the bare value, while the
        // others wrap it in an element.
        bool text = c.output.find("text") != std::string::npos;
        Document style = loadText(std::string(kXsl) + c.output + "<xsl:template match='/a'>" +
                                  (text ? "<xsl:value-of select='.'/>!" : "<b><xsl:value-of select='.'/>!</b>") +
                                  "</xsl:template></xsl:stylesheet>");
        XslTemplate t;
        t.compile(style);
        std::string out = t.transform(data);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        // Trailing newlines are cut first, so a row does not depend on whether the output ends in
        // one. In the ISO-8859-1 row the declaration names that encoding, yet the returned string
        // still holds the letter as the two UTF-8 bytes C3 A9.
        EXPECT_EQ(out, c.expected) << c.output;
    }
}

TEST(XslTemplate, FailuresRaiseWithTheProcessorsMessages) {
    Document data = loadText("<a/>");
    Document notXsl = loadText("<not-a-stylesheet/>");
    XslTemplate t;
    EXPECT_NE(describe([&] { t.compile(notXsl); }), "no error");
    // A template whose compile failed counts as not compiled, and transforming with it raises
    // instead of returning an empty result.
    EXPECT_FALSE(t.isCompiled());
    EXPECT_NE(describe([&] { t.transform(data); }), "no error");

    // The style sheet is well-formed XML with a broken XPath inside it, so it loads without
    // trouble and only compile can object.
    Document badXPath = loadText(std::string(kXsl) + "<xsl:template match='/'><xsl:value-of select='count(('/>"
                                                   "</xsl:template></xsl:stylesheet>");
    EXPECT_NE(describe([&] { XslTemplate x; x.compile(badXPath); }).find("does not compile"), std::string::npos);

    Document stop = loadText(std::string(kXsl) + "<xsl:template match='/'><xsl:message terminate='yes'>halt here"
                                               "</xsl:message></xsl:template></xsl:stylesheet>");
    XslTemplate s;
    // Compiling succeeds here because the message is an ordinary instruction until it runs. The
    // failure belongs to transform, whose error has to carry the style sheet's own text.
    s.compile(stop);
    EXPECT_NE(describe([&] { s.transform(data); }).find("halt here"), std::string::npos);
    EXPECT_NE(describe([&] { s.transform(Document()); }), "no error") << "an empty input";
}

TEST(XslTemplate, NeverWritesFilesOrCreatesFolders) {
    ScratchDir dir;
    // The folder "made" does not exist yet, so creating it would already be a visible effect, even
    // if no file followed.
    std::string target = dir.path("made/out.txt");
    Document style = loadText(std::string(kXsl) + "<xsl:template match='/'><xsl:document href='" + target +
                                  "' method='text'>pwned</xsl:document>done</xsl:template></xsl:stylesheet>",
                              dir.path("style.xsl"));
    XslTemplate t;
    // Compiled outside describe, because the refusal is expected when the instruction runs and not
    // before.
    t.compile(style);
    std::string why = describe([&] { t.transform(loadText("<a/>")); });
    EXPECT_NE(why, "no error");
    // An error alone is not enough: it could also be raised after the folder or the file had been
    // made, so the disk is checked as well.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir.path("made")));
}

TEST(XslTemplate, ReadsOnlyTheAllowedSource) {
    ScratchDir dir;
    dir.write("outside/secret.xml", "<secret>TOP-SECRET</secret>");
    dir.write("outside/evil.xsl", std::string(kXsl) + "<xsl:template match='/'>EVIL</xsl:template></xsl:stylesheet>");
    dir.write("site/data.xml", "<d>inside</d>");
    // No file is written at this path. As the style sheet's address it alone decides which folder
    // counts as its own.
    std::string base = dir.path("site/style.xsl");
    auto styleWith = [&](const std::string& body) {
        return loadText(std::string(kXsl) + body + "</xsl:stylesheet>", base);
    };
    Document data = loadText("<a/>");

    // document() inside the style sheet's folder is read; outside it is refused.
    {
        XslTemplate t;
        t.compile(styleWith("<xsl:template match='/'><xsl:value-of select=\"document('data.xml')/d\"/></xsl:template>"));
        EXPECT_NE(t.transform(data).find("inside"), std::string::npos);
    }
    // One address for each way out: up through the parent folder, an absolute file address, and
    // the network.
    for (const char* href : {"../outside/secret.xml", "file:///etc/passwd", "http://127.0.0.1:1/x.xml"}) {
        XslTemplate t;
        t.compile(styleWith(std::string("<xsl:template match='/'>[<xsl:value-of select=\"document('") + href +
                            "')\"/>]</xsl:template>"));
        std::string out;
        try {
            out = t.transform(data);
        } catch (const ComError&) {
            out = "refused";
        }
        // The processor may raise or treat the document as empty, so the test asks only that no
        // outside text shows up. The second marker, "root:", is how an entry in the Unix password
        // file starts.
        EXPECT_EQ(out.find("TOP-SECRET"), std::string::npos) << href;
        EXPECT_EQ(out.find("root:"), std::string::npos) << href;
    }
    // xsl:import from outside the folder does not compile.
    EXPECT_NE(describe([&] { XslTemplate t; t.compile(styleWith("<xsl:import href='../outside/evil.xsl'/>")); }),
              "no error");

    // A caller that allows one network source reads from it through its fetcher, and only there.
    Access access;
    access.urlRoot = "http://feeds.test/xsl/";
    std::vector<std::string> fetched;
    // Answers every address with a usable style sheet, so a refusal further down cannot be put
    // down to missing content.
    access.fetch = [&](const std::string& url, std::string&) -> std::optional<std::string> {
        fetched.push_back(url);
        return std::string(kXsl) + "<xsl:template match='a'>FROM-NET</xsl:template></xsl:stylesheet>";
    };
    Document remote = loadText(std::string(kXsl) + "<xsl:import href='part.xsl'/></xsl:stylesheet>",
                               "http://feeds.test/xsl/main.xsl");
    XslTemplate net;
    net.compile(remote, access);
    // The main style sheet has no template of its own, so this text can only come from the
    // imported one.
    EXPECT_NE(net.transform(data).find("FROM-NET"), std::string::npos);
    ASSERT_EQ(fetched.size(), 1u);
    // The relative href was resolved against the style sheet's address before the fetcher was
    // asked.
    EXPECT_EQ(fetched[0], "http://feeds.test/xsl/part.xsl");
    Document elsewhere = loadText(std::string(kXsl) + "<xsl:import href='http://other.test/x.xsl'/></xsl:stylesheet>",
                                  "http://feeds.test/xsl/main.xsl");
    EXPECT_NE(describe([&] { XslTemplate t; t.compile(elsewhere, access); }), "no error");
    // The count has not moved, so the address on the other host was turned down before it reached
    // the fetcher.
    EXPECT_EQ(fetched.size(), 1u);
}

TEST(XslTemplate, DocumentsItReadsAreHeldToTheEntityExpansionBound) {
    ScratchDir dir;
    std::string refs;
    // As text this is 15,000 characters; with the 20,000 characters of the entity in place of each
    // reference it is 100 million.
    for (int i = 0; i < 5000; ++i) refs += "&e;";
    const std::string entity = "<!DOCTYPE d [<!ENTITY e '" + std::string(20000, 'x') + "'>]>";
    dir.write("site/bomb.xml", entity + "<d>" + refs + "</d>");
    dir.write("site/bomb.xsl", entity + kXsl + "<xsl:template match='/'>" + refs + "</xsl:template></xsl:stylesheet>");
    const std::string base = dir.path("site/style.xsl");
    Document data = loadText("<a/>");

    // Read by document(): it reads as no document, whatever the processor makes of that.
    XslTemplate read;
    read.compile(loadText(std::string(kXsl) + "<xsl:template match='/'>[<xsl:value-of select=\"document('bomb.xml')\"/>]" +
                              "</xsl:template></xsl:stylesheet>",
                          base));
    std::string out;
    // The output is assigned only if transform returns. After an error it stays empty, and the
    // length check below still holds.
    const std::string why = describe([&] { out = read.transform(data); });
    EXPECT_TRUE(why == "no error" || why.find("expand to more than") != std::string::npos) << why;
    // Room for the brackets and little more, where the expanded text would run to 100 million
    // characters.
    EXPECT_LT(out.size(), 100u);

    // Included or imported: the style sheet does not compile, and says why.
    for (const char* link : {"include", "import"}) {
        XslTemplate t;
        const std::string error = describe([&] {
            // The outer style sheet is a single short link and parses without trouble. The linked
            // file is read during compile, so the error has to come from there.
            t.compile(loadText(std::string(kXsl) + "<xsl:" + link + " href='bomb.xsl'/></xsl:stylesheet>", base));
        });
        EXPECT_NE(error.find("expand to more than"), std::string::npos) << link << ": " << error;
    }
}

// A style sheet whose reads are held to a tree bound: an included style sheet or a document()
// read that would take more once read is refused, with the bound named; within it, it is read.
TEST(XslTemplate, DocumentsItReadsAreHeldToTheAccessTreeBound) {
    ScratchDir dir;
    std::string many;
    // 200,000 elements of four characters are about 800 KB of text, well under the bound of 4 MB.
    // It is the tree built from them that goes over, so a check of the file's size would not catch
    // it.
    for (int i = 0; i < 200000; ++i) many += "<i/>";
    dir.write("site/many.xml", "<d>" + many + "</d>");
    dir.write("site/many.xsl", std::string(kXsl) + "<xsl:template name='x'>" + many + "</xsl:template></xsl:stylesheet>");
    dir.write("site/few.xml", "<d><i/><i/></d>");
    Access access;
    access.fileRoot = dir.path("site/");
    // 4 times 2^20 is 4,194,304 bytes, which the message gives as 4 MB.
    access.maxTreeBytes = 4u << 20;
    const std::string base = dir.path("site/style.xsl");
    Document data = loadText("<a/>");
    for (const char* link : {"include", "import"}) {
        XslTemplate t;
        const std::string error = describe([&] {
            t.compile(loadText(std::string(kXsl) + "<xsl:" + link + " href='many.xsl'/></xsl:stylesheet>", base), access);
        });
        EXPECT_NE(error.find("more than 4 MB"), std::string::npos) << link << ": " << error;
    }
    XslTemplate read;
    // The two counts stand on either side of a bar, so the result shows for each document
    // separately whether it was read.
    read.compile(loadText(std::string(kXsl) + "<xsl:template match='/'>[<xsl:value-of select=\"count(document('many.xml')//i)\"/>|" +
                              "<xsl:value-of select=\"count(document('few.xml')//i)\"/>]</xsl:template></xsl:stylesheet>",
                          base),
                 access);
    std::string out;
    const std::string why = describe([&] { out = read.transform(data); });
    // Read by document(): the large one reads as no document, whatever the processor makes of that.
    EXPECT_TRUE(why == "no error" || why.find("more than 4 MB") != std::string::npos) << why;
    if (why == "no error") {
        // The large document counts as having no elements and the small one has its two, so one
        // refused read does not spoil the next in the same run.
        EXPECT_NE(out.find("[0|2]"), std::string::npos) << out;
    }
}

namespace {

// A style sheet of one recursive template `t` with the parameter n, called from the root with
// n = `depth`; `body` runs at each call and `leaf` where n reaches 0.
std::string recursive(int depth, const std::string& body, const std::string& leaf = "") {
    // The recursion ends only where n equals 0, so the depth must not be negative. The string s
    // starts as eight letters and goes further only if the body passes it on.
    return std::string(kXsl) + "<xsl:template match='/'><r><xsl:call-template name='t'><xsl:with-param name='n' select='" +
           std::to_string(depth) + "'/><xsl:with-param name='s' select=\"'abcdefgh'\"/></xsl:call-template></r>" +
           "</xsl:template><xsl:template name='t'><xsl:param name='n'/><xsl:param name='s'/><xsl:choose>" +
           "<xsl:when test='$n = 0'>" + leaf + "</xsl:when><xsl:otherwise>" + body +
           "</xsl:otherwise></xsl:choose></xsl:template></xsl:stylesheet>";
}
// Two calls, each with n one lower, so a depth of d reaches the leaf 2^d times. They pass n alone,
// which leaves s empty below the first call.
const std::string kTwice = "<xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/></xsl:call-template>"
                           "<xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/></xsl:call-template>";

}  // namespace

TEST(XslTemplate, WhatATransformationBuildsAndHowLongItRunsAreBounded) {
    TransformBounds quick, small;
    // One set of bounds shortens the time and the other the amount built; whatever is not set here
    // keeps its default.
    quick.time = std::chrono::milliseconds(300);
    small.allowance = 4 << 20;
    struct Case {
        const char* what;
        std::string sheet;
        // A row with empty braces runs under the default bounds, which the first row's message
        // gives as 64 MB for its tiny input.
        TransformBounds bounds;
        std::int32_t error;
        const char* says;
    } cases[] = {
        // A string doubled at each of 40 calls and written out: a terabyte, from a few hundred bytes
        // over a document of four.
        {"a string doubled without end", recursive(40,
             "<xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/>"
             "<xsl:with-param name='s' select='concat($s, $s)'/></xsl:call-template>",
             "<xsl:value-of select='$s'/>"),
         {}, err::TooLarge, "builds more than 64 MB"},
        // Two calls at each level, an element at each: 2^40 elements.
        {"elements without end", recursive(40, "<e>" + kTwice + "</e>"), small, err::TooLarge, "builds more than 4 MB"},
        // Text appended to one text node, 2^40 times.
        {"text without end", recursive(40, kTwice, "<xsl:text>0123456789abcdef</xsl:text>"), small, err::TooLarge,
         "builds more than 4 MB"},
        // Little is built, but 2^60 calls would take for ever.
        {"calls without end", recursive(60, kTwice), quick, err::TooLong, "runs longer than 300 ms"},
    };
    const Document data = loadText("<a/>");
    for (const auto& c : cases) {
        XslTemplate t;
        t.compile(loadText(c.sheet));
        // The bounds belong to the template and have to be in place before transform starts.
        t.setBounds(c.bounds);

        // Stays 0 if nothing is raised, so a run that finishes fails the comparison with the
        // expected number.
        std::int32_t number = 0;
        std::string why;
        try {
            t.transform(data);
        } catch (const ComError& e) {
            number = e.number();
            why = e.description();
        }
        EXPECT_EQ(number, c.error) << c.what << ": " << why;
        // The message has to name the bound that was passed, with the figure set for this row.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
    // The thread transforms as before afterwards.
    XslTemplate plain;
    // A depth of 3 reaches the leaf 2^3 = 8 times, hence the eight elements expected. Anything a
    // stopped run had left behind on this thread could cut this one short.
    plain.compile(loadText(recursive(3, kTwice, "<x/>")));
    EXPECT_NE(plain.transform(data).find("<r><x/><x/><x/><x/><x/><x/><x/><x/></r>"), std::string::npos);
}

TEST(XslTemplate, TheBoundGrowsWithTheInputDocument) {
    // Every item copied twice: about twice the input, which is far beyond a 1 MB allowance.
    std::string items;
    // An item is 39 characters and its number, so the whole comes to about 1.75 MB and the two
    // copies to about 3.5 MB.
    for (int i = 0; i < 40000; ++i) items += "<item n='" + std::to_string(i) + "'>some text of the item</item>";
    const Document data = loadText("<feed>" + items + "</feed>");
    XslTemplate t;
    t.compile(loadText(std::string(kXsl) + "<xsl:template match='/'><out><xsl:copy-of select='feed'/>"
                                           "<xsl:copy-of select='feed'/></out></xsl:template></xsl:stylesheet>"));
    TransformBounds bounds;
    // 2^20 bytes, less than even one copy of the items. What lets the first run through is the
    // share that grows with the input.
    bounds.allowance = 1 << 20;
    bounds.factor = 64;
    t.setBounds(bounds);
    // More than twice the items means that both copies were written in full, not cut off at a
    // bound.
    EXPECT_GT(t.transform(data).size(), 2 * items.size());
    // Template, input and allowance stay the same, so the factor alone decides: 64 lets the copies
    // through and 1 does not. The new bounds apply without compiling again.
    bounds.factor = 1;
    t.setBounds(bounds);
    EXPECT_NE(describe([&] { t.transform(data); }).find("builds more than"), std::string::npos);
}
