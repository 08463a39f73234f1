// SiteSearch_test.cpp - settings, query texts, the search log and the search run over a real
// catalog of a small installation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "cms/search/Search.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/asp/Request.h"
#include "platform/asp/Server.h"
#include "platform/search/Catalog.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"

using vorpix::Search;
using platform::com::Variant;
namespace fs = std::filesystem;
namespace asp = platform::asp;

namespace {

// Drives Search from the request to the finished results page, over a test database, a temporary
// installation folder and a real catalog. A test adds pages and documents with page and write,
// calls index to catalog them, and then results, which builds a new Search for each request. Those
// requests share the fixture's session and application, so a later one can turn the pages of an
// earlier search. Page 20 carries the search settings that most tests read or alter. Other tests
// call the steps singly: reading parameters, building the query text, logging and cleaning up.
class SiteSearchTest : public vorpix::testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        install_ = fs::temp_directory_path() / ("vorpix-sitesearch-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(install_);
        application().SetValue("vorpix_install_path", Variant(install_.string() + "/"));
        // The relative and the full form of one folder, install_/wwwroot/docs; write and index use
        // the same place, so the three have to agree.
        application().SetValue("vorpix_docDir", Variant("docs/"));
        application().SetValue("vorpix_doc_dir", Variant(install_.string() + "/wwwroot/docs/"));
        application().SetValue("vorpix_extranet", Variant(true));
        application().SetValue("vorpix_doc_security", Variant(true));
        // The search page and its settings: 10 a page, pages and documents of this website.
        addSearchPage();
        // The folder of the pages searched; its pages inherit its visitor groups (everybody's root).
        for (const char* table : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
            exec(std::string("insert into ") + table + " (pageId, site, lang, nodeId, Parent, orderId, Type, Title) "
                 "values (100, '01', 'en', '01.en.04', '01.en', 4, 'F', N'Widgets')");
        // Set apart from the loop, whose one column list serves both the design and the live
        // table.
        exec("update VORPIX_PAGES_LIVE set online = 1 where pageId = 100");
        exec("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (100, 0)");
    }
    void TearDown() override {
        fs::remove_all(install_);
        InstallationTest::TearDown();
    }

    // A live page under 01.en.04 with its mirror file; `group` above 1 secures it.
    void page(int n, const std::string& title, const std::string& text, int group = 0) {
        char path[32];
        std::snprintf(path, sizeof path, "01.en.04.%02d", n);
        const std::string id = std::to_string(100 + n);
        exec("insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, editStatus) "
             "values (" + id + ", '01', 'en', '" + path + "', '01.en.04', " + std::to_string(n) + ", 'P', N'" + title +
             "', 'P')");
        exec("insert into VORPIX_PAGES_LIVE (pageId, site, lang, nodeId, Parent, orderId, Type, Title, online) values (" +
             id + ", '01', 'en', '" + path + "', '01.en.04', " + std::to_string(n) + ", 'P', N'" + title + "', 1)");
        exec("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (" + id + ", " + std::to_string(group) + ")");
        const std::string html = "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY>" + text + "</BODY></HTML>";
        // Written by hand in the mirror's layout, language before site, so that a test decides the
        // exact text searched. Code page 1200 is UTF-16 little-endian, and the two bytes in front
        // are its byte-order mark.
        write("search/html/en/01/" + std::string(path) + ".html", "\xFF\xFE" + platform::vb::toCodePage(html, 1200));
    }
    // Binary mode keeps the bytes as given, which the test of the document's size in bytes relies
    // on. An existing file is replaced.
    void write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((install_ / rel).parent_path());
        std::ofstream(install_ / rel, std::ios::binary) << bytes;
    }
    // Call it after the files are in place, as the rebuild reads them from these two folders: the
    // page mirror and the documents.
    void index() {
        platform::search::Catalog(Search::catalogFolder(install_.string()), Search::catalogOptions(install_.string() + "/"))
            .rebuild({(install_ / "search/html").string(), (install_ / "wwwroot/docs").string()});
    }
    // A request of the visitor's session, as a results page receives it.
    std::shared_ptr<asp::ObjectContext> request(const std::string& query, const std::string& referer = "") {
        asp::RequestData data;
        data.path = "/vorpix_search/results.asp";
        data.query = query;
        data.headers = {{"Host", "www.example.com"}};
        if (!referer.empty()) data.headers.push_back({"Referer", referer});
        // Session and application are the fixture's own, while request, response and server are
        // new. What one request leaves in the session is therefore there for the next, as with a
        // real visitor.
        return std::make_shared<asp::ObjectContext>(context()->session(), context()->application(),
                                                    std::make_shared<asp::MemoryRequest>(data),
                                                    std::make_shared<asp::MemoryResponse>(context()->session()),
                                                    std::make_shared<asp::MemoryServer>());
    }
    // A fresh Search each time means nothing can survive between calls in the object itself. The
    // error text is copied out because the object is gone on return.
    std::string results(const std::string& query, const std::string& referer = "", std::string* error = nullptr) {
        Search s(request(query, referer));
        s.connect(connVar());
        const std::string out = s.loadResults("20", "", kTemplate);
        if (error) *error = s.search_error;
        return out;
    }
    static std::vector<std::string> titles(const std::string& html) {
        std::vector<std::string> out;
        // Takes what stands between "[" and the first "|" of a row, so "[Widget 1|<a ..." gives
        // "Widget 1". A title holding "|" or "]" would not be matched.
        static const std::regex row("\\[([^\\]|]*)\\|");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    }

