// Setup.h - the start of the web application and of each visitor's session (vorpix_3_1.Setup).
//
// The start-up file sets the installation's values (GlobalAsa.h) and then calls initApplication
// once; initSession runs for every new visitor session. Creation takes Session, Application and
// Request from the object context bound to the thread (the application start has no session) and
// opens the object's own connection from vorpix_odbc, vorpix_odbc_user and vorpix_odbc_password;
// it fails with the database's error when that connection cannot be opened, and raises 429 when
// there is no context. The connection is closed with the object.
//
// initApplication derives the folder and address settings, sets the defaults, computes the
// content languages' common character set, loads the site-wide VORPIX_SETUP rows over them,
// applies the editor size floors and makes this process a host of the installation, releasing
// only what dead hosts left (WebHosts.h): the administrators logged in through the other hosts
// of a load-balanced installation stay logged in. initSession sets the visitor's values. Any
// failure raises 40000 with "Error in function initApplication (setup) !" or "Error in function
// initSession (setup) !", CR LF and the inner description; values stored before the failure stay.
//
// A running host calls keepApplication from time to time: it says the host is alive, releases
// what dead hosts left and carries out the work due on the servers' folders (DueWork.h); and
// endApplication when it stops, which releases the logins of its own sessions. Both first write
// the page views this process still keeps (HitBacklog.h). Both raise 40000 with "Error in
// function keepApplication (setup) !" or "Error in function endApplication (setup) !".
#pragma once

#include <memory>

#include "platform/ado/Connection.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class Setup : public platform::com::Dispatch {
public:
    Setup();
    explicit Setup(std::shared_ptr<platform::asp::ObjectContext> context);
    ~Setup() override;

    std::string typeName() const override { return "Setup"; }

    void initApplication();
    void initSession();
    void keepApplication();
    void endApplication();

    // The members by name, as the start-up file calls them on the object it creates.
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    void loadSetupRows();

    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;
    std::shared_ptr<platform::asp::Request> request_;
    std::shared_ptr<platform::ado::Connection> own_;
};

}  // namespace vorpix
