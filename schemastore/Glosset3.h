// Glosset3.h - the schema store library's one registration function: its creatable class by
// ProgID, for callers that create it by name.
#pragma once

#include "platform/com/ObjectRegistry.h"

namespace scrivane {

// Registers "Glosset3.SchemaStore".
void registerGlosset3(platform::com::ObjectRegistry& registry);

}  // namespace scrivane
