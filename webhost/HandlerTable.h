// HandlerTable.h - the route phase: which handlers may answer a request.
//
// Content handlers are mounted on a route: an exact path ("/vrx.asp"), a folder prefix
// ("/vorpix_search/") or any path (the static files). Paths match without regard to case, as the
// installation's links were written for a case-blind server. For a request the table answers the
// handlers to ask, in this order: exact mounts, then folder mounts from the longest prefix to the
// shortest, then the any-path mounts; within one kind in mounting order. A route also names the
// methods it accepts; a path whose routes accept none of the request's method answers 405.
// Access handlers run for every routed request, in mounting order, before the content phase.
//
// A new route is mounted by a new handler file with its registration function, called from
// registerSiteHandlers (handlers/SiteHandlers.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "webhost/Handler.h"

namespace webhost {

enum class Method : unsigned { Get = 1, Post = 2 };  // GET includes HEAD
using Methods = unsigned;
inline constexpr Methods getOnly = static_cast<unsigned>(Method::Get);
inline constexpr Methods getAndPost = static_cast<unsigned>(Method::Get) | static_cast<unsigned>(Method::Post);

struct Route {
    enum class Kind { Exact, Folder, Any };
    Kind kind = Kind::Any;
    std::string path;  // "/vrx.asp", or a folder ending in "/"
    Methods methods = getOnly;

    static Route exact(std::string path, Methods methods = getOnly) { return {Kind::Exact, std::move(path), methods}; }
    static Route folder(std::string path, Methods methods = getOnly) { return {Kind::Folder, std::move(path), methods}; }
    static Route any(Methods methods = getOnly) { return {Kind::Any, "", methods}; }
};

struct Routing {
    std::vector<Handler*> handlers;  // to ask in order
    bool methodRefused = false;      // routes matched the path but none accepts the method
    bool ownRoute = false;           // an exact or a folder route matched the path
};

class HandlerTable {
public:
    void mount(Route route, std::unique_ptr<Handler> handler);
    void addAccessCheck(std::unique_ptr<Handler> handler);

    Routing route(std::string_view path, Method method) const;
    // Whether an exact or a folder route matches the path (route's ownRoute), found with no list made.
    bool ownsRoute(std::string_view path) const;
    const std::vector<std::unique_ptr<Handler>>& accessChecks() const { return access_; }

private:
    struct Mount {
        Route route;
        std::unique_ptr<Handler> handler;
    };
    std::vector<Mount> mounts_;
    std::vector<std::unique_ptr<Handler>> access_;
};

}  // namespace webhost
