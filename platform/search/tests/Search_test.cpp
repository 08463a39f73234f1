// Search_test.cpp - the catalog, the query language and result sets over a small real catalog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/com/ComError.h"
#include "platform/search/Catalog.h"
#include "platform/search/FileText.h"
#include "platform/search/Query.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"

namespace fs = std::filesystem;
using platform::com::Variant;
using namespace platform::search;

namespace {

// Indexes five small files and checks which of them a query text finds, how scopes, sorting,
// columns and bookmarks behave, and how updates and links change the catalog. SetUp writes two
// UTF-16 pages and three plain files into a temporary folder of the test's own and rebuilds the
// catalog once. query() prepares a query over it, names() runs one and keeps the result order, and
// sortedNames() sorts the names where rank order does not matter. A test that adds or deletes
// files has to rebuild or update before its queries can see the change. The last test leaves the
// catalog out and feeds markup straight to the text reader.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vorpix-search-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        // The mirror writes UTF-16 with a byte-order mark.
        writeUtf16("search/html/en/01/01.en.01.html",
                   "<html><head><title>Annual report</title><meta name=\"Description\" content=\"Yearly figures\">"
                   "<meta name=\"keywords\" content=\"money\"></head><body>The annual report of the cats. "
                   "<script>var hidden = 'secretword';</script></body></html>");
        // "running" and "Straße" are here for the query table: the first is found by its stem, the
        // second tests letters outside ASCII.
        writeUtf16("search/html/en/01/01.en.02.html",
                   "<html><head><title>Pets</title></head><body>Dogs and cats running in the Straße</body></html>");
        write("wwwroot/docs/notes.txt", "Annual meeting notes");
        // The content never says "report", yet the table expects (@all annual OR report) to find
        // this file, so words of the file name count as searched text.
        write("wwwroot/docs/report.pdf", "%PDF-1.4 not really");
        write("wwwroot/docs/sub/deep.txt", "annual deep file");
        // The catalog folder lies beside the two indexed folders, not inside them, so it never
        // indexes itself.
        Catalog(catalog()).rebuild({(root_ / "search/html").string(), (root_ / "wwwroot/docs").string()});
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    void writeUtf16(const std::string& rel, const std::string& utf8) {
        // FF FE is the little-endian byte-order mark and code page 1200 is UTF-16LE, so the mark
        // and the bytes after it agree.
        write(rel, "\xFF\xFE" + platform::vb::toCodePage(utf8, 1200));
    }
    std::string catalog() const { return (root_ / "catalog").string(); }
    std::string backslash(const std::string& rel) const {
        // Result paths and scopes use backslashes. The argument may use either slash, since only
        // "/" is replaced: "wwwroot/docs" and "wwwroot\docs" give the same text.
        std::string p = (root_ / rel).string();
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
    }

    Query query(const std::string& text) {
        Query q(catalog());
        q.Catalog = "web";
        // Only the columns listed here can be read from a row; asking for another one raises an
        // error, as ScopesRanksAndColumns checks.
        q.Columns = "doctitle,filename,path,size,write,rank,characterization";
        q.QueryText = text;
        return q;
    }
    // The file names a query finds, in the result set's order.
    std::vector<std::string> names(Query& q) {
        // A new result set already stands on its first row, so the loop starts without MoveFirst.
        auto rs = q.CreateRecordset("nonsequential");
        std::vector<std::string> out;
        for (; !rs->Eof(); rs->MoveNext()) out.push_back(platform::vb::TextOf(rs->Field("filename")));
        return out;
    }
    std::vector<std::string> sortedNames(const std::string& text) {
        auto q = query(text);
        auto n = names(q);
        // Plain byte order puts digits before letters, so the "01.en" pages lead each expected
        // list.
        std::sort(n.begin(), n.end());
        return n;
    }

    fs::path root_;
};

}  // namespace

