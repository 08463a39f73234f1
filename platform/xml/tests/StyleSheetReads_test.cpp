// StyleSheetReads_test.cpp - what a style sheet's document() reads, over every spelling of a way
// out of its folder: on the network and among files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "platform/com/ComError.h"
#include "platform/net/tests/PathSpellings.h"
#include "platform/xml/XslTemplate.h"

using namespace platform::xml;

namespace {

// Runs small style sheets that read one address through document(), and checks what reached the
// output and what was fetched. Both tests go through readThrough, which compiles and runs a style
// sheet under an Access naming the permitted root and turns a raised ComError into the word
// "refused". One test permits a network root and records the fetcher's calls, the other a file
// root in a scratch folder with links. Marker words in the documents show whose content was read.
const std::string kXsl = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";

// The style sheet reading `href` by document(), run over a small document; what it wrote, or
// "refused" when the transformation failed.
std::string readThrough(const std::string& base, const std::string& href, const Access& access) {
    Document style, data;
    ParseOptions at;
    // The style sheet is given this address as its own, and a relative href is resolved against
    // it.
    at.url = base;
    EXPECT_TRUE(style.loadXml(kXsl + "<xsl:template match='/'>[<xsl:value-of select=\"document('" + href +
                                  "')\"/>]</xsl:template></xsl:stylesheet>",
                              at));
    EXPECT_TRUE(data.loadXml("<a/>"));
    try {
        XslTemplate t;
        t.compile(style, access);
        return t.transform(data);
    } catch (const platform::com::ComError&) {
        return "refused";
    }
}

TEST(StyleSheetReads, TheNetworkIsReadOnlyBelowTheFolderAsItsServerReadsTheAddress) {
    std::vector<std::string> fetched;
    Access access;
    access.urlRoot = "http://feeds.test/feeds/";
    access.fetch = [&](const std::string& url, std::string&) -> std::optional<std::string> {
        fetched.push_back(url);
        return std::string("<d>FETCHED</d>");
    };
    for (const auto& s : platform::net::testing::kPathSpellings) {
        fetched.clear();
        const std::string out = readThrough("http://feeds.test/feeds/main.xsl", std::string("http://feeds.test") + s.path, access);
        // Spellings that stay below the folder are run but not judged here; the plain address
        // after the loop shows that reading works.
        if (!s.below) {
            // The calls are checked as well as the output, since a fetch whose answer was thrown
            // away would still have left the folder.
            EXPECT_TRUE(fetched.empty()) << s.path << " read as " << (fetched.empty() ? "" : fetched[0]);
            EXPECT_EQ(out.find("FETCHED"), std::string::npos) << s.path;
        }
    }
    // A plain address inside is read.
    fetched.clear();
    EXPECT_NE(readThrough("http://feeds.test/feeds/main.xsl", "sub/a.xml", access).find("FETCHED"), std::string::npos);
    EXPECT_EQ(fetched.size(), 1u);
}

TEST(StyleSheetReads, FilesAreReadOnlyInsideTheFolderOnceDecodedAndLinksResolved) {
    xmltest::ScratchDir dir;
    dir.write("feeds/a.xml", "<d>INSIDE</d>");
    dir.write("feeds/sub/a.xml", "<d>INSIDE</d>");
    dir.write("secret.xml", "<d>TOP-SECRET</d>");
    std::filesystem::create_symlink(dir.path("secret.xml"), dir.path("feeds/link.xml"));
    // This link leads back to the scratch folder, so up/secret.xml ends outside feeds while
    // up/feeds/a.xml comes round to a file inside it.
    std::filesystem::create_directory_symlink(dir.path(), dir.path("feeds/up"));
    Access access;
    access.fileRoot = dir.path("feeds/");
    const std::string base = dir.path("feeds/main.xsl");
    struct Case {
        const char* href;
        bool inside;
    } cases[] = {
        {"a.xml", true},
        {"sub/../a.xml", true},
        {"sub//a.xml", true},
        {"sub%2fa.xml", true},
        {"../secret.xml", false},
        {"%2e%2e/secret.xml", false},
        {"%2E%2E/secret.xml", false},
        {"..%2fsecret.xml", false},
        {"..%5csecret.xml", false},
        {"sub/..%2f..%2fsecret.xml", false},
        {"link.xml", false},
        {"up/secret.xml", false},
        {"up/feeds/a.xml", true},
    };
    for (const auto& c : cases) {
        const std::string out = readThrough(base, c.href, access);
        // A refused read may raise or yield nothing, so what is demanded of every row is that the
        // secret is absent.
        EXPECT_EQ(out.find("TOP-SECRET"), std::string::npos) << c.href;
        if (c.inside) {
            EXPECT_NE(out.find("INSIDE"), std::string::npos) << c.href << ": " << out;
        }
    }
}

}  // namespace
