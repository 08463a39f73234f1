// MetaData_test.cpp - meta tag definitions per site, the values of a page in the design copy,
// and the META lines of the live copy with values inherited from the ancestors.
#include "cms/render/tests/RenderFixture.h"

#include "cms/core/VariantTable.h"
#include "platform/vb/Strings.h"

namespace vorpix::render::tests {
namespace {

namespace vb = platform::vb;

// Checks meta tag definitions, the values pages hold for them and the resulting META lines, mostly
// by reading the tables after each call. SetUp gives the definitions fixed ids: keywords 1, rating
// 2 and description 4 in site 01, and keywords 3 in site 02. The helper live writes rows of the
// live copy, and design reads back a row that saveMetaData left in the design copy. Steps within a
// test build on each other, and three of the tests change the login near their end, so later
// checks depend on the order.
class MetaData : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Other', N'', '')");
        // Switching identity_insert on allows the ids to be given, so that tests can name
        // definitions by number. It is switched off again so that rows added later get generated
        // ids.
        exec("set identity_insert VORPIX_METADATA on; insert into VORPIX_METADATA (metaData_id, metaData_site, "
             "metaData_name, metaData_description, lock) values (1, '01', N'keywords', N'Key words', ''), "
             "(2, '01', N'rating', N'', ''), (3, '02', N'keywords', N'', ''), (4, '01', N'description', N'', ''); "
             "set identity_insert VORPIX_METADATA off");
    }
    // The value is placed between single quotes in the statement as it stands, so callers pass
    // text that has none.
    void live(int pageId, int id, int inherited, const std::string& value) {
        exec("insert into VORPIX_PAGES_METADATA_LIVE (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
             "values (" + std::to_string(pageId) + ", " + std::to_string(id) + ", " + std::to_string(inherited) + ", N'" +
             value + "')");
    }
    std::string design(int pageId, int id) {
        std::string w = " from VORPIX_PAGES_METADATA_DESIGN where metaData_pageId = " + std::to_string(pageId) +
                        " and metaData_id = " + std::to_string(id);
        if (count("select count(*)" + w) == 0) return "<none>";
        return text("select metaData_inherited" + w) + "/" + text("select metaData_value" + w);
    }
};

TEST_P(MetaData, DefinitionsPerSite) {
    auto m = manager();
    // With id 0 the name counts as taken. With id 1, the definition that has this name, it does
    // not, so a definition can be saved under its own name.
    EXPECT_EQ(m->checkMetadata("01", 0, " keywords "), "1");
    EXPECT_EQ(m->checkMetadata("01", 1, "keywords"), "0");
    EXPECT_EQ(m->getMetaTagId(" 01 ", " KEYWORDS "), 1);
    EXPECT_EQ(m->getMetaTagId("02", "keywords"), 3);
    EXPECT_EQ(m->getMetaTagId("01", "author"), -1);
    EXPECT_EQ(m->getMetaTagName(2), "rating");
    EXPECT_EQ(m->getMetaTagName(99), "");
    // tableAt takes the column first and then the row, both from 0. Rows come sorted by name, so
    // (2, 1) is the description of the second tag, keywords, and (3, 2) the last column of rating.
    Variant tags = m->getMetaTags("01");
    ASSERT_EQ(tableRows(tags), 3u);
    EXPECT_EQ(tableColumns(tags), 4u);
    EXPECT_EQ(vb::TextOf(tableAt(tags, 1, 0)), "description");
    EXPECT_EQ(vb::TextOf(tableAt(tags, 2, 1)), "Key words");
    EXPECT_TRUE(tableAt(tags, 3, 2).isEmpty());
    EXPECT_EQ(m->getMetaTags("03").asString(), "");

    m->saveMetaTag("01", " Keywords ", " New WORDS ");  // an existing name: its description only
    EXPECT_EQ(count("select count(*) from VORPIX_METADATA where metaData_site = '01'"), 3);
    // The description is stored trimmed and in lower case.
    EXPECT_EQ(text("select metaData_description from VORPIX_METADATA where metaData_id = 1"), "new words");
    m->saveMetaTag("01", "author", std::string(300, 'd'));
    EXPECT_EQ(vb::Len(text("select metaData_description from VORPIX_METADATA where metaData_name = N'author'")), 250);
    m->saveMetaTag("09", "author", "");  // no such site
    m->saveMetaTag("01", "   ", "");     // no name
    const std::string longName(40, 'n');
    m->saveMetaTag("01", longName, "a");
    m->saveMetaTag("01", longName, "b");  // found again by its stored 30 characters
    // Four definitions come from SetUp; author and the long name make six, as the unknown site and
    // the blank name add nothing.
    EXPECT_EQ(count("select count(*) from VORPIX_METADATA"), 6);

    // Saving needs the meta tags' function.
    logIn(2);
    // The refusal is silent, so the table has to be counted. The same login succeeds below, with
    // only the grant of metadata.asp in between.
    manager()->saveMetaTag("01", "refused", "");
    EXPECT_EQ(count("select count(*) from VORPIX_METADATA where metaData_name = N'refused'"), 0);
    grantFunction(42, "metadata.asp");
    manager()->saveMetaTag("01", "granted", "");
    EXPECT_EQ(count("select count(*) from VORPIX_METADATA where metaData_name = N'granted'"), 1);
}

