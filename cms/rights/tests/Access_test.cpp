// Access_test.cpp - page and folder access: a page's groups as a checklist, secured pages through
// inheritance, folder groups and the sequences of setFolderGroup.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/rights/tests/RightsFixture.h"

using namespace vorpix;
using namespace vorpix::testing;
using platform::com::Variant;

class AccessTest : public RightsFixture {
protected:
    // The ids a checklist marks, as "*id*" texts in its order.
    static std::string marked(const Variant& table) {
        std::string ids;
        for (std::size_t r = 0; r < tableRows(table); ++r)
            if (tableAt(table, 2, r) == Variant(std::int16_t(1)))
                ids += "*" + platform::vb::TextOf(tableAt(table, 0, r)) + "*";
        return ids;
    }
    std::string folderRows(const std::string& site, const std::string& folder) {
        std::string ids;
        platform::ado::Recordset rs;
        rs.Open("select groupId from VORPIX_FOLDERS_GROUPS where fld_type = 'img' and fld_site = '" + site +
                    "' and fld_id = '" + folder + "' order by groupId",
                connVar());
        for (; !rs.Eof(); rs.MoveNext()) ids += "*" + platform::vb::TextOf(rs["groupId"].Value()) + "*";
        return ids;
    }
};

TEST_P(AccessTest, PageGroupsAndSecuredPages) {
    auto m = managerOf(0);
    Variant groups = m->getPageGroups("3", "D");
    ASSERT_EQ(tableRows(groups), 4u);  // every group, the reserved ones included, by name
    EXPECT_EQ(tableAt(groups, 1, 0), Variant("Board"));
    EXPECT_EQ(marked(groups), "*3**2*");
    EXPECT_EQ(marked(m->getPageGroups("01.en.01", " d ")), "*0*");
    EXPECT_EQ(marked(m->getPageGroups("999")), "");
    EXPECT_EQ(tableRows(m->getPageGroups("999")), 4u);

    // Live copy of the seed: root everybody, About inherits, Team Staff and Board, Products and
    // Widget inherit, History no group (never published), Shop everybody.
    exec("update VORPIX_PAGES_GROUPS_LIVE set groupId = 7 where pageId = 5");
    exec("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (4, 1), (4, 7)");
    exec("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (10, 0), (10, 7), (11, 0)");
    exec("update VORPIX_PAGES_GROUPS_LIVE set groupId = 0 where pageId = 1");
    struct Case {
        const char* page;
        const char* mode;
        bool want;
    } cases[] = {
        {"3", "L", true},            // its own groups
        {"2", "L", false},           // inherits from a root that inherits: no group
        {"01.en.02.01", "L", true},  // inherits from Products, group 7
        {"6", "D", false},           // the design copy: inherits up to everybody
        {"4", "D", false},           // groups 1 and 7: the lowest id decides
        {"4", "L", true},            // the live copy names none
        {"10", "L", true},           // 0 and 7: judged by its parent, which names none
        {"11", "L", true},
        {"1", "L", false},           // a root that inherits
        {"999", "L", false},
        {"01.e", "L", false},
    };
    for (const auto& c : cases) EXPECT_EQ(m->isSecuredPage(c.page, c.mode), c.want) << c.page << " " << c.mode;
    EXPECT_EQ(m->getLoginPage("4", "D"), -1);  // everybody in the list
}

TEST_P(AccessTest, FolderGroupsAndTheirChanges) {
    exec("insert into VORPIX_IMAGES_FOLDERS (fld_site, fld_id) values ('01', '01.02'), ('01', '01_2')");
    auto nobody = managerOf(0);
    EXPECT_EQ(raised([&] { nobody->setFolderGroup("Images", "01", "01.02", 7, true); }),
              "Error in function setFolderGroup !\r\nNo administrator is logged in.");
    EXPECT_NE(raised([&] { managerOf(3)->setFolderGroup("Images", "01", "01.02", 7, true); }), "");
    grant(1, 24, "02");  // ann may change image folders of site 02 only
    EXPECT_NE(raised([&] { managerOf(2)->setFolderGroup("Images", "01", "01.02", 7, true); }), "");
    EXPECT_EQ(count("select count(*) from VORPIX_FOLDERS_GROUPS"), 0);

    grant(1, 24, "01");
    auto m = managerOf(2);
    m->setFolderGroup(" Images ", " 01 ", " 01.02 ", 7, true);
    m->setFolderGroup("pictures", "01", "01.02", 7, true);
    EXPECT_EQ(folderRows("01", "01.02"), "*7*");  // granted twice, one row
    m->setFolderGroup("images", "01", "01.02", 3, true);
    EXPECT_EQ(folderRows("01", "01.02"), "*3**7*");
    m->setFolderGroup("images", "01", "01.02", 1, true);
    EXPECT_EQ(folderRows("01", "01.02"), "*1*");  // a reserved group alone
    m->setFolderGroup("images", "01", "01.02", 2, true);
    EXPECT_EQ(folderRows("01", "01.02"), "*2*");  // an ordinary group removes the reserved ones
    m->setFolderGroup("images", "01", "01.02", 2, false);
    EXPECT_EQ(folderRows("01", "01.02"), "");
    m->setFolderGroup("images", "01", "01.02", 1, true);
    m->setFolderGroup("images", "01", "01.02", 1, false);
    EXPECT_EQ(folderRows("01", "01.02"), "");

    Variant groups;
    m->setFolderGroup("images", "01", "01.02", 3, true);
    groups = m->getFolderGroups("Images", "01", "01.02");
    EXPECT_EQ(marked(groups), "*3*");
    EXPECT_EQ(marked(m->getFolderGroups("documents", "01", "01.02")), "");

    // An empty folder skips the existence check and works on the rows without a folder id.
    m->setFolderGroup("images", "01", "", 0, true);
    EXPECT_EQ(folderRows("01", ""), "*0*");

    // A folder that no longer exists loses its rows and those below it; "_" is no wildcard.
    exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values "
         "('img', '01', '01.05', 2), ('img', '01', '01.05.01', 3), ('img', '01', '01.050', 3), "
         "('img', '01', '01x05', 3), ('doc', '01', '01.05', 2), ('img', '02', '01.05', 2)");
    m->setFolderGroup("images", "01", "01.05", 7, true);
    EXPECT_EQ(count("select count(*) from VORPIX_FOLDERS_GROUPS where fld_type = 'img' and fld_site = '01' and "
                    "fld_id like '01%05%'"),
              1);  // only 01x05 is left of those
    EXPECT_EQ(folderRows("01", "01x05"), "*3*");
    EXPECT_EQ(count("select count(*) from VORPIX_FOLDERS_GROUPS where fld_type = 'doc'"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_FOLDERS_GROUPS where fld_site = '02'"), 1);
    exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values "
         "('img', '01', '01_3', 3), ('img', '01', '01a3', 3)");
    m->setFolderGroup("images", "01", "01_3", 7, true);  // "01_3" vanished: "01a3" is another folder
    EXPECT_EQ(folderRows("01", "01a3"), "*3*");
    EXPECT_EQ(folderRows("01", "01_3"), "");
    EXPECT_EQ(folderRows("01", "01.02"), "*3*");
}

VORPIX_DATABASE_TEST_SUITE(AccessTest);