TEST_F(SearchTest, QueryTexts) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V found;
    } cases[] = {
        {"((@all annual OR report))", {"01.en.01.html", "deep.txt", "notes.txt", "report.pdf"}},
        {"(@all cats AND dogs)", {"01.en.02.html"}},
        {"(@all cat*)", {"01.en.01.html", "01.en.02.html"}},
        {"(@all run)", {}},
        {"(($all run))", {"01.en.02.html"}},  // by its stem
        {"(($all red run))", {"01.en.02.html"}},  // any of the words
        {"(@all \"annual report\")", {"01.en.01.html"}},
        {"(@all \"report annual\")", {}},
        {"(@all annual) AND (#filename=*.txt)", {"deep.txt", "notes.txt"}},
        {"(@all annual OR report) AND NOT #filename=*.html", {"deep.txt", "notes.txt", "report.pdf"}},
        {"(@all annual) AND (#filename=01.en.?? OR #filename=01.en.??.html)", {"01.en.01.html"}},
        {"(@all annual OR cats) AND (#filename=01.en.01*.html)", {"01.en.01.html"}},
        {"(@doctitle annual)", {"01.en.01.html"}},
        {"(@filename report)", {"report.pdf"}},
        {"(@description yearly)", {"01.en.01.html"}},  // a META name is a property of its own
        {"(@dockeywords money)", {"01.en.01.html"}},
        {"(@all secretword)", {}},  // scripts are no text
        {"(@all straße)", {"01.en.02.html"}},
        {"(@all STRASSE)", {}},
        {"(@all annual NEAR report)", {"01.en.01.html"}},
        {"NOT #filename=*.html AND (@all annual)", {"deep.txt", "notes.txt"}},
        {"(@all nothinglikethis)", {}},
    };
    // The case with a leading NOT pins down precedence: NOT takes only the filename term, so the
    // query means "not HTML, and annual". Were the whole AND negated, report.pdf and the second
    // page would be found as well.
    for (const auto& c : cases) EXPECT_EQ(sortedNames(c.text), c.found) << c.text;
}

TEST_F(SearchTest, APrefixThatBeginsThousandsOfWordsStillFinds) {
    // One file holds 5,000 words of one prefix; another only the shortest of them.
    std::string many;
    // The words run from word0 to word4999, so word1* alone stands for 1 + 10 + 100 + 1000 = 1111
    // of them: word1, word10 to 19, word100 to 199 and word1000 to 1999.
    for (int n = 0; n < 5000; ++n) many += "word" + std::to_string(n) + " ";
    write("wwwroot/docs/many.txt", many);
    write("wwwroot/docs/one.txt", "only word1 here");
    // Both files were written after SetUp had indexed the folders, so without this rebuild no
    // query would find them.
    Catalog(catalog()).rebuild({(root_ / "search/html").string(), (root_ / "wwwroot/docs").string()});
    EXPECT_EQ(sortedNames("(@all word1*)"), (std::vector<std::string>{"many.txt", "one.txt"}));
    EXPECT_EQ(sortedNames("(@all word4999*)"), (std::vector<std::string>{"many.txt"}));
    // No file holds both "annual" and a word with this prefix, so the long expansion must not
    // loosen the AND.
    EXPECT_EQ(sortedNames("(@all annual AND word*)"), (std::vector<std::string>{}));
}

TEST_F(SearchTest, QueriesOfTheWrongFormAreRefused) {
    for (const char* text : {"", "   ", "(@all annual", "(@all \"annual)", "AND", "(@all annual OR)", "()", "(@all)",
                             "(@all annual))", "\xff\xfe(", "annual AND NOT"}) {
        // Building the query only stores the text; the refusal is expected when names() creates
        // the recordset. An exception of another type is not caught here and fails the test.
        auto q = query(text);
        try {
            names(q);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), 5) << text;
        }
    }
    // Invalid UTF-8 inside a word is a word like any other.
    auto odd = query("(@all ann\xc3ual)");
    EXPECT_NO_THROW(names(odd));
}

