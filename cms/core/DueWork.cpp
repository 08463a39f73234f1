// DueWork.cpp - the rows of VORPIX_DUE_WORK.
#include "cms/core/DueWork.h"

#include "cms/core/DayTime.h"
#include "cms/core/Quoting.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/TempFiles.h"

namespace vorpix::due {

namespace vb = platform::vb;

namespace {

// Keeps owed folder work as database rows and reads it back as typed items. Both record and finish
// write through insert, the first with an empty server name, the second once for each server that
// was missed. The kind table is used for writing and for reading, so a kind added here is
// understood in both directions.
constexpr std::pair<Kind, const char*> kKinds[] = {
    {Kind::Page, "page"}, {Kind::Tree, "tree"}, {Kind::Language, "lang"}, {Kind::Site, "site"}};

const char* kindText(Kind kind) {
    for (const auto& [k, text] : kKinds)
        if (k == kind) return text;
    return "";
}

std::string insert(platform::ado::Connection& c, const std::string& server, Kind kind, std::string_view subject,
                   double pageId) {
    // Made before the statement runs, so the caller can name the row later without asking the
    // database for its dueId.
    const std::string token = platform::win32::randomHex(12);
    c.Execute("insert into VORPIX_DUE_WORK (token, serverName, kind, subject, pageId, made) values ('" + token +
              "', N'" + sqlQuote(server) + "', '" + kindText(kind) + "', '" + sqlQuote(subject) + "', " +
              vb::doubleText(pageId) + ", " + sqlDateTime(vb::Now()) + ")");
    return token;
}

}  // namespace

std::string record(platform::ado::Connection& unit, Kind kind, std::string_view subject, double pageId) {
    return insert(unit, "", kind, subject, pageId);
}

std::vector<Item> items(platform::ado::Connection& connection, const std::vector<std::string>& tokens) {
    std::string where;
    // Each token's closing quote comes from the next token or from the line after the loop: a and
    // b give where token in ('a', 'b').
    for (const auto& t : tokens) where += (where.empty() ? " where token in ('" : "', '") + sqlQuote(t);
    if (!where.empty()) where += "')";
    platform::ado::Recordset rs;
    // shared_from_this needs a connection already owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    rs.Open("select dueId, serverName, kind, subject, pageId from VORPIX_DUE_WORK" + where + " order by dueId",
            platform::com::Variant(std::static_pointer_cast<platform::com::Dispatch>(connection.shared_from_this())));
    std::vector<Item> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string kind = vb::LCase(vb::Trim(vb::TextOf(rs["kind"].Value())));
        Item item;
        bool known = false;
        for (const auto& [k, text] : kKinds)
            if (kind == text) item.kind = k, known = true;
        // Without this the item would keep its default kind, Page, and call for the wrong work.
        // The row itself stays in the table.
        if (!known) continue;
        item.id = static_cast<std::int64_t>(vb::CDbl(rs["dueId"].Value()));
        item.server = vb::Trim(vb::TextOf(rs["serverName"].Value()));
        item.subject = vb::Trim(vb::TextOf(rs["subject"].Value()));
        const auto& page = rs["pageId"].Value();
        item.pageId = page.isNull() || page.isEmpty() ? 0 : vb::CDbl(page);
        out.push_back(std::move(item));
    }
    return out;
}

bool finish(platform::ado::Connection& connection, const Item& item, const std::vector<std::string>& missed) {
    platform::ado::Transaction tx(connection);
    // The deleted row count decides who goes on: when two processes finish one item, the one that
    // deletes nothing stops here, so missed servers are not recorded twice.
    if (connection.Execute("delete from VORPIX_DUE_WORK where dueId = " + std::to_string(item.id)) == 0) return false;
    // Runs in the deletion's transaction, so the old item is replaced by its follow-ups as a whole
    // or stays.
    for (const auto& server : missed) insert(connection, server, item.kind, item.subject, item.pageId);
    tx.commit();
    return true;
}

}  // namespace vorpix::due
