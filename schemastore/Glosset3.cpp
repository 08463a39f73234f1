// Glosset3.cpp - registration of the schema store's class.
#include "schemastore/Glosset3.h"

#include "schemastore/SchemaStore.h"

namespace scrivane {

void registerGlosset3(platform::com::ObjectRegistry& registry) {
    registry.add("Glosset3.SchemaStore", [] { return std::make_shared<schemastore::SchemaStore>(); });
}

}  // namespace scrivane
