// FeedSourceGate.cpp - the count of views at each feed source, under one lock.
#include "cms/pageserver/FeedSourceGate.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/net/Url.h"
#include "platform/vb/Strings.h"

namespace vorpix::pageserver {

namespace {

struct Counts {
    std::mutex mutex;
    std::map<std::string, int> views;  // server (origin, host in lower case) -> views using it
};

Counts& counts() {
    static Counts c;
    return c;
}

}  // namespace

FeedSourceGate::Pass::~Pass() {
    // A pass that was moved from has an empty list, so each view is counted down once, by the pass
    // that ended up holding the servers.
    if (servers_.empty()) return;
    Counts& c = counts();
    std::lock_guard lock(c.mutex);
    for (const auto& s : servers_) {
        auto it = c.views.find(s);
        if (it != c.views.end() && --it->second <= 0) c.views.erase(it);
    }
}

std::optional<FeedSourceGate::Pass> FeedSourceGate::enter(const std::vector<std::string>& addresses, std::string& busy) {
    std::vector<std::pair<std::string, std::string>> servers;  // (key, host:port)
    for (const auto& a : addresses) {
        auto url = platform::net::Url::parse(a);
        if (!url) continue;
        std::string key = url->scheme + "://" + platform::vb::LCase(url->host) + ":" + std::to_string(url->port);
        // Addresses differing only in path or in the case of the host share a key, so a view
        // reading two documents from one server takes one place there.
        if (std::none_of(servers.begin(), servers.end(), [&](const auto& s) { return s.first == key; }))
            servers.emplace_back(std::move(key), url->hostPort());
    }
    // Declared before the lock, so it is destroyed after the lock is released; its destructor
    // takes the same mutex, which is not recursive.
    Pass pass;
    Counts& c = counts();
    std::lock_guard lock(c.mutex);
    // Every server is checked before any is counted, so a refusal has nothing to undo. Both loops
    // run under one lock: with 3 views at a server, a fourth enters and a fifth finds 4 and is
    // refused.
    for (const auto& [key, shown] : servers) {
        auto it = c.views.find(key);
        if (it != c.views.end() && it->second >= kViewsPerSource) {
            busy = shown;
            return std::nullopt;
        }
    }
    for (const auto& [key, shown] : servers) {
        ++c.views[key];
        pass.servers_.push_back(key);
    }
    return pass;
}

std::string FeedSourceGate::busyText(const std::string& busy) {
    return busy + " is already answering " + std::to_string(kViewsPerSource) +
           " views of this feed's pages; this view did not wait for it.";
}

}  // namespace vorpix::pageserver
