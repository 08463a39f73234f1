// WebApplication.h - what every request of one running installation shares.
//
// Made once at start-up (Startup.h) and then read by all request threads. The Application store
// is the only part whose values change afterwards, and only between its Lock and UnLock; the
// session store locks itself; everything else is fixed once the host listens.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cms/core/InstallationUse.h"
#include "webhost/ConnectionPool.h"
#include "webhost/HandlerTable.h"
#include "webhost/HostOptions.h"
#include "webhost/LoginGuard.h"
#include "webhost/RequestLog.h"
#include "webhost/SessionStore.h"

namespace platform::asp {
class Application;
}

namespace webhost {

struct WebApplication {
    WebApplication(HostOptions o, RequestLog& l)
        : options(std::move(o)), log(l), sessions(options.sessionTimeout, [] { return std::chrono::steady_clock::now(); },
                                                  options.maxSessions, options.maxLoginSessions),
          // A quarter of the threads may check passwords at once and another quarter wait for
          // their turn; the other half always serve pages.
          logins(options.threads / 4, options.threads / 4) {}

    HostOptions options;
    RequestLog& log;
    SessionStore sessions;
    LoginGuard logins;
    HandlerTable handlers;
    // Makes the server library's classes known by ProgID, once, before the start-up creates its
    // Setup: vorpix-web loads the installed component (ServerComponent.h); a caller that links
    // the library in registers its classes directly.
    std::function<void()> registerLibrary;
    std::shared_ptr<platform::asp::Application> application;
    // Made once the Application store holds the data source.
    std::unique_ptr<ConnectionPool> connections;
    // The public web root: canonical for confinement, and as the library writes it
    // (Application "vorpix_root_path") for the physical paths handed to the library.
    std::filesystem::path webRoot;
    std::string webRootText;
    // The address of the default page's style sheet, which the host's own pages use; "" when
    // the site has none.
    std::string styleSheet;
    // The site's frame for the host's own pages (ErrorPages.h), read at start; "" when it has none.
    std::string frame;
    // The host's hold on the installation folder, from before its settings are read to its end:
    // no program writes the site's database or settings under it meanwhile.
    vorpix::InstallationUse inUse;
};

}  // namespace webhost