    // The brackets and bars are plain text of the template, put there so that tests can find a row
    // and its fields. The row, range, paging and empty blocks all sit inside the application
    // block, without which loadResults reports an error.
    static constexpr const char* kTemplate =
        "<p>You searched <!--!search_string!--></p><!--!vorpix_application_start!-->"
        "<!--!search_resultRange_start!-->Results <!--!search_resultFrom!-->-<!--!search_resultTo!-->"
        "<!--!search_resultRange_end!--><!--!search_result_start!-->[<!--!search_title!-->|"
        "<a href=\"<!--!search_link!-->\">go</a>|<!--!search_rankingGraph_start!-->*<!--!search_rankingGraph_end!-->|"
        "<!--!search_filesize_start!--><!--!search_filesize!--> B, <!--!search_filesizeKB!--> KB, "
        "<!--!search_filesizeMB!--> MB<!--!search_filesize_end!-->]<!--!search_result_end!-->"
        "<!--!search_spacer_start!--><br><!--!search_spacer_end!--><!--!search_paging_start!-->"
        "<!--!search_pPrevious_start!-->prev <!--!search_previousPage!--><!--!search_pPrevious_end!-->"
        "<!--!search_pSpacer_start!--> | <!--!search_pSpacer_end!-->"
        "<!--!search_pNext_start!-->next <!--!search_nextPage!--><!--!search_pNext_end!-->"
        "<!--!search_paging_end!--><!--!search_empty_start!-->Nothing found<!--!search_empty_end!-->"
        "<!--!vorpix_application_end!-->";

    // As a double, so counts and sums of whatever numeric type the database returns compare with
    // plain numbers.
    double number(const std::string& sql) { return platform::vb::CDbl(scalar(sql)); }
    std::string text(const std::string& sql) { return platform::vb::TextOf(scalar(sql)); }

    fs::path install_;
};

}  // namespace