TEST_P(MetaData, DeletingADefinition) {
    live(1, 2, 0, "general");
    exec("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
         "values (2, 2, 1, N'')");
    exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title, editStatus, lockStatus, "
         "deleteStatus, approveStatus) values ('02', 'en', '02.en', '', 1, 'P', N'Other', 'P', 0, 0, 0)");
    const std::string other = text("select pageId from VORPIX_PAGES_DESIGN where nodeId = '02.en'");
    // Page 1 has the name in the middle of its list and page 2 has it alone. The page of site 02
    // has it too and must keep it, since the definition removed belongs to site 01.
    exec("insert into VORPIX_SEARCH (search_pageId, search_properties) values (1, N'title,rating,author'), "
         "(2, N'rating'), (" + other + ", N'title,rating'), (4, N'Keywords,rating')");
    auto m = manager();
    // The second argument may be an id or a name. The result is empty on success, "-1" if the site
    // has no such definition and "-99" for an id out of range.
    EXPECT_EQ(m->deleteMetaTag("01", "3"), "-1");   // the id of another site's definition
    EXPECT_EQ(m->deleteMetaTag("01", "author"), "-1");
    EXPECT_EQ(m->deleteMetaTag("01", "99999"), "-99");  // beyond the 16-bit range
    // The lock names a session that login 3 is then given, so it belongs to another login, and the
    // delete returns "-3".
    exec("update VORPIX_METADATA set lock = 'other-session' where metaData_id = 4");
    exec("update VORPIX_LOGINS set sessionId = 'other-session' where loginId = 3");
    EXPECT_EQ(m->deleteMetaTag("01", "description"), "-3");

    // The name is matched without regard to case or outer blanks. The 12 becomes the advId of the
    // audit row, whose text has the stored name "rating" and not the one passed in.
    EXPECT_EQ(m->deleteMetaTag(" 01 ", " RATING ", 12), "");
    EXPECT_EQ(count("select count(*) from VORPIX_METADATA where metaData_id = 2"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_METADATA_LIVE where metaData_id = 2"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_METADATA_DESIGN where metaData_id = 2"), 0);
    // The item goes together with its comma, so "title,rating,author" leaves "title,author".
    EXPECT_EQ(text("select search_properties from VORPIX_SEARCH where search_pageId = 1"), "title,author");
    EXPECT_EQ(text("select search_properties from VORPIX_SEARCH where search_pageId = 2"), "");
    EXPECT_EQ(text("select search_properties from VORPIX_SEARCH where search_pageId = " + other), "title,rating");
    EXPECT_EQ(text("select description from VORPIX_AUDIT_TRAIL where advId = 12"), "Metadata \"rating\" has been removed");
    EXPECT_EQ(m->deleteMetaTag("01", "1"), "");  // keywords, by id; stays in the search lists
    // The earlier delete took "rating" out of this list; the delete by id has left "Keywords" in
    // it.
    EXPECT_EQ(text("select search_properties from VORPIX_SEARCH where search_pageId = 4"), "Keywords");

    // Keywords of site 02 still exists, so both results are refusals and not a missing definition:
    // "-10" without a login, "-3" for one without the right.
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->deleteMetaTag("02", "keywords"), "-10");
    logIn(2);
    EXPECT_EQ(manager()->deleteMetaTag("02", "keywords"), "-3");
}

