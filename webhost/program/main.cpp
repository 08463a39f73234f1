// main.cpp - vorpix-web: serves one installation over HTTP until SIGINT or SIGTERM.
//
// Exit codes: 0 after a clean stop, 2 for a command-line error, 3 when the installation cannot
// start (missing or broken global.asa, no database, no web root), 4 when the address cannot be
// bound. Every failure is one clear line on stderr.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "webhost/ApplicationKeeper.h"
#include "webhost/HostOptions.h"
#include "webhost/MemoryReuse.h"
#include "webhost/ReplicatedUpload.h"
#include "webhost/RequestLog.h"
#include "webhost/ServerComponent.h"
#include "webhost/Startup.h"
#include "webhost/WebApplication.h"
#include "webhost/WebHost.h"
#include "webhost/handlers/SiteHandlers.h"

#if __has_include("BuildStamp.h")
#include "BuildStamp.h"
constexpr const char* kBuildStamp = VORPIX_BUILD_STAMP;
#else
constexpr const char* kBuildStamp = "";  // built without the server library: nothing to compare
#endif

int main(int argc, char** argv) {
    using namespace webhost;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = parseHostOptions(args);
    if (parsed.help) {
        std::fputs(hostUsage().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "vorpix-web: %s\n%s", parsed.error.c_str(), hostUsage().c_str());
        return 2;
    }

    keepFreedMemoryForReuse();

    // Signals are taken by one thread with sigwait; every other thread (the pool included, which
    // inherits this mask) never sees them. A peer closing its connection must not end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);  // wakes the stopper when serving ends by itself
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Every idle or slow client holds a descriptor: allow as many as the system lets this process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    RequestLog log;
    WebApplication app(parsed.options, log);
    // The server library: the installation's own copy, else the build's.
    app.registerLibrary = [&log, &app] {
        std::error_code ec;
        const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", ec);
        const std::filesystem::path install = std::filesystem::absolute(app.options.install, ec);
        const ServerComponentChoice library = chooseServerComponent(install, program.parent_path());
        log.note("server library " + loadServerComponent(library.file, kBuildStamp).string() + " (" + library.why + ")");
    };
    std::string failure = startWebApplication(app);
    if (!failure.empty()) {
        log.note("cannot start the installation: " + failure);
        return 3;
    }
    registerSiteHandlers(app.handlers);
    resumeInterruptedCopies(app);
    // From here on the host catches up with what the installation's changes left due, and ends
    // the web application when it stops (its logins released).
    auto keeper = std::make_unique<ApplicationKeeper>(app);

    WebHost host(app);
    int port = host.bind();
    if (port < 0) {
        log.note("cannot listen on " + hostAndPort(app.options.listenAddress, app.options.listenPort) + ": " +
                 host.bindError());
        return 4;
    }
    app.options.listenPort = port;
    // Which folders are really served: a copied installation may still name the original's.
    auto [outside, _] = std::mismatch(app.options.install.begin(), app.options.install.end(), app.webRoot.begin(), app.webRoot.end());
    if (outside != app.options.install.end())
        log.note("the public web root " + app.webRoot.string() + " lies outside " + app.options.install.string() +
                 " (vorpix_install_path in its global.asa)");
    log.note("connections: at most " + std::to_string(host.limits().maxConnections) + " at once, " +
             std::to_string(host.limits().maxConnectionsPerAddress) + " from one client address");
    log.note(app.options.trustedProxies.empty()
                 ? std::string("trusted proxies: none (forwarded headers are ignored)")
                 : "trusted proxies: " + app.options.trustedProxies.text() + " (their " +
                       (app.options.proxyHeaders == ProxyHeaders::Forwarded ? "Forwarded header names"
                                                                            : "X-Forwarded-For, -Proto and -Host name") +
                       " the visitor)");
    log.note("serving " + app.options.install.string() + " (web root " + app.webRoot.string() + ") on http://" +
             hostAndPort(app.options.listenAddress, port) + "/");

    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (sig == SIGINT || sig == SIGTERM) log.note(sig == SIGINT ? "SIGINT: stopping" : "SIGTERM: stopping");
        host.stop();
    });
    bool served = host.serve();
    if (!host.stopRequested()) pthread_kill(stopper.native_handle(), SIGUSR1);
    stopper.join();
    keeper.reset();
    if (!served && !host.stopRequested()) {
        log.note("serving failed");
        return 4;
    }
    log.note("stopped");
    return 0;
}