TEST_P(SiteSearchTest, QueryTexts) {
    // The fields are set directly, so getQuery is tested apart from the reading of a request.
    // "cats and dogs" with allwords and prefix drops "and" and becomes cats* AND dogs*, while a
    // phrase keeps it inside the quotes. Stemming uses $ where the others use @. With word length
    // 2, "a bb ccc" loses "a", and "a b" loses everything, which leaves the query empty.
    struct Case {
        const char* words;
        const char* match;
        const char* derivation;
        const char* wordLength;
        const char* properties;
        const char* pageScopes;
        const char* documentTypes;
        const char* query;
    } cases[] = {
        {"annual report", "somewords", "none", "1", "all,filename", "currentsite", "pdf,doc",
         "((@all annual OR report) OR (@filename annual OR report)) AND ((#filename=*.pdf OR #filename=*.doc) OR "
         "#filename=*.html)"},
        {"red car", "somewords", "stemming", "1", "all", "allsites", "alltypes", "(($all red car))"},
        {"cats and dogs", "allwords", "prefix", "1", "all", "none", "alltypes", "((@all cats* AND dogs*))"},
        {"cats and dogs", "phrase", "none", "1", "all", "none", "alltypes", "((@all \"cats and dogs\"))"},
        {"a bb ccc", "allwords", "none", "2", "all", "none", "alltypes", "((@all bb AND ccc))"},
        {"a b", "allwords", "none", "2", "all", "none", "alltypes", ""},
        {"web", "somewords", "none", "1", "all", "01.en.02+", "alltypes",
         "((@all web)) AND ((#filename=01.en.02.html OR #filename=01.en.02.??.html) OR NOT #filename=*.html)"},
        {"web", "somewords", "none", "1", "all", "01.en.02++, 01.en", "txt",
         "((@all web)) AND ((#filename=01.en.02*.html OR #filename=01.en.html) OR ((#filename=*.txt) AND NOT "
         "#filename=*.html))"},
        // What a visitor types is only ever words: operators, quotes and wildcards are blanks.
        {"a) OR #filename=* \"x", "somewords", "none", "1", "all", "none", "alltypes", "((@all a OR filename OR x))"},
        {"cats and and dogs near", "somewords", "none", "1", "all", "none", "alltypes", "((@all cats OR dogs))"},
        {"web", "somewords", "none", "1", "all", "../../etc, 01.en)", "alltypes",
         "((@all web)) AND ((#filename=/) OR NOT #filename=*.html)"},
        {"web", "somewords", "none", "1", "all,doc)title", "none", "pdf,x y,*", "((@all web)) AND (#filename=*.pdf)"},
    };
    for (const auto& c : cases) {
        // A new object for each row, so no field of the row before can leak into the query.
        Search s(context());
        s.connect(connVar());
        s.pageId = 20;
        s.searchString = c.words;
        s.match = c.match;
        s.derivation = c.derivation;
        s.wordLength = c.wordLength;
        s.properties = c.properties;
        s.pageScopes = c.pageScopes;
        s.documentTypes = c.documentTypes;
        s.getQuery();
        EXPECT_EQ(s.queryText, c.query) << c.words << " / " << c.pageScopes;
    }
}

