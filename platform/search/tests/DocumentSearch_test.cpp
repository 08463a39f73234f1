// DocumentSearch_test.cpp - documents found by their text through the extractors, pages and
// queries stemmed in their language, and catalogs kept below a root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "DocumentFixtures.h"
#include "platform/search/Catalog.h"
#include "platform/search/FileText.h"
#include "platform/search/Query.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"

namespace fs = std::filesystem;
using namespace platform::search;
namespace fx = platform::search::testsupport;

namespace {

class DocumentSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vorpix-documents-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << bytes;
    }
    // A mirror page as publishing writes it: UTF-16 with its language.
    void page(const std::string& rel, const std::string& locale, const std::string& body) {
        const std::string html = "<HTML>\r\n<HEAD>\r\n<TITLE>Page</TITLE>\r\n<META NAME=\"MS.LOCALE\" CONTENT=\"" + locale +
                                 "\">\r\n</HEAD>\r\n<BODY>\r\n" + body + "\r\n</BODY>\r\n</HTML>";
        write(rel, "\xFF\xFE" + platform::vb::toCodePage(html, 1200));
    }
    CatalogOptions options() {
        CatalogOptions o;
        o.root = root_.string();
        o.languages = {"en", "de"};
        o.log = [this](const std::string& line) { log_.push_back(line); };
        return o;
    }
    std::string catalog() const { return (root_ / "search/catalog").string(); }
    IndexReport rebuild() {
        return Catalog(catalog(), options()).rebuild({(root_ / "search/html").string(), (root_ / "wwwroot/docs").string()});
    }

    // The file names a query text finds, sorted; the query speaks the language of `locale`.
    std::vector<std::string> found(const std::string& text, std::int32_t locale = 1033) {
        Query q(catalog(), root_.string());
        q.Catalog = "web";
        q.Columns = "filename,path";
        q.QueryText = text;
        q.LocaleID = locale;
        auto rs = q.CreateRecordset("nonsequential");
        std::vector<std::string> out;
        for (; !rs->Eof(); rs->MoveNext()) out.push_back(platform::vb::TextOf(rs->Field("filename")));
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path root_;
    std::vector<std::string> log_;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(DocumentSearch, EachFormatIsFoundByAWordOnlyItHolds) {
    struct Format {
        const char* name;
        std::string bytes;
        const char* word;
    } formats[] = {
        {"letter.doc", fx::wordDocument("The wombatdoc stands in this letter"), "wombatdoc"},
        {"figures.xls", fx::excelWorkbook("The wombatxls stands in this sheet"), "wombatxls"},
        {"memo.docx", fx::wordXmlDocument("The wombatdocx stands in this memo"), "wombatdocx"},
        {"notes.odt", fx::openDocumentText("The wombatodt stands in these notes"), "wombatodt"},
        {"report.pdf", fx::portableDocument("The wombatpdf stands in this report"), "wombatpdf"},
        {"minutes.rtf", fx::richText("The wombatrtf stands in these minutes"), "wombatrtf"},
        // A name that a shell or an option parser would read as more than a name is only a name.
        {"-o x'$(touch pwned)'.docx", fx::wordXmlDocument("The wombatname stands in here"), "wombatname"},
    };
    for (const auto& f : formats) write(std::string("wwwroot/docs/01/") + f.name, f.bytes);
    const auto report = rebuild();
    EXPECT_EQ(report.indexed, std::size(formats));
    EXPECT_TRUE(log_.empty()) << log_.front();
    for (const auto& f : formats) EXPECT_EQ(found(std::string("(@all ") + f.word + ")"), Names{f.name}) << f.name;
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(root_ / "wwwroot/docs/01/pwned"));
    // The text came out whole: a phrase across the words of each.
    EXPECT_EQ(found("(@all \"wombatrtf stands in these minutes\")"), Names{"minutes.rtf"});
    EXPECT_EQ(found("(@all \"wombatxls stands\")"), Names{"figures.xls"});
}

TEST_F(DocumentSearch, ADocumentThatCannotBeReadIsCatalogedByItsName) {
    write("wwwroot/docs/broken.docx", "this is no zip archive");
    write("wwwroot/docs/broken.pdf", "%PDF-1.4 nothing more");
    write("wwwroot/docs/good.rtf", fx::richText("wombat"));
    EXPECT_EQ(rebuild().indexed, 3u);
    EXPECT_EQ(found("(@filename broken)"), (Names{"broken.docx", "broken.pdf"}));
    EXPECT_EQ(found("(@all wombat)"), Names{"good.rtf"});
    ASSERT_EQ(log_.size(), 2u);
    for (const auto& line : log_) EXPECT_NE(line.find("cataloged by its name only"), std::string::npos) << line;
}

