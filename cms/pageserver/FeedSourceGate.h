// FeedSourceGate.h - how many views of the host's pages may wait on one feed source at once.
//
// A feed is fetched on the worker of the request that shows it, and nothing is kept between
// requests; a source that answers slowly, or with a reply that costs much to read, would otherwise
// hold as many workers, and as much memory, as there are views of its pages. The gate lets at most
// kViewsPerSource views of the whole process use one server (scheme, host and port) at once; a view
// beyond them is told so at once and waits for nothing. It is the one shared state of the feeds and
// keeps no content: a view leaves no trace in it once its pass is gone.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorpix::pageserver {

class FeedSourceGate {
public:
    static constexpr int kViewsPerSource = 4;

    // Held by a view while it uses its sources; leaving them when it goes.
    class Pass {
    public:
        Pass() = default;
        Pass(Pass&&) noexcept = default;
        Pass& operator=(Pass&&) noexcept = default;
        ~Pass();

    private:
        friend class FeedSourceGate;
        std::vector<std::string> servers_;
    };

    // A pass for the servers of `addresses` (each server counted once, whatever the number of its
    // addresses; texts that are no http(s) address need none), or nothing when one of them already
    // serves kViewsPerSource views: `busy` then names it (host:port) and nothing is taken.
    static std::optional<Pass> enter(const std::vector<std::string>& addresses, std::string& busy);

    // The sentence a view shows when `busy` (host:port) was full.
    static std::string busyText(const std::string& busy);
};

}  // namespace vorpix::pageserver
