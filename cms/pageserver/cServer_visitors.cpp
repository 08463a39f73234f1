// cServer_visitors.cpp - extranet visitors: who they are, their groups, and their access to pages
// and to image and document folders.
#include <vector>

#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "cms/rights/PasswordHash.h"
#include "cms/rights/VisitorPassword.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::idText;
using pageserver::read;
using pageserver::textOf;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Works out who an extranet visitor is and what that visitor may see. A Visitor is built from the
// session or from a given name and password, and its verified flag decides whether matchingRow
// goes by name alone or checks the stored password. Page and folder access rest on groups: 0
// inherits from the level above, 1 is everybody, and a higher group needs membership within the
// user's validity dates. Page checks take any Visitor, while folder checks look only at the one in
// the session.
std::string lowTrimmed(std::string_view text) { return vb::LCase(vb::Trim(text)); }

// Compared in constant time: a login token is a secret.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // The differences are gathered over the full length; leaving at the first one would let the
    // time tell how many leading characters were right.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// One row of a user query. A join with groups can return the same user several times, once for
// each matching group.
struct UserRow {
    double userId = 0;
    std::string password;
    std::string validFrom;
    std::string validTo;
};

// The rows of a query over VORPIX_USERS a (userId, password, validFrom, validTo), read whole
// before any password is checked, since a check may rewrite a row.
std::vector<UserRow> userRows(const Variant& conn, const std::string& sql) {
    std::vector<UserRow> rows;
    for (auto rs = pageserver::read(conn, sql); !rs.Eof(); rs.MoveNext())
        rows.push_back({vb::CDbl(rs["userId"].Value()), textOf(rs, "password"), vb::Trim(textOf(rs, "validFrom")),
                        vb::Trim(textOf(rs, "validTo"))});
    return rows;
}

}  // namespace

bool cServer::isSessionVisitor(std::string_view username, std::string_view password) {
    std::string user = sesText("vrx_username");
    std::string token = sesText("vrx_password");
    // Both session values must be filled, or an empty name and password would match a session in
    // which nobody is logged in. The name is compared exactly, so callers bring it to lower case
    // first.
    return !user.empty() && !token.empty() && username == user && sameSecret(password, token);
}


cServer::Visitor cServer::visitorFrom(std::string_view username, std::string_view password) {
    return Visitor{std::string(username), std::string(password), isSessionVisitor(username, password)};
}

// A session holding both a name and a token counts as verified, so later checks go by the name and
// skip the stored password. With either one missing the visitor is unverified.
cServer::Visitor cServer::sessionVisitor() {
    Visitor v{sesText("vrx_username"), sesText("vrx_password"), false};
    v.verified = !v.username.empty() && !v.password.empty();
    return v;
}

// The first row that belongs to the visitor: by name for a verified visitor, else the first whose
// stored password holds the given one (each user's password checked once).
static const UserRow* matchingRow(const Variant& conn, const std::vector<UserRow>& rows, bool verified,
                                  const std::string& password) {
    // The callers sort by userId, so this is the row with the lowest id. The pointer returned
    // points into the caller's vector and is valid only as long as that vector is.
    if (verified) return rows.empty() ? nullptr : &rows.front();
    // An empty password matches nobody, even if a row holds an empty one. hasAccess relies on this
    // kind of refusal for names that are not logged in.
    if (password.empty()) return nullptr;
    // A name without a row costs what a wrong password does, so the time tells no names.
    if (rows.empty()) rights::spendPasswordCheck(password);
    // A user in three of a page's groups comes back as three rows; after the first refusal the
    // other two are skipped, so the slow check isn't repeated.
    std::vector<double> refused;
    for (const auto& row : rows) {
        bool seen = false;
        for (double id : refused) seen = seen || id == row.userId;
        if (seen) continue;
        if (rights::checkVisitorPassword(conn, row.userId, row.password, password)) return &row;
        refused.push_back(row.userId);
    }
    return nullptr;
}

// Gives 0 when there is no name, no row or no matching password, and callers read 0 as no such
// user. The validity dates are not looked at here; membershipCheck and folderAccess do that.
double cServer::visitorUserId(const Visitor& visitor) {
    if (visitor.username.empty()) return 0;
    auto rows = userRows(conn_, "select userId, password, validFrom, validTo from VORPIX_USERS where username = N'" +
                                    sqlQuote(visitor.username) + "' order by userId");
    const UserRow* row = matchingRow(conn_, rows, visitor.verified, visitor.password);
    return row ? row->userId : 0;
}