// A document whose text is larger than the catalog takes, as it comes from its extractor or as it
// lies in its file: its text is the part the catalog takes, which is read no further (the
// catalog's memory on such a document: webhost's CatalogBounds test).
TEST_F(DocumentSearch, TextLongerThanTheCatalogTakesIsReadOnlyAsFarAsItTakes) {
    constexpr std::size_t kTaken = 32u << 20;
    write("wwwroot/docs/figures.xlsx", fx::unpackingWorkbook(2 * kTaken));
    std::string text;
    while (text.size() < 2 * kTaken) text += "walrus\n";
    write("wwwroot/docs/long.txt", text);
    // The spreadsheet's text is the words of the part of its markup taken.
    for (const auto& [name, least] : {std::pair{"figures.xlsx", kTaken / 4}, std::pair{"long.txt", kTaken - 8}}) {
        const FileText read = readFileText((root_ / "wwwroot/docs" / name).string());
        EXPECT_EQ(read.failure, "") << name;
        EXPECT_GE(read.text.size(), least) << name;
        EXPECT_LE(read.text.size(), kTaken) << name;
    }
}

TEST_F(DocumentSearch, PagesAndQueriesAreStemmedInTheirLanguage) {
    page("search/html/de/01/01.de.01.html", "DE", "Die alten Häuser am Fluss");
    page("search/html/en/01/01.en.01.html", "EN", "The word Häuser stands in an English page");
    page("search/html/fr/01/01.fr.01.html", "FR", "Les chevaux courent dans les maisons");
    page("search/html/pl/01/01.pl.01.html", "PL", "Koty biegają po domach");
    write("wwwroot/docs/angebot.docx", fx::wordXmlDocument("Unsere Gärten und Häusern"));
    rebuild();
    struct Case {
        const char* text;
        std::int32_t locale;
        Names found;
    } cases[] = {
        // A German page is found by an inflected form of its word, the English one only by the word.
        {"(($all haus))", 1031, {"01.de.01.html", "angebot.docx"}},
        {"(($all häusern))", 1031, {"01.de.01.html", "angebot.docx"}},
        {"(($all häuser))", 1033, {"01.de.01.html", "01.en.01.html"}},
        {"(($all cheval))", 1036, {"01.fr.01.html"}},
        {"(($all maison))", 1036, {"01.fr.01.html"}},
        // Polish has no stemmer: only its words as they stand.
        {"(($all domach))", 1045, {"01.pl.01.html"}},
        {"(($all dom))", 1045, {}},
        // A content query takes the word as it stands.
        {"(@all haus)", 1031, {}},
        // Stop words do not rank a free-text query while other words remain; alone they still find.
        {"(($all the fluss))", 1033, {"01.de.01.html"}},
        {"(($all die english))", 1031, {"01.en.01.html"}},
        {"(($all the))", 1033, {"01.en.01.html"}},
        {"(@all \"stands in an\")", 1033, {"01.en.01.html"}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.text, c.locale), c.found) << c.text << " " << c.locale;
}

TEST_F(DocumentSearch, ACatalogKeptBelowItsRootAnswersInTheNamesOfItsAsker) {
    write("wwwroot/docs/01/plan.rtf", fx::richText("wombat"));
    write("wwwroot/docs/02/other.rtf", fx::richText("wombat"));
    rebuild();
    // The same catalog asked through a share that shows the installation folder.
    Query q(catalog(), "\\\\srv1\\site\\");
    q.Catalog = "web";
    q.Columns = "filename,path";
    q.QueryText = "(@all wombat)";
    Util::AddScopeToQuery(q, "\\\\srv1\\site\\wwwroot\\docs\\01", "DEEP");
    auto rs = q.CreateRecordset("");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(platform::vb::TextOf(rs->Field("path")), "\\\\srv1\\site\\wwwroot\\docs\\01\\plan.rtf");
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    // A folder outside the root holds nothing of this catalog.
    Query outside(catalog(), root_.string());
    outside.Catalog = "web";
    outside.Columns = "filename";
    outside.QueryText = "(@all wombat)";
    Util::AddScopeToQuery(outside, "/elsewhere/wwwroot/docs", "DEEP");
    EXPECT_TRUE(outside.CreateRecordset("")->Eof());

    // A catalog written with whole paths is emptied by a rebuild below a root, and holds no entry twice.
    const std::string whole = (root_ / "whole").string();
    Catalog(whole).rebuild({(root_ / "wwwroot/docs").string()});
    EXPECT_EQ(Catalog(whole, options()).rebuild({(root_ / "wwwroot/docs").string()}).indexed, 2u);
    Query again(whole, root_.string());
    again.Catalog = "web";
    again.Columns = "filename";
    again.QueryText = "(@all wombat)";
    EXPECT_EQ(again.CreateRecordset("")->RecordCount(), 2u);
}
