// NewsflashDefinitions.cpp - the newsflash definitions as the administration keeps and publishes them.
#include "cms/modules/Newsflash.h"

#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/rights/AdminTasks.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Both sides of the insert in publish use this one list, so each design value lands in the live
// column of the same name. A column left out here would not be carried over to the live copy.
constexpr const char* kDefinitionColumns =
    "nf_Id, id, title, site, lang, itemOrder, itemLength, numberOfItems, mode, templateId, imageAlignment, "
    "imageWidth, imageHeight, deleted, modified";

}  // namespace

// Inserts the pair when the read finds no row for it, so a second call with the same numbers
// changes nothing.
void Newsflash::addCategory(std::int16_t nfId, std::int16_t catId) {
    guarded("Error in function addCategory (Newsflash) !", [&] {
        // Whether the pair is there is read and acted on with no other writer of the lists at work.
        auto connection = platform::ado::connectionFrom(conn_);
        // Opened before the recordset, so that the read and the insert fall inside one
        // transaction. An error on the way leaves by exception and does not reach commit.
        platform::ado::HeldTransaction held(*connection, moduleListsKey(rights::AdminTask::Newsflashes));
        Recordset rs;
        rs.Open("select nf_Id, msgB_id from VORPIX_NEWSFLASH_CATEGORIES_DESIGN where nf_Id = " + std::to_string(nfId) +
                    " and msgB_id = " + std::to_string(catId),
                Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
        // The new row goes in through the recordset that made the check, which is why it is opened
        // with a dynamic cursor and a pessimistic lock.
        if (rs.Eof()) {
            rs.AddNew();
            rs.Fields("nf_Id") = Variant(nfId);
            rs.Fields("msgB_id") = Variant(catId);
            rs.Update();
        }
        rs.Close();
        held.commit();
    });
}

Variant Newsflash::getNewsflashList(std::string_view site, std::string_view lang, std::int16_t order,
                                    std::string_view mode) {
    return guarded("Error in function getNewsflashList !", [&]() -> Variant {
        // The mode is trimmed and upper-cased before it is compared, so " d " selects the design
        // copy and a blank text the live one.
        std::string m = vb::UCase(vb::Trim(mode));
        if (m.empty()) m = "L";
        // Any other mode names no table, and the database refuses the statement.
        const std::string table = m == "L" ? "VORPIX_NEWSFLASH_LIVE" : m == "D" ? "VORPIX_NEWSFLASH_DESIGN" : "";
        Recordset rs;
        rs.Open("select nf_Id, id, title, modified, deleted from " + table +
                    siteLangWhere(vb::Trim(site), vb::LCase(vb::Trim(lang))) + " order by " + (order != 0 ? "title" : "id"),
                conn_);
        // The query gives five columns and the loop fills indexes 0 to 4. The sixth stays as
        // addRow made it. Cells are addressed column first, then row.
        VariantTable list(6);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::size_t r = list.addRow();
            for (std::size_t c = 0; c < 5; ++c) list.at(c, r) = rs.Fields(c).Value();
        }
        // No match answers an empty text instead of an array, so a caller has to test for that
        // before indexing.
        if (list.rows() == 0) return Variant(std::string());
        return list.toVariant();
    });
}

std::string Newsflash::isNewsflash(std::string_view site, std::string_view lang, std::int16_t nfId, std::int16_t id,
                                   std::string_view title) {
    return guarded("Error in function isNewsflash !", [&]() -> std::string {
        // Excluding nfId keeps the definition being edited from clashing with its own number or
        // title.
        const std::string others = "select nf_Id from VORPIX_NEWSFLASH_DESIGN" +
                                   siteLangWhere(vb::Trim(site), vb::LCase(vb::Trim(lang))) +
                                   " and nf_Id <> " + std::to_string(nfId);
        auto any = [&](const std::string& sql) {
            Recordset rs;
            rs.Open(sql, conn_);
            return !rs.Eof();
        };
        // The number is tested before the title, so a definition that clashes on both answers "1"
        // and the title query does not run.
        if (any(others + " and id = " + std::to_string(id))) return "1";
        if (any(others + " and title = N'" + sqlQuote(vb::Trim(title)) + "'")) return "2";
        return "";
    });
}

void Newsflash::publish(std::string_view site, std::string_view lang) {
    guarded("Error in function Publish (Newsflash module) !", [&] {
        const std::string s = vb::Trim(site);
        const std::string l = vb::LCase(vb::Trim(lang));
        // Asked before runPublish begins, so a refusal comes before the first row is changed.
        requirePublishRight(rights::AdminTask::Newsflashes, s);
        const std::string where = siteLangWhere(s, l);
        runPublish(rights::AdminTask::Newsflashes, [&](platform::ado::Connection& c) {
            // The numbers are gathered first and the recordset goes out of scope before the
            // deletes run on the same connection. Reading through c keeps the select on the
            // connection that carries the publishing.
            std::vector<std::string> purged;
            {
                Recordset rs;
                rs.Open("select nf_Id from VORPIX_NEWSFLASH_DESIGN" + where + " and deleted = 1", Variant(c.shared_from_this()));
                for (; !rs.Eof(); rs.MoveNext()) purged.push_back(vb::TextOf(rs.Fields("nf_Id").Value()));
            }
            // The links must go before their definitions: the rows with deleted = 1 are what tells
            // which links to remove, and the next statement deletes those rows.
            for (const auto& nf : purged) {
                c.Execute("delete from VORPIX_NEWSFLASH_CATEGORIES_DESIGN where nf_Id = " + nf);
                c.Execute("delete from VORPIX_NEWSFLASH_CATEGORIES_LIVE where nf_Id = " + nf);
            }
            c.Execute("delete from VORPIX_NEWSFLASH_DESIGN" + where + " and deleted = 1");
            // Cleared before the copy, so the design and the live rows both end with modified at
            // 0.
            c.Execute("update VORPIX_NEWSFLASH_DESIGN set modified = 0" + where);
            // The live rows are replaced as a whole, not merged. With design definitions 1, 2 and
            // 3, of which 2 is marked deleted, the live copy ends with 1 and 3, whatever it held
            // before.
            c.Execute("delete from VORPIX_NEWSFLASH_LIVE" + where);
            c.Execute(std::string("insert into VORPIX_NEWSFLASH_LIVE (") + kDefinitionColumns + ") select " +
                      kDefinitionColumns + " from VORPIX_NEWSFLASH_DESIGN" + where);
        });
    });
}

}  // namespace vorpix
