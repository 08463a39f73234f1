// ToolBarOptions.h - diagnostics of the toolbar control: how many references hold an object.
#pragma once

#include "platform/com/Variant.h"

namespace scrivane::ToolBarOptions {

// The references that hold `object` besides the one this call holds (its argument); 0 for null.
long ReferenceCount(platform::com::ObjectRef object);

}  // namespace scrivane::ToolBarOptions
