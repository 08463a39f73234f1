// ReservedGroups.cpp - bringing the stored names of visitor groups 0 and 1 up to the ones the
// library reads.
#include "cms/core/ReservedGroups.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

// Works in two steps: the rows are read and compared first, and the updates are collected as text,
// then run together.
void nameReservedGroups(platform::ado::Connection& connection) {
    const std::pair<int, std::string_view> reserved[] = {{0, kInheritedGroupName}, {1, kEverybodyGroupName}};
    std::vector<std::string> renames;
    {
        // The recordset lives in its own block, so it is gone before the first update runs on the
        // same connection.
        platform::ado::Recordset rs;
        rs.Open("select groupId, name from VORPIX_USERGROUPS where groupId = 0 or groupId = 1",
                platform::com::Variant(std::static_pointer_cast<platform::com::Dispatch>(connection.shared_from_this())));
        for (; !rs.Eof(); rs.MoveNext()) {
            const int id = platform::vb::CLng(rs["groupId"].Value());
            const auto& stored = rs["name"].Value();
            // NULL is tested before TextOf and counts as a wrong name. A row 0 holding "Inherit"
            // is renamed, one holding "INHERITED" is left alone.
            for (const auto& [reservedId, name] : reserved)
                if (id == reservedId && (stored.isNull() || !platform::com::iequals(platform::vb::TextOf(stored), name)))
                    renames.push_back("update VORPIX_USERGROUPS set name = '" + std::string(name) +
                                      "' where groupId = " + std::to_string(id));
        }
    }
    // Leaving here keeps an up-to-date database free of an empty transaction.
    if (renames.empty()) return;
    platform::ado::Transaction tx(connection);
    for (const auto& s : renames) connection.Execute(s);
    tx.commit();
}

}  // namespace vorpix
