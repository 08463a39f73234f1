// ApplicationKeeper.h - the web application looked after while the host serves it.
//
// A thread of its own calls the library's Setup.keepApplication at once and then every
// kKeepEvery: the host says it is alive, what dead hosts of the installation left is released,
// and the work that changes left due on the servers' folders is done (a publish another server
// did not finish, a search copy a share refused). When the keeper ends (the host stops) it calls
// Setup.endApplication once, which releases the logins of this host's sessions. A failure is
// logged when it begins and when it is over, never once a round.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace webhost {

struct WebApplication;

inline constexpr std::chrono::seconds kKeepEvery{5};

class ApplicationKeeper {
public:
    explicit ApplicationKeeper(WebApplication& app);
    ~ApplicationKeeper();
    ApplicationKeeper(const ApplicationKeeper&) = delete;
    ApplicationKeeper& operator=(const ApplicationKeeper&) = delete;

private:
    void run();
    // Calls the member with the application's context; false (logged) when it failed.
    bool call(void (*member)(), const char* what);

    WebApplication& app_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool failing_ = false;
    std::thread thread_;
};

}  // namespace webhost
