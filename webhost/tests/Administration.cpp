// Administration.cpp - the editor's rows and her session's manager object.
#include "Administration.h"

#include "cms/core/GlobalAsa.h"
#include "cms/core/Setup.h"
#include "platform/asp/Application.h"
#include "platform/asp/Request.h"
#include "platform/asp/Response.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"

namespace webhost::testing {

namespace asp = platform::asp;
using platform::com::Variant;

// Writes four linked rows: the login, the role, the membership that joins them and the role's
// rights on site 01 in "en". Both ids are fixed at 50 because editorManager names login 50
// outright.
void addEditor(platform::ado::Connection& connection) {
    connection.Execute(
        "set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, job, "
        "email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) values (50, "
        "N'eve', N'', N'Eve Editor', N'', N'', 0, '', '', '', '', '', '', '', ''); "
        "set identity_insert VORPIX_LOGINS off");
    // SQL Server lets a session have identity_insert on for one table at a time, so each statement
    // switches it off again before the next table needs it.
    connection.Execute("set identity_insert VORPIX_ROLES on; insert into VORPIX_ROLES (roleId, roleName, roleDesc, "
                       "lock) values (50, N'Editors', N'', ''); set identity_insert VORPIX_ROLES off");
    connection.Execute("insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (50, 50)");
    connection.Execute("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, "
                       "scope) values (50, '01', 'en', 1, 1, 1, 1, 1, '')");
}

// Builds a request by hand: application values from global.asa, a session under the given id, then
// the context that ties them to the page. The rows of addEditor must already be there, since the
// update below changes nothing without login 50.
std::unique_ptr<vorpix::cManager> editorManager(const std::filesystem::path& install,
                                                const std::shared_ptr<platform::ado::Connection>& connection,
                                                const std::string& sessionId, const std::string& page,
                                                std::unique_ptr<asp::ObjectContext::Scope>& scope) {
    auto application = std::make_shared<asp::MemoryApplication>();
    for (const auto& setting : vorpix::readGlobalAsa(install / "global.asa")) application->SetValue(setting.key, setting.value);
    auto session = std::make_shared<asp::MemorySession>(sessionId);
    asp::RequestData request;
    request.path = page;
    request.headers = {{"Host", "127.0.0.1"}};
    auto context = std::make_shared<asp::ObjectContext>(
        session, application, std::make_shared<asp::MemoryRequest>(request),
        std::make_shared<asp::MemoryResponse>(session), std::make_shared<asp::MemoryServer>(install / "wwwroot"));
    // The scope is handed to the caller rather than kept as a local, since the context must stay
    // current after this function returns, while the manager is in use.
    scope = std::make_unique<asp::ObjectContext::Scope>(context);
    // The application's values are set up before the session's, the order in which ASP starts
    // them.
    vorpix::Setup(context).initApplication();
    vorpix::Setup(context).initSession();
    // The start-up clears the logins' sessions; the editor logs in afterwards.
    connection->Execute("update VORPIX_LOGINS set sessionId = '" + sessionId + "' where loginId = 50");
    // The session must name the same login as the row just updated: id 50 here and sessionId in
    // the table together make up the logged-in state.
    session->SetValue("vorpix_loginId", Variant(std::int16_t(50)));
    session->SetValue("vorpix_username", Variant("eve"));
    session->SetValue("vorpix_fullname", Variant("Eve Editor"));
    auto manager = std::make_unique<vorpix::cManager>(context);
    // The manager works on the caller's connection, the same one that wrote the session id above.
    manager->connect(Variant(connection));
    return manager;
}

}  // namespace webhost::testing
