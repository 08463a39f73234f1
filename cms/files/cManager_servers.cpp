// cManager_servers.cpp - the list of load-balanced servers: listing them, proving that a server's
// share takes a new file, and removing a server from the list.
//
// The rows are added and edited outside the library. A server's share is its mounted folder
// (FilesInternal.h); a name that is no plain name reaches no folder, so testServer answers false.
// A server is deleted in one unit holding the servers (HeldDeletion.h).
#include "cms/core/cManager.h"

#include <filesystem>

#include "cms/core/VariantTable.h"
#include "cms/files/FilesInternal.h"
#include "cms/rights/HeldDeletion.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/Application.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
namespace fs = std::filesystem;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// The name is fixed, so testServer overwrites and then deletes whatever file of this name lies in
// the root of a share; nothing worth keeping may be stored under it.
constexpr const char* kTestFile = "97568213567.txt";

// Answers an empty text both for an id without a row and for a row whose name is blank, because
// the name is trimmed. testServer treats the two alike.
std::string serverNameOf(const Variant& conn, std::int16_t serverId) {
    Recordset rs;
    rs.Open("select serverName from VORPIX_SERVERS where serverId = " + std::to_string(serverId), conn);
    std::string name = rs.Eof() ? std::string() : vb::Trim(vb::TextOf(rs.Fields("serverName").Value()));
    rs.Close();
    return name;
}

}  // namespace

// Without rows the answer is an empty string and not an empty table, so a caller has to tell the
// two apart before it indexes. In the table the column comes first and the row second.
Variant cManager::getServerList() {
    return guarded("Error in function getServerList !", [&]() -> Variant {
        Recordset rs;
        rs.Open("select * from VORPIX_SERVERS order by serverName", conn_);
        VariantTable table(5);
        for (; !rs.Eof(); rs.MoveNext()) {
            // Checked before the row is added: 32767 rows still pass, and one more raises the
            // overflow error instead of returning a shortened list.
            if (table.rows() >= 32767) platform::com::raise(platform::com::err::Overflow);  // a 16-bit row counter
            std::size_t row = table.addRow();
            table.at(0, row) = rs.Fields("serverId").Value();
            table.at(1, row) = rs.Fields("serverName").Value();
            table.at(2, row) = rs.Fields("serverDescription").Value();
            table.at(3, row) = rs.Fields("serverIP").Value();
        }
        rs.Close();
        if (table.rows() == 0) return Variant("");
        return table.toVariant();
    });
}

// True means that creating, writing, finding and deleting the test file all worked; a missing
// setting, an unknown server and a failed file operation all give the same false.
bool cManager::testServer(std::int16_t serverId) {
    try {
        const std::string share = vb::Trim(vb::TextOf(application_->Value("vorpix_loadBalancing_shareName")));
        if (share.empty() || serverId <= 0) return false;
        const std::string name = serverNameOf(conn_, serverId);
        if (name.empty()) return false;
        const std::string root = files::shareRoot(*application_, name, share);
        if (root.empty()) return false;
        platform::fso::FileSystemObject fso{fs::path(root)};
        const std::string path = root + kTestFile;
        // Overwriting is allowed because a run that failed before the delete may have left its
        // file behind, and that leftover must not spoil the next test.
        auto stream = fso.CreateTextFile(path, true, false);
        stream.Write("test");
        stream.Close();
        if (!fso.FileExists(path)) return false;
        fso.DeleteFile(path, true);
        return true;
    } catch (const platform::com::ResponseEnd&) {
        // The end of the response is control flow and no failed test. Without this branch the
        // catch-all below would swallow it and the page would run on.
        throw;
    } catch (...) {
        return false;
    }
}

std::string cManager::deleteServer(std::int16_t serverId, std::int16_t advId) {
    return guarded("Error in function deleteServer !", [&]() -> std::string {
        if (loginId_ <= 0) return "-10";
        // Shared by both lambdas below: the check fills it and the message text reads it, so the
        // message is only complete once the check has run.
        std::string name;
        return rights::deleteHeld(
            *this, conn_,
            {{std::string(rights::kServers)}, "server", std::to_string(serverId), {"VORPIX_SERVERS"}, "serverId", "-3", "-99", ""},
            [&]() -> std::optional<std::string> {
                Recordset rs;
                rs.Open("select serverName from VORPIX_SERVERS where serverId = " + std::to_string(serverId), conn_,
                        platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
                if (!rs.Eof()) name = vb::Trim(vb::TextOf(rs.Fields("serverName").Value()));
                // A missing row and a row with a blank name both give "-1"; no value means that
                // the check has no objection.
                if (name.empty()) return "-1";
                return std::nullopt;
            },
            [&] { return "Load balancing server \"" + name + "\" has been removed"; }, advId);
    });
}

}  // namespace vorpix