TEST_F(SearchTest, ScopesRanksAndColumns) {
    auto deep = query("(@all annual OR report)");
    // The trailing backslash must do no harm. DEEP reaches into subfolders, so sub/deep.txt joins
    // notes.txt and report.pdf for 3.
    Util::AddScopeToQuery(deep, backslash("wwwroot\\docs\\"), "DEEP");
    EXPECT_EQ(names(deep).size(), 3u);

    auto shallow = query("(@all annual OR report)");
    // A shallow scope takes only files directly in the folder, which drops sub/deep.txt. The depth
    // word is accepted in lower case too.
    Util::AddScopeToQuery(shallow, backslash("wwwroot/docs"), "shallow");
    auto found = names(shallow);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"notes.txt", "report.pdf"}));

    auto two = query("(@all annual)");
    // Several scopes on one query widen it: a file in either folder counts. If both had to hold,
    // nothing would be found.
    Util::AddScopeToQuery(two, backslash("search\\html\\en\\01"), "DEEP");
    Util::AddScopeToQuery(two, backslash("wwwroot\\docs\\sub"), "DEEP");
    found = names(two);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"01.en.01.html", "deep.txt"}));
    // An unknown depth is refused at once, when the scope is added, not when the query runs.
    EXPECT_THROW(Util::AddScopeToQuery(two, "x", "sideways"), platform::com::ComError);

    auto q = query("(@all annual OR report)");
    // A META property has to be listed in Columns as well as defined before a row can return it.
    q.DefineColumn("description (dbtype_wstr) = d1b5d3f0-c0b3-11cf-9a92-00a0c908dbf1 description");
    q.Columns += ", description";
    auto rs = q.CreateRecordset("nonsequential");
    ASSERT_FALSE(rs->Eof());
    EXPECT_FALSE(rs->Bof());
    // The page that holds both words comes first, near the top rank.
    EXPECT_EQ(platform::vb::TextOf(rs->Field("filename")), "01.en.01.html");
    EXPECT_GE(platform::vb::CLng(rs->Field("rank")), 900);
    EXPECT_LE(platform::vb::CLng(rs->Field("rank")), 1000);
    EXPECT_EQ(platform::vb::TextOf(rs->Field("path")), backslash("search/html/en/01/01.en.01.html"));
    // The column was asked for as doctitle, so this spelling checks that field names ignore case.
    EXPECT_EQ(platform::vb::TextOf(rs->Field("DocTitle")), "Annual report");
    EXPECT_EQ(platform::vb::TextOf(rs->Field("description")), "Yearly figures");
    // The excerpt comes from the body text, with the script's content left out and the space
    // before it trimmed.
    EXPECT_EQ(platform::vb::TextOf(rs->Field("characterization")), "The annual report of the cats.");
    EXPECT_GT(platform::vb::CDbl(rs->Field("size")), 100);
    EXPECT_EQ(rs->Field("write").type(), platform::com::VarType::Date);
    EXPECT_THROW(rs->Field("dockeywords"), platform::com::ComError);  // not among the columns

    // Bookmarks lead back to their row, also through the late-bound face.
    rs->MoveNext();
    // The bookmark is taken while the set stands on a row. Past the last row there is none, and
    // asking for it raises an error, as checked after the loop.
    const Variant second = rs->Bookmark();
    const std::string secondName = platform::vb::TextOf(rs->Field("filename"));
    while (!rs->Eof()) rs->MoveNext();
    EXPECT_THROW(rs->Bookmark(), platform::com::ComError);
    rs->put("Bookmark", second);
    EXPECT_EQ(platform::vb::TextOf(rs->Field("filename")), secondName);
    // The query finds four rows, so 99 lies outside the set; the next line tries a bookmark that
    // is no number at all.
    EXPECT_THROW(rs->setBookmark(Variant(std::int32_t(99))), platform::com::ComError);
    EXPECT_THROW(rs->setBookmark(Variant("abc")), platform::com::ComError);
}

TEST_F(SearchTest, SortOrders) {
    auto q = query("(@all annual OR report)");
    q.SortBy = "doctitle,filename";
    // The text files and the PDF carry no title and sort before "Annual report"; the second key
    // then orders those three by name.
    EXPECT_EQ(names(q), (std::vector<std::string>{"deep.txt", "notes.txt", "report.pdf", "01.en.01.html"}));
    // The same query object runs again with a new order, as each names() call creates a fresh
    // recordset. [d] turns the key to descending.
    q.SortBy = "filename[d]";
    EXPECT_EQ(names(q), (std::vector<std::string>{"report.pdf", "notes.txt", "deep.txt", "01.en.01.html"}));
    q.SortBy = "size";
    EXPECT_EQ(names(q).back(), "01.en.01.html");  // the UTF-16 page is the largest file
}