// decidingPageId is the page whose own groups apply, which may be an ancestor of the page asked
// for. Passing the requested page instead would find no members where it only inherits. Sharing
// one group with that page is enough.
bool cServer::membershipCheck(const Visitor& visitor, double decidingPageId, const std::string& today) {
    if (visitor.username.empty()) return false;
    auto rows = userRows(conn_,
                         "select a.userId, a.password, a.validFrom, a.validTo from VORPIX_USERS a "
                         "inner join VORPIX_GROUPS_USERS b on a.userId = b.userId "
                         "inner join VORPIX_PAGES_GROUPS_LIVE c on b.groupId = c.groupId where a.username = N'" +
                             sqlQuote(visitor.username) + "' and c.pageId = " + idText(decidingPageId) +
                             " order by a.userId");
    const UserRow* row = matchingRow(conn_, rows, visitor.verified, visitor.password);
    // The window belongs to the user, so the first row decides.
    return row && pageserver::withinWindow(today, row->validFrom, row->validTo);
}

// Checks the page and, while it is a folder of type F, goes down to its first child by orderId and
// checks that too. For folder 4 whose first child is page 9, both must allow the visitor. A folder
// with no live child ends in a refusal.
bool cServer::hasAccessFor(std::string_view pageIdent, const Visitor& visitor) {
    identity::PageRef ref = identity::resolve(conn_, pageIdent);
    if (!ref.namesPage()) return false;
    const std::string today = vorpix::today();
    const bool extranet = appBool("vorpix_extranet");
    const std::string columns = "select pageId, nodeId, Type from VORPIX_PAGES_LIVE where ";
    auto rs = read(conn_, columns + "pageId = " + idText(ref.pageId));
    for (;;) {
        if (rs.Eof()) return false;
        double pageId = vb::CDbl(rs["pageId"].Value());
        std::string nodeId = textOf(rs, "nodeId");
        std::string type = vb::UCase(trimmedOf(rs, "Type"));
        rs.Close();
        if (extranet) {
            // The walk finds the page whose groups apply. Group 1 needs no visitor at all;
            // anything above it needs a name and a password or token, and then membership of the
            // deciding page's groups.
            GroupDecision d = pageGroupWalk(pageId, nodeId);
            if (d.noGroups) return false;
            if (d.group > 1) {
                if (visitor.username.empty() || visitor.password.empty()) return false;
                if (!membershipCheck(visitor, d.pageId, today)) return false;
            }
        }
        if (type != "F") return true;
        rs = read(conn_, columns + "Parent = '" + sqlQuote(nodeId) + "' order by orderId limit 1");
    }
}

bool cServer::hasAccess(std::string_view pageIdent, std::string_view username) {
    return guarded("Error in function hasAccess !", [&]() -> bool {
        std::string name = lowTrimmed(username);
        // A name counts by itself only when it is the visitor logged in to this session; any
        // other name is asked for as a visitor who has given no password.
        Visitor visitor = name.empty() || name == sesText("vrx_username") ? sessionVisitor() : Visitor{name, "", false};
        return hasAccessFor(pageIdent, visitor);
    });
}

// Unlike getUserId, this doesn't fall back on the session: with both arguments empty the answer is
// false, even for someone logged in.
bool cServer::isUser(std::string_view username, std::string_view password) {
    return guarded("Error in function isUser !", [&]() -> bool {
        return visitorUserId(visitorFrom(lowTrimmed(username), lowTrimmed(password))) != 0;
    });
}

// Two empty arguments ask for the session's user; a name without a password gives 0.
double cServer::getUserId(std::string_view username, std::string_view password) {
    return guarded("Error in function getUserId !", [&]() -> double {
        std::string user = lowTrimmed(username);
        std::string pass = lowTrimmed(password);
        return visitorUserId(user.empty() && pass.empty() ? sessionVisitor() : visitorFrom(user, pass));
    });
}

// An empty name means the session's. The stored value is returned trimmed, and an unknown name
// gives the same empty text as a blank password.
std::string cServer::getUserPassword(std::string_view username) {
    return guarded("Error in function getUserPassword !", [&]() -> std::string {
        std::string user = lowTrimmed(username);
        if (user.empty()) user = sesText("vrx_username");
        auto rs = read(conn_, "select password from VORPIX_USERS where username = N'" + sqlQuote(user) + "'");
        return rs.Eof() ? std::string() : trimmedOf(rs, "password");
    });
}

std::string cServer::getGroups(std::string_view pageIdent) {
    return guarded("Error in function getGroups !", [&]() -> std::string {
        identity::PageRef ref = identity::resolve(conn_, pageIdent);
        if (!appBool("vorpix_extranet")) return "EVERYBODY";
        double pageId = ref.pageId;
        std::string nodeId = ref.nodeId;
        for (;;) {
            // Declared inside the loop so that names gathered before a 0 row are dropped when the
            // search moves up to the parent.
            std::string answer;
            bool inherits = false;
            auto rs = read(conn_,
                           "select a.groupId, b.name from VORPIX_PAGES_GROUPS_LIVE a inner join VORPIX_USERGROUPS b on "
                           "a.groupId = b.groupId where a.pageId = " +
                               idText(pageId) + " order by b.name");
            for (; !rs.Eof(); rs.MoveNext()) {
                int group = vb::CInt(rs["groupId"].Value());
                // Rows are sorted by name, so a 0 or 1 can follow ordinary groups and must still
                // win. With Editors (5) read first and then group 1, the answer becomes EVERYBODY,
                // not a list of both.
                if (group == 0) {
                    inherits = true;
                    break;
                }
                if (group == 1) {
                    answer = "EVERYBODY";
                    break;
                }
                const Variant& name = rs["name"].Value();
                if (name.isNull()) continue;
                if (!answer.empty()) answer += ",";
                answer += vb::TextOf(name);
            }
            if (!inherits) return answer;
            // Inheriting at the top leaves no parent to ask, so the page is open. A page without
            // group rows is different: it returns an empty list above.
            if (tree::length(nodeId) < 6) return "EVERYBODY";
            nodeId = tree::parentPath(nodeId);
            pageId = getPageId(nodeId);
        }
    });
}

