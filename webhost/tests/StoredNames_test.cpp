// StoredNames_test.cpp - file names read from the database on the public road, end to end: the
// real vorpix-web serving the demo while its rows name files outside their folders, or names
// that would break out of the attribute they are written into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DemoSuite.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace page = webhost::demo::page;

namespace {

class StoredNames : public DemoSuite<StoredNames> {
protected:
    static void exec(const std::string& sql) { executeOnDemo(*folder, sql); }
    // Sets a registry row's file name for as long as it lives, then puts the demo's name back.
    struct StoredName {
        std::string table, column, demoName;
        StoredName(std::string t, std::string c, std::string demo, const std::string& name)
            : table(std::move(t)), column(std::move(c)), demoName(std::move(demo)) {
            set(demoName, name);
        }
        ~StoredName() { set(current, demoName); }
        void set(const std::string& from, const std::string& to) {
            exec("update " + table + " set " + column + " = '" + quoted(to) + "' where " + column + " = '" + quoted(from) + "'");
            current = to;
        }
        static std::string quoted(const std::string& s) {
            std::string out;
            for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
            return out;
        }
        std::string current;
    };
};

std::string vrx(int id) { return "/vrx.asp?pageId=" + std::to_string(id); }

}  // namespace

// Each kind of file a page is made of, named by a row that leads out of its folder, to files that
// are there: the page never shows them, and reaches the error page its missing file calls for.
TEST_F(StoredNames, ARowNamesNoFileOutsideItsFolder) {
    struct Secret {
        std::string name;    // as the row stores it, from a templates folder (folder/kind/01/en/)
        std::string marker;  // a text of that file
    };
    const Secret secrets[] = {
        {"../../../global.asa", "vorpix_odbc"},
        {"../../../vorpix.db", "SQLite format 3"},
        {"/etc/passwd", "root:"},
        {"..\\..\\..\\global.asa", "vorpix_odbc"},
    };
    struct Kind {
        const char* table;
        const char* column;
        const char* demoName;
        const char* folder;
        const char* errorWord;  // the error page reached; nullptr: the page is served without it
        const char* lost;       // what the page no longer holds
    } kinds[] = {
        {"VORPIX_BASETEMPLATES", "btpl_filename", "demo.html", "baseTemplates", "error=no_base_template", "Welcome to the Vorpix demo"},
        {"VORPIX_TEMPLATES", "tpl_filename", "page.html", "contentTemplates", "error=no_template", "Welcome to the Vorpix demo"},
        {"VORPIX_TEMPLATES", "tpl_filename", "menu.html", "contentTemplates", nullptr, "<ul class=\"menu\">"},
    };
    for (const auto& k : kinds) {
        for (const auto& s : secrets) {
            SCOPED_TRACE(std::string(k.table) + " " + k.demoName + " -> " + s.name);
            // The file is there, where the name would lead if it were joined as it stands.
            if (s.name.find('\\') == std::string::npos) {
                ASSERT_TRUE(fs::exists(s.name.front() == '/' ? fs::path(s.name) : *folder / k.folder / "01" / "en" / s.name));
            }
            StoredName stored(k.table, k.column, k.demoName, s.name);
            Visitor visitor(server->port());
            const auto visit = visitor.get(vrx(page::home));
            EXPECT_FALSE(has(visit.body, s.marker)) << visit.body;
            EXPECT_FALSE(has(visit.body, k.lost)) << visit.body;
            if (k.errorWord) {
                ASSERT_GE(visit.trail.size(), 2u);
                EXPECT_TRUE(has(visit.trail[1], k.errorWord)) << visit.trail[1];
            } else {
                EXPECT_EQ(visit.status, 200);
                EXPECT_EQ(visit.trail.size(), 1u);
                EXPECT_TRUE(has(visit.body, "Welcome to the Vorpix demo")) << visit.body;
            }
        }
    }
    // The demo's own names serve the page again.
    Visitor visitor(server->port());
    const auto home = visitor.get(vrx(page::home));
    EXPECT_EQ(home.status, 200);
    EXPECT_TRUE(has(home.body, "<ul class=\"menu\">")) << home.body;
}

// Names that would end the attribute they stand in: a style sheet's, and a document's that a link
// names by its title.
TEST_F(StoredNames, ANameWrittenIntoThePageStaysInsideItsAttribute) {
    {
        StoredName sheet("VORPIX_STYLESHEETS", "ss_filename", "demo.css", "x.css\"><script>alert(1)</script>");
        Visitor visitor(server->port());
        const auto visit = visitor.get(vrx(page::home));
        ASSERT_EQ(visit.status, 200);
        EXPECT_TRUE(has(visit.body, "href=\"/stylesheets/01/en/x.css&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">"))
            << visit.body;
        EXPECT_FALSE(has(visit.body, "<script>alert(1)")) << visit.body;
    }
    {
        // The home page links "file(welcome.txt)"; with no such file, the row titled so names the
        // document, here one uploaded under a name with quotes.
        const fs::path documents = *folder / "wwwroot" / "myDocuments" / "01";
        const std::string quoted = "w\"onmouseover=\"alert(1).txt";
        ASSERT_TRUE(fs::exists(documents / "welcome.txt"));
        fs::rename(documents / "welcome.txt", documents / quoted);
        exec("update VORPIX_DOCUMENTS set doc_title = 'welcome.txt', doc_filename = '" + quoted + "' "
             "where doc_filename = 'welcome.txt'");
        Visitor visitor(server->port());
        const auto visit = visitor.get(vrx(page::home));
        exec("update VORPIX_DOCUMENTS set doc_title = 'Welcome', doc_filename = 'welcome.txt' where doc_title = 'welcome.txt'");
        fs::rename(documents / quoted, documents / "welcome.txt");
        ASSERT_EQ(visit.status, 200);
        EXPECT_TRUE(has(visit.body, "w\\&quot;onmouseover=\\&quot;alert(1).txt")) << visit.body;
        EXPECT_FALSE(has(visit.body, "onmouseover=\\\"")) << visit.body;
    }
}
