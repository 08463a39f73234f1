// LibraryManager.h - the server library's manager object of one request, made as an
// administration page makes it.
//
// It is created by ProgID ("vorpix_3_1.cManager") in the request's object context (Exchange::asp,
// which binds the session the manager loads its administrator from) and connected to a
// connection borrowed from the host's pool, which it keeps for as long as it lives. Members are
// called by name, late-bound, as a page calls them; their errors pass unchanged (ComError).
#pragma once

#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"
#include "webhost/ConnectionPool.h"

namespace webhost {

class Exchange;

class LibraryManager {
public:
    explicit LibraryManager(Exchange& ex);
    platform::com::Variant call(std::string_view member, std::vector<platform::com::Variant> args = {});

private:
    ConnectionPool::Lease lease_;
    platform::com::ObjectRef manager_;
};

}  // namespace webhost
