// SchemaKeys.cpp - key and system code columns of a database made before, turned from case-blind
// text into text.
#include "cms/core/Schema.h"

#include <set>
#include <utility>

#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

std::vector<std::string> Schema::turnKeysPlain(platform::ado::Connection& connection) {
    std::vector<std::string> leftCaseBlind;
    if (connection.engine() != platform::ado::Engine::PostgreSQL) return leftCaseBlind;
    const platform::com::Variant active(
        std::static_pointer_cast<platform::com::Dispatch>(connection.shared_from_this()));
    auto read = [&](const std::string& sql) {
        auto rs = std::make_shared<platform::ado::Recordset>();
        rs->Open(sql, active);
        return rs;
    };
    // The columns still case-blind, as "table.column" (PostgreSQL folds the unquoted names).
    std::set<std::string, platform::com::NoCaseLess> caseBlind;
    for (auto rs = read("select table_name, column_name from information_schema.columns where table_schema = "
                        "current_schema() and udt_name = 'citext'");
         !rs->Eof(); rs->MoveNext())
        caseBlind.insert(platform::vb::TextOf(rs->Fields(0).Value()) + "." + platform::vb::TextOf(rs->Fields(1).Value()));
    std::vector<std::pair<std::string, std::string>> plain;  // table, column
    for (const auto& t : tables())
        for (const auto& c : t.columns) {
            const bool key = c.kind == ColumnKind::Key;
            if ((!key && c.kind != ColumnKind::SystemCode) || !caseBlind.count(t.name + "." + c.name)) continue;
            // In the one case the system writes, every stored value stays the one it was: no two
            // differ only by case, and what comes in in that case still finds its row.
            auto otherCase = read("select " + c.name + " from " + t.name + " where " + c.name + "::text <> " +
                                  (key ? "lower(" : "upper(") + c.name + "::text) limit 1");
            if (!otherCase->Eof()) {
                leftCaseBlind.push_back(t.name + "." + c.name + " ('" +
                                        platform::vb::TextOf(otherCase->Fields(0).Value()) + "')");
                continue;
            }
            plain.emplace_back(t.name, c.name);
        }
    if (plain.empty()) return leftCaseBlind;
    platform::ado::Transaction tx(connection);
    for (const auto& [table, column] : plain)
        connection.Execute("ALTER TABLE " + table + " ALTER COLUMN " + column + " TYPE text");
    tx.commit();
    return leftCaseBlind;
}

}  // namespace vorpix
