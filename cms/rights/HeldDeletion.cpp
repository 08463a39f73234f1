// HeldDeletion.cpp - an administered item deleted in one held unit with its audit entry.
#include "cms/rights/HeldDeletion.h"

#include "cms/core/cManager.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"

namespace vorpix::rights {

// Deletes an item's rows and writes the audit entry in one transaction. deleteHeld takes the keys
// first, so that what refusal reads cannot be changed by another holder of them, then the edit
// lock, and calls description while the rows still exist. rowThere gives current reads for such
// checks.
bool rowThere(const platform::com::Variant& conn, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, conn, platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
    return !rs.Eof();
}

std::string deleteHeld(cManager& manager, const platform::com::Variant& conn, const ItemDeletion& item,
                       const std::function<std::optional<std::string>()>& refusal,
                       const std::function<std::string()>& description, std::int16_t advId) {
    auto connection = platform::ado::connectionFrom(conn);
    std::optional<platform::ado::HeldTransaction> held;
    held.emplace(*connection, item.keys);
    if (auto refused = refusal()) return *refused;
    if (!manager.lockItem(item.lockWord, item.id)) return item.lockRefused;
    const std::string audited = advId > 0 ? description() : std::string();
    try {
        for (const char* table : item.tables)
            connection->Execute(std::string("delete from ") + table + " where " + item.column + " = " + item.id);
        if (advId > 0) manager.addAuditTrailInUnit(*connection, "", std::to_string(advId), "delete", audited);
        held->commit();
    } catch (const platform::com::ResponseEnd&) {
        // Passed on, or the handler below would answer it with item.failed.
        throw;
    } catch (...) {
        // The lock went back with the unit; the caller keeps it as if it had been taken alone.
        held.reset();
        // Has to follow the reset; taken inside the unit, the lock would be rolled back with it.
        manager.lockItem(item.lockWord, item.id);
        return item.failed;
    }
    // Stands after the commit and outside the try, so an error here is not reported as a failed
    // deletion.
    manager.writeOwnDueAudit();
    return item.done;
}

}  // namespace vorpix::rights
