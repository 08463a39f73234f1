// SitesKilled_test.cpp - a content language added or deleted, and a site deleted, by a process
// that is killed (SIGKILL) at every step of its work, on each engine: once the work it left due
// is taken up, the language is there whole, its row with every folder of it in every site, or
// not at all, row, folders and search copies alike; and so is the site.
#include <gtest/gtest.h>

#include "cms/sites/tests/SitesFixture.h"
#include "cms/testsupport/KilledRun.h"
#include "platform/ado/Recordset.h"

using namespace vorpix;
using vorpix::testsupport::ChildWork;
using vorpix::testsupport::RunEvent;
using platform::com::Variant;
namespace fs = std::filesystem;

namespace {

class SitesKilledTest : public testsupport::SitesFixture {
protected:
    void SetUp() override {
        SitesFixture::SetUp();
        if (IsSkipped()) return;
        // A second site, so that a language has folders in two; every folder of English made.
        exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Second', N'', '')");
        auto m = manager();
        ASSERT_TRUE(m->addLanguage("fr", "Français", 1));
        ASSERT_EQ(m->deleteLanguage("fr"), "");
    }

    // The rows of the languages and the sites, every file and folder below the installation folder
    // (the catalog's aside), and the work due.
    std::string state() {
        std::string all;
        for (const char* rows : {"select lang, name, charset_id, lock from VORPIX_LANGUAGES order by lang",
                                 "select site, name, description, lock from VORPIX_SITES order by site",
                                 "select metaData_site, metaData_name from VORPIX_METADATA order by metaData_site, metaData_name"}) {
            platform::ado::Recordset rs;
            rs.Open(rows, connVar());
            for (; !rs.Eof(); rs.MoveNext())
                for (std::size_t i = 0; i < rs.FieldCount(); ++i) all += " " + platform::vb::CStr(rs.Fields(i).Value());
            all += "\n";
        }
        all += "\ndue: " + std::to_string(count("select count(*) from VORPIX_DUE_WORK")) + "\n";
        std::vector<std::string> entries;
        for (auto it = fs::recursive_directory_iterator(install_); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = fs::relative(it->path(), install_).generic_string();
            if (name.rfind("search/catalog", 0) == 0) continue;
            entries.push_back(name + (it->is_directory() ? "/" : " " + read(name)));
        }
        std::sort(entries.begin(), entries.end());
        for (const auto& e : entries) all += e + "\n";
        return all;
    }
    // Language fr whole: its row and its folders in both sites, each website with its two copies.
    bool whole() {
        if (count("select count(*) from VORPIX_LANGUAGES where lang = 'fr'") != 1) return false;
        for (const char* site : {"01", "02"})
            for (const std::string folder : {"baseTemplates/", "contentTemplates/", "wwwroot/stylesheets/"})
                if (!fs::is_directory(path(folder + site + "/fr"))) return false;
        return read("wwwroot/stylesheets/01/fr/admin.css") == "body { margin: 0 }" &&
               read("wwwroot/stylesheets/02/fr/config.xml") == "<config/>";
    }

    // The change killed at every step; after each kill, and the work due taken up, the state is
    // exactly the one before (killed before the commit) or after it; `undo` brings the state
    // before back for the next point.
    void killEverywhere(const ChildWork& change, const std::function<void()>& undo) {
        const std::string before = state();
        const auto events = testsupport::eventsOf(change);
        ASSERT_FALSE(events.empty());
        const std::string after = state();
        ASSERT_NE(after, before);
        int commit = 0;
        while (commit < static_cast<int>(events.size()) && events[commit].kind != RunEvent::Kind::Commit) ++commit;
        ++commit;
        for (int point : testsupport::killPoints(events)) {
            SCOPED_TRACE("killed before event " + std::to_string(point));
            undo();
            ASSERT_EQ(state(), before);
            const bool killed = testsupport::runKilledAt(point, change);
            EXPECT_EQ(killed, point <= static_cast<int>(events.size()));
            manager()->followDueWork();
            EXPECT_EQ(state(), !killed || point > commit ? after : before);
        }
        undo();
    }
};

}  // namespace

TEST_P(SitesKilledTest, AddingALanguageKilledAnywhereLeavesItWholeOrAbsent) {
    killEverywhere(managerChange([](cManager& m) { return m.addLanguage("fr", "Français", 1); }), [this] {
        if (count("select count(*) from VORPIX_LANGUAGES where lang = 'fr'")) {
            ASSERT_EQ(manager()->deleteLanguage("fr"), "");
        }
    });
    ASSERT_TRUE(manager()->addLanguage("fr", "Français", 1));
    EXPECT_TRUE(whole());
}

TEST_P(SitesKilledTest, DeletingALanguageKilledAnywhereLeavesItWholeOrAbsent) {
    auto restore = [this] {
        if (!count("select count(*) from VORPIX_LANGUAGES where lang = 'fr'")) {
            ASSERT_TRUE(manager()->addLanguage("fr", "Français", 1));
        }
        // A search copy of a page of the language, which goes with it.
        write("search/html/fr/01/01.fr.01.html", "une page");
    };
    restore();
    ASSERT_TRUE(whole());
    killEverywhere(managerChange([](cManager& m) { return m.deleteLanguage("fr") == ""; }), restore);
    ASSERT_EQ(manager()->deleteLanguage("fr"), "");
    EXPECT_EQ(count("select count(*) from VORPIX_LANGUAGES where lang = 'fr'"), 0);
    for (const char* folder : {"baseTemplates/01/fr", "contentTemplates/02/fr", "wwwroot/stylesheets/01/fr", "search/html/fr"})
        EXPECT_FALSE(exists(folder)) << folder;
}

TEST_P(SitesKilledTest, DeletingASiteKilledAnywhereLeavesItWholeOrAbsent) {
    auto restore = [this] {
        if (!count("select count(*) from VORPIX_SITES where site = '02'")) {
            ASSERT_TRUE(manager()->addSite("02", "Second", ""));
            exec("delete from VORPIX_METADATA where metaData_site = '02'");  // its new rows' ids differ each time
        }
        write("search/html/en/02/02.en.01.html", "a page of the second site");
    };
    restore();
    killEverywhere(managerChange([](cManager& m) { return m.deleteSite("02") == ""; }), restore);
    ASSERT_EQ(manager()->deleteSite("02"), "");
    for (const char* folder : {"baseTemplates/02", "contentTemplates/02", "wwwroot/stylesheets/02", "search/html/en/02"})
        EXPECT_FALSE(exists(folder)) << folder;
    EXPECT_TRUE(exists("baseTemplates/01/en"));
}

VORPIX_DATABASE_TEST_SUITE(SitesKilledTest);