TEST_P(SiteSearchTest, SettingsFromThePageAndTheVisitor) {
    // "All Words" is read as allwords, without its blank and capitals. A property or match the
    // site does not know falls back to the values of the settings, "all,filename" and "somewords".
    struct Case {
        const char* request;
        const char* error;
        std::int16_t maxResults, perPage;
        const char* match;
        const char* properties;
    } cases[] = {
        {"search_string=a,b%20%20%20c&search_match=All%20Words&search_properties=Title,%20Keywords", "", 100, 10,
         "allwords", "dockeywords,doctitle"},  // in the order the site offers them
        {"search_string=x&search_properties=Comments", "", 100, 10, "somewords", "comments,,doccomments"},
        {"search_string=x&search_properties=nothere", "", 100, 10, "somewords", "all,filename"},
        {"search_string=x&search_match=xyz", "", 100, 10, "somewords", "all,filename"},
        {"search_string=%20%20", "Search string is empty !", 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        Search s(request(c.request));
        s.connect(connVar());
        s.pageId = 20;
        s.site = "01";
        s.getSearchParameters();
        EXPECT_EQ(s.search_error, c.error) << c.request;
        // After a refusal the remaining columns of the row are fillers and are not compared.
        if (*c.error) continue;
        EXPECT_EQ(s.maxResults, c.maxResults) << c.request;
        EXPECT_EQ(s.resultsPerPage, c.perPage) << c.request;
        EXPECT_EQ(s.match, c.match) << c.request;
        EXPECT_EQ(s.properties, c.properties) << c.request;
        // Only the first request has "a,b": its comma turns into a blank and its run of three
        // blanks shrinks to one.
        EXPECT_EQ(s.searchString, std::string(c.request).find("a,b") != std::string::npos ? "a b c" : "x");
    }
    // A visitor cannot switch the filter of results off.
    exec("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (1, 2)");
    Search visitor(request("search_string=x&search_security=False"));
    visitor.connect(connVar());
    visitor.pageId = 20;
    visitor.getSearchParameters();
    EXPECT_TRUE(visitor.security);
    EXPECT_TRUE(visitor.pageSecurity);
    // No settings row.
    Search none(request("search_string=x"));
    none.connect(connVar());
    // No search settings belong to page 999.
    none.pageId = 999;
    none.getSearchParameters();
    EXPECT_EQ(none.search_error, "Search parameters not found !");
}

// Numbers the page leaves to the visitor: a value past the 16-bit range is refused with its own
// message, and nothing of the search is kept.
TEST_P(SiteSearchTest, VisitorNumbersPastTheRangeAreRefused) {
    // Zero in these settings leaves the number to the request, so that a search_resultsPerPage of
    // 5 does give 5.
    exec("update VORPIX_SEARCH set search_maxResults = 0, search_resultsPerPage = 0, search_wordLength = 0");
    const char* refused = "Search parameter out of range !";
    // The range is that of a 16-bit integer, -32768 to 32767. 32767.5 is refused as well, since
    // rounding would take it to 32768. 1e400 is too large even for a double and counts as no
    // number, like "abc", so the default of 100 holds. Numbers inside the range but of no use are
    // replaced: -5 a page becomes 20, and a word length of 0 becomes 1.
    struct Case {
        const char* request;
        const char* error;
        std::int16_t maxResults, perPage;
        const char* wordLength;
    } cases[] = {
        {"search_maxResults=99999", refused, 0, 0, ""},
        {"search_maxResults=-40000", refused, 0, 0, ""},
        {"search_maxResults=32767.5", refused, 0, 0, ""},
        {"search_maxResults=1e400&search_resultsPerPage=5", "", 100, 5, "1"},  // no number at all
        {"search_resultsPerPage=1e10", refused, 0, 0, ""},
        {"search_wordLength=70000", refused, 0, 0, ""},
        {"search_maxResults=32767&search_resultsPerPage=-5&search_wordLength=3", "", 32767, 20, "3"},
        {"search_maxResults=abc&search_resultsPerPage=ALL&search_wordLength=0", "", 100, 100, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Emptied before each row. Otherwise the string stored by an accepted row would still be
        // there, and the check after a refusal would fail for the wrong reason.
        session().SetValue("vorpix_search_string", Variant(""));
        Search s(request(std::string("search_string=x&") + c.request));
        s.connect(connVar());
        s.pageId = 20;
        s.site = "01";
        // The refusal has to arrive as search_error; an overflow raised by the number conversion
        // would end the visitor's request.
        ASSERT_NO_THROW(s.getSearchParameters());
        EXPECT_EQ(s.search_error, c.error);
        if (*c.error) {
            EXPECT_EQ(platform::vb::TextOf(session().Value("vorpix_search_string")), "");
            continue;
        }
        EXPECT_EQ(s.maxResults, c.maxResults);
        EXPECT_EQ(s.resultsPerPage, c.perPage);
        EXPECT_EQ(s.wordLength, c.wordLength);
    }
    // The results page shows the refusal; the visitor's page is an answer, not a failure.
    std::string error;
    EXPECT_NO_THROW(results("search_string=x&search_maxResults=123456", "", &error));
    EXPECT_EQ(error, refused);
}

TEST_P(SiteSearchTest, TwentyFiveVisibleResultsPagedByBookmarks) {
    // 28 pages less the 3 secured ones leave 25, and the text document makes 26 hits, so the pages
    // hold 10, 10 and 6 rows. If secured hits were removed only after the paging, some pages would
    // come out short.
    for (int n = 1; n <= 28; ++n) {
        const int group = (n == 3 || n == 12 || n == 20) ? 2 : 0;  // secured: Staff only
        page(n, "Widget " + std::to_string(n), "all about the widget number " + std::to_string(n), group);
    }
    // Lacks the word searched, so a query that matched everything would show up in the counts.
    page(29, "Gadget", "nothing of the kind");
    // 505 letters and the 7 characters of " widget" make 512 bytes, which is exactly 0.5 KB and
    // rounds to 0 MB.
    write("wwwroot/docs/01/001/widgets.txt", std::string(512 - 7, 'x') + " widget");
    index();
    std::string error;
    const std::string first = results("search_string=widget", "", &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(first.find("You searched widget"), std::string::npos);
    EXPECT_NE(first.find("Results 1-10"), std::string::npos);
    EXPECT_NE(first.find("next 2"), std::string::npos);
    EXPECT_EQ(first.find("prev"), std::string::npos);
    EXPECT_NE(first.find("href=\"/vrx.asp?pageId="), std::string::npos) << first;
    auto seen = titles(first);
    ASSERT_EQ(seen.size(), 10u);
    // The graph block is repeated for each step of the rank; five stars have to appear on the
    // first page.
    EXPECT_NE(first.find("|*****|"), std::string::npos);

    // Only the page number is sent. The words and the hits have to come from what the first search
    // kept.
    const std::string second = results("search_pageTo=2", "http://www.example.com/vorpix_search/search.asp");
    auto more = titles(second);
    EXPECT_EQ(more.size(), 10u);
    EXPECT_NE(second.find("Results 11-20"), std::string::npos);
    EXPECT_NE(second.find("prev 1"), std::string::npos);
    EXPECT_NE(second.find("next 3"), std::string::npos);
    seen.insert(seen.end(), more.begin(), more.end());
    const std::string third = results("search_pageTo=3", "http://www.example.com/vorpix_search/search.asp");
    more = titles(third);
    EXPECT_EQ(more.size(), 6u);  // 25 pages and the document
    EXPECT_NE(third.find("Results 21-26"), std::string::npos);
    EXPECT_EQ(third.find("next"), std::string::npos);
    seen.insert(seen.end(), more.begin(), more.end());
    // unique drops only neighbouring duplicates, hence the sort. As the titles are all different,
    // a title seen twice would mean a row shown on two pages.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "no row twice";
    for (const char* secured : {"Widget 3", "Widget 12", "Widget 20"})
        EXPECT_EQ(std::find(seen.begin(), seen.end(), secured), seen.end()) << secured;
    // The document's size in bytes, kilobytes and megabytes, wherever it ranks.
    EXPECT_NE((first + second + third).find("512 B, 0.5 KB, 0 MB"), std::string::npos);
    // Three pages were shown but the count is 1: turning pages is not logged as another search.
    EXPECT_EQ(number("select search_count from VORPIX_SEARCH_LOG where search_word = 'widget'"), 1);

    // A turn to a page the cache does not hold is refused and clears the cache.
    std::string refused;
    const std::string lost = results("search_pageTo=7", "http://www.example.com/search.asp", &refused);
    EXPECT_EQ(refused, "Search parameters not found !");
    // No marker name may be left in the answer, so the unused blocks have to be cut out rather
    // than sent to the browser.
    EXPECT_EQ(lost.find("search_result"), std::string::npos);
    EXPECT_NE(lost.find("Nothing found"), std::string::npos);
    // Page 2 was served a moment ago; that it is refused now proves the cache was cleared.
    results("search_pageTo=2", "http://www.example.com/search.asp", &refused);
    EXPECT_EQ(refused, "Search parameters not found !");
}

TEST_P(SiteSearchTest, RefusalsAndHostileInput) {
    page(1, "Widget", "widget text");
    index();
    // "and or not" consists of operators only and leaves no query, which has its own message.
    // Quotes and open brackets before a word are ignored. %C3%28 is a broken UTF-8 sequence, and
    // the word next to it is still found. The foreign scope in the last row does not stop the page
    // from being found either.
    struct Case {
        const char* query;
        const char* error;
    } cases[] = {
        {"search_string=", "Search string is empty !"},
        {"search_string=nothinglikethis", "No results !"},
        {"search_string=and%20or%20not", "Empty query string !"},
        {"search_string=%22%28%28%28widget", ""},
        {"search_string=widget%20%C3%28", ""},
        {"search_string=widget&search_pageScopes=..%2F..%2Fetc", ""},
    };
    for (const auto& c : cases) {
        std::string error;
        results(c.query, "", &error);
        EXPECT_EQ(error, c.error) << c.query;
    }
    std::string error;
    // An overlong word has to end as an ordinary search without hits.
    results("search_string=" + std::string(10000, 'w'), "", &error);
    EXPECT_EQ(error, "No results !");
    // Only foreign document folders: nothing is searched rather than everything.
    exec("update VORPIX_SEARCH set search_includePages = 1, search_includeDocuments = 4, "
         "search_documentScopes = '/etc+,..\\..\\+'");
    // The widget page is still in the catalog and would match, so an empty result shows that the
    // refused folders did not widen the search.
    results("search_string=widget", "", &error);
    EXPECT_EQ(error, "No results !");
    // A corrupt catalog is an error text, not a crash.
    fs::remove_all(Search::catalogFolder(install_.string()));
    write("search/catalog/iamglass", "broken");
    // Brings pages back into the search. With the settings of the step before, the broken catalog
    // might not be reached.
    exec("update VORPIX_SEARCH set search_includePages = 3, search_includeDocuments = 1");
    results("search_string=widget", "", &error);
    EXPECT_EQ(error, "Error initializing query object (new recordset) !");
    // Kept in a variable, unlike in results, because search_error is read after each of two calls
    // on it.
    Search s(request("search_string=widget"));
    s.connect(connVar());
    const std::string missing = s.loadResults("999", "", kTemplate);
    EXPECT_EQ(missing.find("search_result"), std::string::npos);
    // Even when the settings page is unknown, the visitor gets the filled-in template with its
    // empty block.
    EXPECT_NE(missing.find("Nothing found"), std::string::npos);
    EXPECT_EQ(s.search_error, "Page ID missing !");
    s.loadResults("20", "", "no block here");
    EXPECT_EQ(s.search_error, "Results template contains no application block !");
}

TEST_P(SiteSearchTest, LogAndCleanUp) {
    Search s(context());
    s.connect(connVar());
    // Words are logged in small letters and counted for each page: "web" stands twice in this call
    // and reaches 2 for page 20, while the call for page 1 keeps its own count of 1. A phrase is
    // logged whole, as "web server".
    s.logSearch("20", "Web  Server web", "somewords");
    s.logSearch("20", "Web Server", "phrase");
    // The 300 letters are cut to 250 for the log, and the quote in "it's" has to be stored as
    // typed without breaking the SQL.
    s.logSearch("20", std::string(300, 'q') + " it's", "somewords");
    s.logSearch("1", "web", "somewords");
    EXPECT_EQ(number("select search_count from VORPIX_SEARCH_LOG where search_pageId = 20 and search_word = 'web'"), 2);
    EXPECT_EQ(number("select search_count from VORPIX_SEARCH_LOG where search_pageId = 1 and search_word = 'web'"), 1);
    EXPECT_EQ(number("select count(*) from VORPIX_SEARCH_LOG where search_word = 'web server'"), 1);
    EXPECT_EQ(number("select count(*) from VORPIX_SEARCH_LOG where search_word = '" + std::string(250, 'q') + "'"), 1);
    EXPECT_EQ(number("select count(*) from VORPIX_SEARCH_LOG where search_word = 'it''s'"), 1);

    // Makes 01/12 a known folder. 01/13 gets no row and is the one the clean-up has to drop.
    exec("insert into VORPIX_DOCUMENTS_FOLDERS (fld_site, fld_id) values ('01', '12')");
    // Each list mixes an entry that exists with one that does not. Of the pages, 01.en.01++ stays
    // as it is; of the folders, 01/12++ stays but is shortened to 01/12+.
    exec("update VORPIX_SEARCH set search_includePages = 4, search_pageScopes = '01.en.01++, 01.en.07', "
         "search_includeDocuments = 4, search_documentScopes = '01/12++,01/13'");
    // Page 4 gets settings and a log entry, and the clean-up has to remove both, or the log would
    // keep words of a search that no longer exists.
    exec("insert into VORPIX_SEARCH (search_pageId, search_catalogName) values (4, N'gone')");
    exec("insert into VORPIX_SEARCH_LOG (search_pageId, search_word, search_count) values (4, N'old', 3)");
    s.CleanUpDB();
    EXPECT_EQ(text("select search_pageScopes from VORPIX_SEARCH where search_pageId = 20"), "01.en.01++");
    EXPECT_EQ(text("select search_documentScopes from VORPIX_SEARCH where search_pageId = 20"), "01/12+");
    EXPECT_EQ(number("select count(*) from VORPIX_SEARCH where search_pageId = 4"), 0);
    EXPECT_EQ(number("select count(*) from VORPIX_SEARCH_LOG where search_pageId = 4"), 0);
    // Now the only scope is unknown. Once the list is empty, search_includePages goes from 4 to 1,
    // so the settings do not ask for listed pages with no list to go by.
    exec("update VORPIX_SEARCH set search_pageScopes = '01.en.77' where search_pageId = 20");
    s.CleanUpDB();
    EXPECT_EQ(number("select search_includePages from VORPIX_SEARCH where search_pageId = 20"), 1);
    EXPECT_EQ(text("select search_pageScopes from VORPIX_SEARCH where search_pageId = 20"), "");
}

TEST_P(SiteSearchTest, AllPropertiesOfASite) {
    // One name is new and one differs from a built-in property only in its capitals. "Description"
    // is added at the end in small letters, and "keywords" is not listed again beside Keywords.
    // The blanks around the site number in the call are ignored.
    exec("insert into VORPIX_METADATA (metaData_site, metaData_name) values ('01', N'Description'), "
         "('01', N'keywords')");
    Search s(context());
    s.connect(connVar());
    EXPECT_EQ(s.getAllProperties(" 01 "),
              "- template defined -,ALL,CONTENTS,Author,Comments,Company,Filename,Keywords,Subject,Title,description");
}

// GoogleTest runs a TEST_P only for a suite that is instantiated with parameters, so the tests
// above depend on this line.
VORPIX_DATABASE_TEST_SUITE(SiteSearchTest);
