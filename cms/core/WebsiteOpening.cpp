// WebsiteOpening.cpp - the website opened by an administrator, held against a move.
#include "cms/core/WebsiteOpening.h"

#include "cms/core/TreePath.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

bool openWebsite(const Variant& conn, std::int16_t loginId, std::string_view site, std::string_view lang,
                 const std::function<void()>& beforeRecording) {
    const std::string website = std::string(site) + "." + std::string(lang);
    auto connection = platform::ado::connectionFrom(conn);
    // Taken before the siteLock test and kept until the commit, so a move holding the same key
    // cannot set its lock between the test and the write below.
    platform::ado::HeldTransaction held(*connection, tree::websiteTreeKey(site, lang));
    {
        Recordset rs;
        // A siteLock counts only while its login row names a session; the row of loginId itself is
        // not excepted.
        rs.Open("select siteLock from VORPIX_LOGINS where sessionId <> ''", conn);
        for (; !rs.Eof(); rs.MoveNext())
            if (platform::com::iequals(vb::Trim(vb::TextOf(rs.Fields("siteLock").Value())), website)) return false;
    }
    // Runs after the refusal test and before the write, so a locked website never reaches it and
    // an exception from it leaves currentSite unchanged. Calling an empty std::function would
    // throw, hence the condition.
    if (beforeRecording) beforeRecording();
    {
        Recordset rs;
        rs.Open("select currentSite from VORPIX_LOGINS where loginId = " + std::to_string(loginId), conn,
                platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
        if (rs.Eof()) throw platform::com::ComError(platform::com::err::Application, "No administrator is logged in.");
        rs.Fields("currentSite") = Variant(website);
        rs.Update();
    }
    // The refusal and the missing-row error both leave before this commit.
    held.commit();
    return true;
}

}  // namespace vorpix
