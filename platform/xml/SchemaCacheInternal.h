// SchemaCacheInternal.h - the compiled form of a schema cache, for the parser's validation.
// Internal to platform/xml.
#pragma once

#include <libxml/xmlschemas.h>

#include <string>

namespace platform::xml {
class SchemaCache;
namespace detail {

struct SchemaCacheAccess {
    // Every schema of the cache compiled into one for validation (kept until the next add);
    // none, with the reason in `error`, when the cache is empty or does not compile.
    static xmlSchemaPtr compiled(const SchemaCache& cache, std::string& error);
};

}  // namespace detail
}  // namespace platform::xml
