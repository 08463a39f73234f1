// SitesInternal.cpp - code shapes, list tables, counts and blocking administrators.
#include "cms/sites/SitesInternal.h"

#include <filesystem>

#include "cms/core/VariantTable.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::sites {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// The shared steps under the site, language and registry members: tests on the shape of codes,
// reads turned into list tables or counts, and the database side of a deletion. deleteDesignUnit
// ties most of them together, running otherAdministrator, countOf and deleteModuleOrphans on one
// connection inside one transaction. afterDeletion is for the steps that follow such a commit and
// turns their failures into an answer. The functions keep no state between calls; whatever they
// need comes in as an argument.
bool twoOf(std::string_view code, bool (*allowed)(char)) {
    return code.size() == 2 && allowed(code[0]) && allowed(code[1]);
}

// Plain range comparisons keep these tests to ASCII: an accented byte lies outside every range
// whether char is signed or not.
bool digit(char c) { return c >= '0' && c <= '9'; }
bool lowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool letterOrDigit(char c) { return digit(c) || lowerLetter(c) || (c >= 'A' && c <= 'Z'); }

}  // namespace

// The three tests take the text as it stands, so " 7" is no site code and "EN" no language code;
// trimming and lower-casing come before the call.
bool isSiteCode(std::string_view code) { return twoOf(code, digit); }
bool isLanguageCode(std::string_view code) { return twoOf(code, lowerLetter); }
bool isInterfaceCode(std::string_view code) { return twoOf(code, letterOrDigit); }

// Only a single character is padded: " 7 " becomes "07", while "" and "123" come back with their
// length unchanged. The result can still be malformed and needs isSiteCode before it is used.
std::string normalizeSiteCode(std::string_view code) {
    std::string s = vb::LCase(vb::Trim(code));
    if (vb::Len(s) == 1) s = "0" + s;
    return s;
}

Variant listOf(const Variant& conn, const std::string& sql, std::initializer_list<ListColumn> columns) {
    Recordset rs;
    rs.Open(sql, conn);
    // No row gives an empty text rather than a table of zero rows, so a caller has to tell the two
    // apart before indexing.
    if (rs.Eof()) return Variant("");
    // The extra column is never written by the loop below, which fills only columns 0 to
    // columns.size() - 1.
    VariantTable table(columns.size() + 1);
    for (; !rs.Eof(); rs.MoveNext()) {
        // Tested before the row is added: row 32,767 still goes in, and a further one raises.
        if (table.rows() >= 32767) platform::com::raise(platform::com::err::Overflow);
        const std::size_t row = table.addRow();
        std::size_t c = 0;
        for (const ListColumn& column : columns) {
            const Variant& v = rs[column.name].Value();
            switch (column.cell) {
                case Cell::Raw:
                    table.at(c, row) = v;
                    break;
                case Cell::Text:
                    table.at(c, row) = Variant(vb::Trim(vb::TextOf(v)));
                    break;
                case Cell::LowerText:
                    table.at(c, row) = Variant(vb::LCase(vb::Trim(vb::TextOf(v))));
                    break;
            }
            ++c;
        }
    }
    return table.toVariant();
}

std::int64_t countOf(const Variant& conn, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, conn);
    if (rs.Eof()) return 0;
    // Goes through a double, so the count may arrive in whichever numeric type the database
    // answers.
    return static_cast<std::int64_t>(vb::CDbl(rs.Fields(std::size_t{0}).Value()));
}

bool otherAdministrator(const Variant& conn, std::int16_t loginId,
                        const std::function<bool(const std::string& currentSite)>& works) {
    Recordset rs;
    rs.Open("select sessionId, currentSite from VORPIX_LOGINS where loginId <> " + std::to_string(loginId), conn);
    for (; !rs.Eof(); rs.MoveNext()) {
        // A row stays in the table with a blank or null session id when nobody is logged in on it;
        // it is dropped here so that it blocks nothing.
        if (vb::Trim(vb::TextOf(rs["sessionId"].Value())).empty()) continue;
        if (works(vb::Trim(vb::TextOf(rs["currentSite"].Value())))) return true;
    }
    return false;
}

std::string installFolder(const platform::asp::Application& application) {
    std::string folder = vb::Replace(vb::Trim(vb::TextOf(application.Value("vorpix_install_path"))), "\\", "/");
    // The empty test comes first: it keeps an unset path from being looked up and makes the back()
    // below valid.
    if (folder.empty() || !platform::fso::FileSystemObject().FolderExists(folder))
        throw platform::com::ComError(platform::com::err::PathNotFound,
                                      "The installation folder (vorpix_install_path) is not set or does not exist");
    if (folder.back() != '/') folder += '/';
    return folder;
}

