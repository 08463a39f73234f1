// TestInstallation.cpp - the shared test installation in memory.
#include "cms/testsupport/TestInstallation.h"

#include <fstream>
#include <sstream>

#include "cms/core/GlobalAsa.h"
#include "cms/core/Setup.h"
#include "cms/core/cManager.h"
#include "platform/ado/Recordset.h"

namespace vorpix::testsupport {

using platform::com::Variant;
namespace asp = platform::asp;

std::string testInstallationFolder() { return std::string(VORPIX_TESTDATA_DIR) + "/"; }

// Needs a database whose tables exist already; the whole file goes to the engine as one text.
void loadSeedRows(platform::ado::Connection& connection) {
    std::ifstream in(testInstallationFolder() + "seed.sql", std::ios::binary);
    if (!in) throw std::runtime_error("testdata/seed.sql is missing");
    std::ostringstream text;
    text << in.rdbuf();
    connection.Execute(text.str());
}

void InstallationTest::SetUp() {
    DatabaseTest::SetUp();
    // The skip in the base SetUp does not end this function. Without this check the next line
    // would use a connection that was never made.
    if (IsSkipped()) return;
    loadSeedRows(DatabaseTest::conn());

    application_ = std::make_shared<asp::MemoryApplication>();
    for (const auto& setting : readGlobalAsa(testInstallationFolder() + "global.asa"))
        application_->SetValue(setting.key, setting.value);
    // These two are set after the values of global.asa, so they replace whatever the file says
    // about the data source and the folder.
    application_->SetValue("vorpix_odbc", Variant(db().connectionText()));
    application_->SetValue("vorpix_install_path", Variant(testInstallationFolder()));
    session_ = std::make_shared<asp::MemorySession>("SESSION-A");
    server_ = std::make_shared<asp::MemoryServer>(testInstallationFolder() + "wwwroot");
    // Setup works on `context_`, so a request must be bound before the two start-up calls; this
    // one has an empty query. The session, application and server have to exist by now, as the
    // context is built from them.
    setRequest("");

    if (runInitApplication_) vorpix::Setup(context_).initApplication();
    if (runInitSession_) vorpix::Setup(context_).initSession();
}

// Only the request, response and context are new. Session, application and server are kept, so
// values stored by one request are there for the next, while a reference taken earlier from
// response() belongs to the old request and must not be used further.
void InstallationTest::setRequest(const std::string& query, const std::string& host) {
    asp::RequestData data;
    data.path = "/vorpix/admin.asp";
    data.query = query;
    data.headers = {{"Host", host}, {"User-Agent", userAgent_}};
    response_ = std::make_shared<asp::MemoryResponse>(session_);
    context_ = std::make_shared<asp::ObjectContext>(session_, application_, std::make_shared<asp::MemoryRequest>(data),
                                                    response_, server_);
    // The old scope ends before the new one is made. A plain assignment would build the new scope
    // first and destroy the old one after it, so the two would overlap in the wrong order.
    scope_.reset();
    scope_ = std::make_unique<asp::ObjectContext::Scope>(context_);
}

void InstallationTest::TearDown() {
    // The scope goes before the context it was made for, and both go before the database is
    // removed.
    scope_.reset();
    context_.reset();
    DatabaseTest::TearDown();
}

// The context is returned without a Scope, so the thread stays bound to the test's own request.
// Values set through the shared Application are seen by both visitors; the session is handed out
// through `session` when the caller asks for it.
std::shared_ptr<asp::ObjectContext> InstallationTest::otherVisitor(const std::string& sessionId,
                                                                   std::shared_ptr<asp::MemorySession>* session) {
    auto other = std::make_shared<asp::MemorySession>(sessionId);
    if (session) *session = other;
    asp::RequestData data;
    data.headers = {{"Host", "www.example.com"}, {"User-Agent", userAgent_}};
    return std::make_shared<asp::ObjectContext>(other, application_, std::make_shared<asp::MemoryRequest>(data),
                                                std::make_shared<asp::MemoryResponse>(other), server_);
}

void InstallationTest::logIn(std::int16_t loginId, asp::Session& session) {
    platform::ado::Recordset rs;
    rs.Open("select username, password, Name from VORPIX_LOGINS where loginId = " + std::to_string(loginId),
            Variant(connection()));
    // A failed assertion returns from logIn only; the calling test runs on, without the session
    // values.
    ASSERT_FALSE(rs.Eof()) << "no login " << loginId;
    session.SetValue("vorpix_loginId", Variant(loginId));
    session.SetValue("vorpix_username", rs.Fields("username").Value());
    session.SetValue("vorpix_password", rs.Fields("password").Value());
    session.SetValue("vorpix_fullname", rs.Fields("Name").Value());
    session.SetValue("vorpix_ssl", application_->Value("vorpix_ssl"));
    rs.Close();
    // The row holds one session id, so logging the same login in for a second session replaces the
    // first session's id there.
    exec("update VORPIX_LOGINS set sessionId = '" + session.SessionID() + "' where loginId = " + std::to_string(loginId));
}

ChildWork InstallationTest::managerChange(std::function<bool(cManager&)> change) {
    // The outer pointer is shared by both functions, so that `work` finds the connection `prepare`
    // stored. Both run in the child, whose memory is its own: the parent's holder stays empty, and
    // each run opens a new connection. The functions keep `this`, so the fixture must outlive
    // them.
    auto own = std::make_shared<std::shared_ptr<platform::ado::Connection>>();
    return {[this, own] { *own = db().connect(); },
            [this, own, change] {
                // The manager is made in the watched part, so statements it sends are counted as
                // steps, while opening the connection is not.
                cManager m(context());
                m.connect(Variant(*own));
                return change(m);
            }};
}

// The three rows belong together through page number 20: the design row and the live row describe
// the same page at the same place in the tree, and `search_pageId` ties the search settings to it.
void InstallationTest::addSearchPage() {
    exec("insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, template, "
         "editStatus) values (20, '01', 'en', '01.en.05', '01.en', 5, 'A', N'Search', -1, 'P')");
    exec("insert into VORPIX_PAGES_LIVE (pageId, site, lang, nodeId, Parent, orderId, Type, Title, template, online) "
         "values (20, '01', 'en', '01.en.05', '01.en', 5, 'A', N'Search', -1, 1)");
    exec("insert into VORPIX_SEARCH (search_pageId, search_maxResults, search_resultsPerPage, search_security, "
         "search_match, search_wordLength, search_derivation, search_sortOrder, search_properties, "
         "search_includePages, search_pageScopes, search_includeDocuments, search_documentScopes, "
         "search_includeDocumentTypes, search_documentTypes, search_catalogName, search_catalogLocation, "
         "search_serverName, search_webshare) values (20, 100, 10, 0, 0, 0, 0, 0, N'- template defined -', 3, "
         "'', 3, '', 1, '', N'web', 0, N'', N'')");
}

Variant InstallationTest::connVar() { return Variant(connection()); }

void InstallationTest::exec(const std::string& sql) { DatabaseTest::conn().Execute(sql); }

Variant InstallationTest::scalar(const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, Variant(connection()));
    // Empty means that there was no row; a row whose first column is null answers that field's own
    // value instead.
    if (rs.Eof()) return Variant();
    return rs.Fields(std::size_t{0}).Value();
}

}  // namespace vorpix::testsupport
