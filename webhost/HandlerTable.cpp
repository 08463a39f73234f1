// HandlerTable.cpp - route lookup.
#include "webhost/HandlerTable.h"

#include <algorithm>

#include "platform/com/NoCase.h"

namespace webhost {

using platform::com::iequals;

// Keeps the mounted handlers and answers, for a path and a method, which of them to ask and in
// what order. route() collects the mounts that match the path, sorts them, and only then drops
// those that refuse the method, so a refused method can be told from an unmatched path. The table
// owns the handlers; a Routing holds bare pointers, valid only while the table lives.
void HandlerTable::mount(Route route, std::unique_ptr<Handler> handler) {
    mounts_.push_back({std::move(route), std::move(handler)});
}

void HandlerTable::addAccessCheck(std::unique_ptr<Handler> handler) { access_.push_back(std::move(handler)); }

Routing HandlerTable::route(std::string_view path, Method method) const {
    struct Candidate {
        int rank;           // 0 exact, 1 folder, 2 any
        std::size_t depth;  // folder prefix length, longer first
        std::size_t order;
        const Mount* mount;
    };
    std::vector<Candidate> found;
    for (std::size_t i = 0; i < mounts_.size(); ++i) {
        const Route& r = mounts_[i].route;
        switch (r.kind) {
        case Route::Kind::Exact:
            if (iequals(path, r.path)) found.push_back({0, 0, i, &mounts_[i]});
            break;
        case Route::Kind::Folder:
            if (path.size() >= r.path.size() && iequals(path.substr(0, r.path.size()), r.path))
                found.push_back({1, r.path.size(), i, &mounts_[i]});
            break;
        case Route::Kind::Any: found.push_back({2, 0, i, &mounts_[i]}); break;
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        // For "/a/b/x", a mount on "/a/b/" (depth 5) comes before one on "/a/" (depth 3).
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order < b.order;
    });
    Routing routing;
    for (const auto& c : found)
        if (c.mount->route.methods & static_cast<unsigned>(method)) routing.handlers.push_back(c.mount->handler.get());
    // Any-path mounts count as matches too: a POST matched only by a GET-only any-path mount is a
    // refused method.
    routing.methodRefused = routing.handlers.empty() && !found.empty();
    routing.ownRoute = !found.empty() && found.front().rank < 2;
    return routing;
}

// Must match paths by the same rules as route(), or its answer would differ from ownRoute.
bool HandlerTable::ownsRoute(std::string_view path) const {
    return std::any_of(mounts_.begin(), mounts_.end(), [&](const Mount& m) {
        const Route& r = m.route;
        switch (r.kind) {
        case Route::Kind::Exact: return iequals(path, r.path);
        case Route::Kind::Folder: return path.size() >= r.path.size() && iequals(path.substr(0, r.path.size()), r.path);
        case Route::Kind::Any: return false;
        }
        return false;
    });
}

}  // namespace webhost
