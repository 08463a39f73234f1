// HeldDeletion.h - the deletion of one administered item (a login, a role, a visitor group or
// user, a load-balanced server) with every row that hangs on it.
//
// What the deletion decides from (whether the item is there, its edit lock) is read in the unit
// that deletes, on the caller's connection, holding the key the item's other writers hold: of two
// deletions at once the second finds the item gone and answers as it would after the first. The
// audit entry goes with the rows (addAuditTrailInUnit): both commit or neither.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/UnitOfWork.h"
#include "platform/com/Variant.h"

namespace vorpix {
class cManager;
}

namespace vorpix::rights {

// What the deletions of the items whose rows are written outside the library hold; the logins'
// deletion holds what saveLogin holds, and the settings, which it deletes as well.
inline constexpr std::string_view kRoles = "VORPIX_ROLES";
inline constexpr std::string_view kVisitorUsers = "VORPIX_USERS";
inline constexpr std::string_view kServers = "VORPIX_SERVERS";

struct ItemDeletion {
    platform::ado::HeldKeys keys;     // held alone against the item's other writers
    std::string_view lockWord;        // the edit lock's item word (lockItem)
    std::string id;                   // the item's id, as an SQL literal and as lockItem takes it
    std::vector<const char*> tables;  // deleted from in this order
    const char* column;               // the id's column in each of them
    const char* lockRefused;          // the answer when the edit lock is not granted
    const char* failed;               // the answer when the deletion fails (rolled back)
    const char* done;                 // the answer when it is done
};

// Deletes the item in one unit on `conn` holding `item.keys` (all at once, in the one order of
// keys): `refusal` (read in the unit, before the lock)
// answers why the item is not deleted, or nothing; then the edit lock is taken, `description`
// gives the audit entry's text (written only when `advId` > 0), the rows go and the unit commits. A failure of the deletion, its entry or the commit rolls the unit back, leaves the
// edit lock with the caller as it was taken, and answers `item.failed`; a failure before (holding,
// the reads) raises.
std::string deleteHeld(cManager& manager, const platform::com::Variant& conn, const ItemDeletion& item,
                       const std::function<std::optional<std::string>()>& refusal,
                       const std::function<std::string()>& description, std::int16_t advId);

// Whether `sql` finds a row, read as for an update: from the database as it is now, not from the
// request's kept reads.
bool rowThere(const platform::com::Variant& conn, const std::string& sql);

}  // namespace vorpix::rights
