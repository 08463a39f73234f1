// NeverServed.h - the access check that keeps the start-up file out of every route.
//
// global.asa holds the database password. Whatever route a path reaches, a path with a segment
// named like a start-up file ("*.asa", any letter case, also when written with escapes) is
// answered 404 before any content handler runs; the static files check the resolved file again
// (PublicFiles.h), which covers links.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerNeverServed(HandlerTable& table);

}  // namespace webhost