TEST_P(MetaData, PageValues) {
    auto m = manager();
    // The value is trimmed and "###" is stored as a carriage return, giving "one\rtwo". Without
    // the fourth argument it is saved as the page's own value.
    m->saveMetaData("4", "keywords", " one###two ");
    m->saveMetaData("4", "2", "rated", false);
    m->saveMetaData("4", "3", "other site");      // a definition of site 02
    m->saveMetaData("4", "", "x");
    m->saveMetaData("4", "author", "x");          // no such definition
    m->saveMetaData("9", "keywords", "system");   // a page of the system branch
    // Marked as inherited, the row is kept but its text is discarded, hence "1/" below.
    m->saveMetaData("4", "description", "dropped", true);
    EXPECT_EQ(design(4, 1), "0/one\rtwo");
    EXPECT_EQ(design(4, 2), "0/rated");
    EXPECT_EQ(design(4, 3), "<none>");
    EXPECT_EQ(design(9, 1), "<none>");
    EXPECT_EQ(design(4, 4), "1/");
    m->saveMetaData("4", "rating", "", false);    // an empty own value removes the row
    EXPECT_EQ(design(4, 2), "<none>");
    m->saveMetaData("4", "keywords", std::string(1200, 'k'));
    EXPECT_EQ(vb::Len(text("select metaData_value from VORPIX_PAGES_METADATA_DESIGN where metaData_pageId = 4 and "
                           "metaData_id = 1")),
              1000);

    // There is one row for each definition of the site, even for rating, whose value was just
    // removed. Column 1 is the name, 2 the value and 3 the inherited flag.
    Variant values = m->getMetaData("4", "d");
    ASSERT_EQ(tableRows(values), 3u);
    EXPECT_EQ(tableColumns(values), 5u);
    EXPECT_EQ(vb::TextOf(tableAt(values, 1, 0)), "description");
    EXPECT_EQ(vb::CInt(tableAt(values, 3, 0)), 1);
    EXPECT_EQ(vb::TextOf(tableAt(values, 2, 0)), "");
    EXPECT_EQ(vb::TextOf(tableAt(values, 2, 1)).size(), 1000u);
    EXPECT_EQ(vb::TextOf(tableAt(m->getMetaData("4"), 2, 2)), "");  // the live copy has none
    // An unknown page gives empty text and not a table.
    EXPECT_EQ(m->getMetaData("999").asString(), "");

    // Page edit rights: Bob's role has none on 01.en.
    logIn(3);
    manager()->saveMetaData("4", "rating", "bob");
    // The rating row was removed earlier in this test, so its absence shows that Bob's call wrote
    // nothing.
    EXPECT_EQ(design(4, 2), "<none>");
}

TEST_P(MetaData, LinesWithInheritance) {
    // 01.en (1) own value, 01.en.01 (2) inherited, 01.en.01.02 (4) inherited; 01.en.02 (5) has no row.
    live(1, 1, 0, "news");
    live(2, 1, 1, "");
    live(4, 1, 1, "");
    live(6, 1, 1, "");  // below 01.en.02, which has no row: no value
    // Quotes and angle brackets must come out as entities, and the line break as one space, so
    // that the META element stays on a single line.
    live(2, 2, 0, "a \"quoted\" <b>line\r\nnext");
    auto m = manager();
    const std::string charset = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=utf-8\">\r\n";
    // The path names page 4. Flag 1 there leads up to page 2, flag 1 again to page 1, and flag 0
    // ends the search with "news".
    EXPECT_EQ(m->getMetaDataHTML("01.en.01.02"), charset + "<META NAME=\"keywords\" LANG=\"EN\" CONTENT=\"news\">\r\n");
    // Page 5 lies between page 6 and page 1 and has no row, which ends the search before "news" is
    // reached.
    EXPECT_EQ(m->getMetaDataHTML("6"), charset);
    std::string about = m->getMetaDataHTML("2");
    EXPECT_TRUE(has(about, "<META NAME=\"rating\" LANG=\"EN\" CONTENT=\"a &quot;quoted&quot; &lt;b&gt;line next\">\r\n"))
        << about;
    // Page 1 still holds "news", but once it is marked as inherited its text is ignored and no
    // page above supplies one.
    exec("update VORPIX_PAGES_METADATA_LIVE set metaData_inherited = 1 where metaData_pageId = 1");
    EXPECT_EQ(m->getMetaDataHTML("4"), charset);
    EXPECT_EQ(m->getMetaDataHTML("9"), "");  // system branch
    exec("update VORPIX_CHARSETS set charset_label = ''");
    // Without a charset label even the Content-Type line is left out, and page 5 has no other.
    EXPECT_EQ(m->getMetaDataHTML("5"), "");
}

VORPIX_DATABASE_TEST_SUITE(MetaData);

}  // namespace
}  // namespace vorpix::render::tests
