// ToolBarOptions.cpp - the reference count of an object, for diagnostics.
#include "toolbar/ToolBarOptions.h"

namespace scrivane::ToolBarOptions {

long ReferenceCount(platform::com::ObjectRef object) {
    if (!object) return 0;
    constexpr long kHeldByThisCall = 1;  // the argument itself
    return static_cast<long>(object.use_count()) - kHeldByThisCall;
}

}  // namespace scrivane::ToolBarOptions
