// PlainVisitorPasswords.cpp - the one-pass hashing of plain visitor password rows.
#include "cms/rights/PlainVisitorPasswords.h"

#include <string>
#include <utility>
#include <vector>

#include "cms/core/Quoting.h"
#include "cms/rights/PasswordHash.h"
#include "cms/rights/VisitorPassword.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"

namespace vorpix::rights {

namespace vb = platform::vb;
using platform::ado::Recordset;

// Reads all rows first and keeps the id and text of those that are neither empty nor a hash, then
// updates them one by one. The recordset is gone before the first update runs on the same
// connection. Each update also asks for the old text, so a row changed in between is left alone
// and not counted.
int hashPlainVisitorPasswords(const platform::com::Variant& conn) {
    auto connection = platform::ado::connectionFrom(conn);
    std::vector<std::pair<double, std::string>> plain;
    {
        Recordset rs;
        rs.Open("select userId, password from VORPIX_USERS", connection);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string stored = vb::TextOf(rs["password"].Value());
            // A row already replaced is skipped here, so a second run after a failure takes up
            // only what is left.
            if (!stored.empty() && !isPasswordHash(stored)) plain.emplace_back(vb::CDbl(rs["userId"].Value()), stored);
        }
    }
    int replaced = 0;
    for (const auto& [userId, stored] : plain)
        replaced += static_cast<int>(connection->Execute(
            "update VORPIX_USERS set password = N'" + sqlQuote(visitorPasswordHash(stored)) + "' where userId = " +
            vb::doubleText(userId) + " and password = N'" + sqlQuote(stored) + "'"));
    return replaced;
}

}  // namespace vorpix::rights
