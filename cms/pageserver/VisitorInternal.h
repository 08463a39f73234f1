// VisitorInternal.h - the page server's private types for visitors and group walks.
#pragma once

#include <cstdint>
#include <string>

#include "cms/pageserver/cServer.h"

namespace vorpix {

// A visitor as a member takes it. `verified`: the identity is already established (the visitor
// logged in to this session, or a password just checked), so the name alone finds the row.
struct cServer::Visitor {
    std::string username;
    std::string password;
    bool verified = false;
};

// The end of a page group walk: no group row on the way, or the deciding page and its smallest
// group (0 when the walk passed the website root).
struct cServer::GroupDecision {
    bool noGroups = false;
    double pageId = -1;
    std::int16_t group = 0;
};

}  // namespace vorpix