TEST_F(SearchTest, CatalogsKeptCurrentAndRefused) {
    fs::remove(root_ / "wwwroot/docs/notes.txt");
    write("wwwroot/docs/new.txt", "annual new");
    Catalog c(catalog());
    // An update looks at the files it is given: notes.txt is gone from the disk and leaves the
    // catalog, new.txt is there and goes in.
    auto report = c.update({(root_ / "wwwroot/docs/notes.txt").string(), (root_ / "wwwroot/docs/new.txt").string()});
    EXPECT_EQ(report.indexed, 1u);
    EXPECT_EQ(report.removed, 1u);
    EXPECT_EQ(sortedNames("(@all annual)"), (std::vector<std::string>{"01.en.01.html", "deep.txt", "new.txt"}));
    fs::remove_all(root_ / "wwwroot/docs/sub");
    // Only the docs folder is passed, so deep.txt is the one entry removed. The page under
    // search/html must stay, because a rebuild drops vanished files only beneath the folders it
    // was given.
    report = c.rebuild({(root_ / "wwwroot/docs").string()});
    EXPECT_EQ(report.removed, 1u);
    EXPECT_EQ(sortedNames("(@all annual)"), (std::vector<std::string>{"01.en.01.html", "new.txt"}));

    auto remote = query("(@all annual)");
    // This query was built without any server setting, so a catalog named on a server has to be
    // refused.
    remote.Catalog = "query://srv1/web";
    EXPECT_THROW(remote.CreateRecordset(""), platform::com::ComError);
    auto odd = query("(@all annual)");
    odd.Catalog = "../web";
    EXPECT_THROW(odd.CreateRecordset(""), platform::com::ComError);
    // The folder was never created. A missing catalog must raise an error; an empty result would
    // look like a query that found nothing.
    Query missing((root_ / "nocatalog").string());
    missing.Catalog = "web";
    missing.QueryText = "(@all annual)";
    EXPECT_THROW(missing.CreateRecordset(""), platform::com::ComError);
}

// A link in a cataloged folder that leads out of it is never followed, by a rebuild or an update
// with a root; a link that stays inside is cataloged once, where its file really lies.
TEST_F(SearchTest, LinksOutOfTheCatalogedFoldersAreNotFollowed) {
    write("outside/secret.txt", "annual password of the outside");
    write("outside/dir/other.txt", "annual outside folder");
    fs::create_symlink(root_ / "outside/secret.txt", root_ / "wwwroot/docs/linked.txt");
    fs::create_directory_symlink(root_ / "outside/dir", root_ / "wwwroot/docs/linkedDir");
    // This link stays inside the folder and points to notes.txt, so again.txt must not appear as a
    // second entry for the same file.
    fs::create_symlink(root_ / "wwwroot/docs/notes.txt", root_ / "wwwroot/docs/again.txt");
    CatalogOptions rooted;
    rooted.root = root_.string();
    const std::vector<std::string> everyName{"01.en.01.html", "deep.txt", "notes.txt"};
    for (const CatalogOptions& options : {CatalogOptions{}, rooted}) {
        // The catalog is deleted between the two passes, so that entries from the first cannot
        // make the second one pass.
        fs::remove_all(catalog());
        Catalog c(catalog(), options);
        c.rebuild({(root_ / "search/html").string(), (root_ / "wwwroot/docs").string()});
        EXPECT_EQ(sortedNames("(@all annual)"), everyName) << options.root;
        // "password" occurs only in outside/secret.txt, so a hit would mean that the link had been
        // followed.
        EXPECT_TRUE(sortedNames("(@all password)").empty()) << options.root;
    }
    Catalog c(catalog(), rooted);
    // Naming the links directly must not get round the rule. The first two lead outside and the
    // third is a second name for a cataloged file, so none is indexed.
    auto report = c.update({(root_ / "wwwroot/docs/linked.txt").string(), (root_ / "wwwroot/docs/linkedDir/other.txt").string(),
                            (root_ / "wwwroot/docs/again.txt").string()});
    EXPECT_EQ(report.indexed, 0u);
    EXPECT_EQ(sortedNames("(@all annual)"), everyName);
}

TEST(FileText, HostileMarkupGivesTextAndNoCrash) {
    // The explicit length 3 keeps the zero bytes; built from the literal alone, the string would
    // end at the first of them. The long runs of "<" and "(" check that unclosed markup and deep
    // nesting do not exhaust the reader.
    for (const std::string& html : {std::string("<html><title>a"), std::string(100000, '<'), std::string("\0\0\xff", 3),
                                   std::string("\xFF\xFE\x00", 3), std::string(20000, '(') + "<b>" + std::string(20000, ')')}) {
        EXPECT_NO_THROW(readHtmlText(html));
    }
    // Runs of white space, line breaks included, become one space, and the ends are trimmed.
    auto t = readHtmlText("<title> A  title </title><p>x\ny</p>");
    EXPECT_EQ(t.title, "A title");
    EXPECT_EQ(t.text, "x y");
}