void deleteModuleOrphans(platform::ado::Connection& unit) {
    // not exists rather than not in: a null key in the parent table must not keep every orphan.
    unit.Execute(
        "delete from VORPIX_FORUM_REACTIONS where not exists (select 1 from VORPIX_FORUM_LIVE f where "
        "f.forum_Id = VORPIX_FORUM_REACTIONS.reaction_forumId)");
    unit.Execute(
        "delete from VORPIX_FORUM_TOPICS where not exists (select 1 from VORPIX_FORUM_LIVE f where "
        "f.forum_Id = VORPIX_FORUM_TOPICS.topic_forumId)");
    // A link row needs both parents, so it is tested twice, each copy against the parents of the
    // same copy. This loop drops links without their newsflash, the next one links without their
    // category; a link whose key is null matches no parent and goes too.
    for (const char* copy : {"DESIGN", "LIVE"})
        unit.Execute(std::string("delete from VORPIX_NEWSFLASH_CATEGORIES_") + copy +
                     " where not exists (select 1 from VORPIX_NEWSFLASH_" + copy +
                     " n where n.nf_id = VORPIX_NEWSFLASH_CATEGORIES_" + copy + ".nf_id)");
    for (const char* copy : {"DESIGN", "LIVE"})
        unit.Execute(std::string("delete from VORPIX_NEWSFLASH_CATEGORIES_") + copy +
                     " where not exists (select 1 from VORPIX_MSGB_CATEGORIES_" + copy +
                     " m where m.msgB_id = VORPIX_NEWSFLASH_CATEGORIES_" + copy + ".msgB_id)");
}

std::string afterDeletion(std::initializer_list<std::function<void()>> steps) {
    std::string answer;
    for (const auto& step : steps) {
        try {
            // ResponseEnd needs its own handler ahead of the catch-all, which would otherwise
            // swallow it and report "-99".
            step();
        } catch (const platform::com::ResponseEnd&) {
            throw;
        } catch (...) {
            // The loop goes on and nothing resets the answer: if the second of three steps raises,
            // the third still runs and the result is "-99".
            answer = "-99";
        }
    }
    return answer;
}

std::string deleteDesignUnit(const std::shared_ptr<platform::ado::Connection>& own, std::int16_t loginId,
                             const DesignUnit& unit, const std::string& code, std::string& token) {
    // Wraps the same connection the transaction is on, so the checks below read inside the unit.
    const platform::com::Variant conn(own);
    // Decided in the unit, holding the key the adding and saving of its kind hold: the last one
    // stays, and two deletions at once delete once.
    platform::ado::Transaction tx(*own);
    // Has to come before the checks. With two rows left, two deletions counting at the same time
    // would both see 2 and together remove the last one.
    platform::ado::holdAgainstWriters(*own, unit.table);
    if (otherAdministrator(conn, loginId, unit.holds)) return "-2";
    // unit.literal is joined as it is, here and in the deletes, so the caller must have quoted it
    // already.
    if (countOf(conn, std::string("select count(*) from VORPIX_PAGES_DESIGN where ") + unit.column + " = " +
                          unit.literal) > 0)
        return "-3";
    if (countOf(conn, std::string("select count(*) from ") + unit.table) == 1) return "-4";
    std::string name;
    {
        // Named as it is when it goes, a rename just before included.
        platform::ado::Recordset rs;
        rs.Open(std::string("select name from ") + unit.table + " where " + unit.column + " = " + unit.literal, conn);
        if (!rs.Eof()) name = vb::Trim(vb::TextOf(rs["name"].Value()));
    }
    // The order matters: deleteModuleOrphans looks for missing parents, so it finds nothing to
    // remove until these rows are gone.
    for (const auto& [table, column] : unit.rows)
        own->Execute(std::string("delete from ") + table + " where " + column + " = " + unit.literal);
    deleteModuleOrphans(*own);
    // Recorded before the commit, so the work item and the deleted rows stand or fall together.
    // The token is set before the commit as well, so it counts only once "" has been returned.
    token = due::record(*own, unit.folders, code);
    if (unit.audit) unit.audit(*own, name);
    tx.commit();
    return "";
}

}  // namespace vorpix::sites