// Answers 0 for an open folder, 1 for a member within the dates, -1 when no group row exists, -2
// for a visitor who isn't let in and -99 for a path too short to hold a site. isImage is only ever
// set to true, so the caller must pass it in as false.
std::int16_t cServer::folderAccess(std::string_view folderArg, bool& isImage) {
    std::string folder = vb::Trim(folderArg);
    if (!sesText("vorpix_username").empty()) return 0;  // an administrator is logged in
    const std::string imageDir = appText("vorpix_image_dir");
    const std::string docDir = appText("vorpix_doc_dir");
    std::string kind, configured;
    auto beginsWith = [&](const std::string& dir) {
        // An empty setting must not match, since every folder begins with an empty text.
        return !dir.empty() && vb::StrComp(vb::Left(folder, vb::Len(dir)), dir, vb::CompareMode::Text) == 0;
    };
    if (beginsWith(imageDir)) {
        kind = "img";
        configured = imageDir;
        isImage = true;
    } else if (beginsWith(docDir)) {
        kind = "doc";
        configured = docDir;
    } else {
        return 0;
    }
    if (!appBool(isImage ? "vorpix_img_security" : "vorpix_doc_security")) return 0;
    // With /images as the directory, /images/01/003005 becomes 01003005: site 01 and folder id
    // 003005.
    std::string rest = vb::Replace(vb::Replace(folder, configured, "", 1, -1, vb::CompareMode::Text), "/", "");
    if (vb::Len(rest) < 2) return -99;
    std::string site = vb::Left(rest, 2);
    std::string folderId = vb::Mid(rest, 3);
    if (!appBool("vorpix_extranet")) return 0;

    const std::string where = "fld_type = '" + kind + "' and fld_site = '" + sqlQuote(site) + "' and fld_id = '";
    int group = 0;
    for (;;) {
        auto rs = read(conn_, "select groupId from VORPIX_FOLDERS_GROUPS where " + where + sqlQuote(folderId) +
                                  "' order by groupId limit 1");
        if (rs.Eof()) return -1;
        group = vb::CInt(rs["groupId"].Value());
        if (vb::Len(folderId) >= 3 && group == 0) {
            // Each level of the id is three characters. If 003005 inherits, 003 is asked next and
            // then the empty id; a 0 found there ends the loop and leaves the folder open.
            folderId = vb::Left(folderId, vb::Len(folderId) - 3);
            continue;
        }
        break;
    }
    if (group <= 1) return 0;
    Visitor visitor = sessionVisitor();
    // From here folderId is the folder that decided, and the membership query must use it instead
    // of the one asked for.
    if (!visitor.verified) return -2;
    auto rows = userRows(conn_,
                         "select a.userId, a.password, a.validFrom, a.validTo from VORPIX_USERS a "
                         "inner join VORPIX_GROUPS_USERS b on a.userId = b.userId "
                         "inner join VORPIX_FOLDERS_GROUPS c on b.groupId = c.groupId where a.username = N'" +
                             sqlQuote(visitor.username) + "' and c.fld_type = '" + kind + "' and c.fld_site = '" +
                             sqlQuote(site) + "' and c.fld_id = '" + sqlQuote(folderId) + "' order by a.userId");
    if (rows.empty()) return -2;
    // The rows are all read by the verified name, so the first one's dates decide, as in
    // membershipCheck.
    return pageserver::withinWindow(vorpix::today(), rows.front().validFrom, rows.front().validTo) ? 1 : -2;
}

std::int16_t cServer::checkFolderAccess(std::string_view folder) {
    bool isImage = false;
    std::int16_t code = -99;
    try {
        // folderAccess sets isImage before it reads the database, so a failed query on an image
        // folder still arrives below as an image.
        code = folderAccess(folder, isImage);
    } catch (const platform::com::ResponseEnd&) {
        // ResponseEnd ends the response on purpose and is no failure, so it must pass the
        // catch-all below.
        throw;
    } catch (...) {
        code = -99;
    }
    // Refusals and failures on images all become 100, while documents keep their separate codes.
    if (isImage && (code == -1 || code == -2 || code == -99)) return 100;
    return code;
}

}  // namespace vorpix
