// SchemaCache.h - W3C XML Schemas held by namespace: checked and compiled by libxml2 for
// validation, and read into the schema model for callers that walk them.
//
// add() reads the schema document at a location, checks that its target namespace is the one
// given, reads its includes and imports, compiles the whole for validation and builds the model
// (SchemaModel.h). A Document loaded with ParseOptions::schemas set to a cache is validated
// against every schema in it.
//
// Hazards: schemas are read with external entities, DTD loading and network access off; an
// include or import whose location lies outside the folder of the schema added is refused
// (for a network schema: outside its URL folder); network schemas are read only through the
// fetcher the owner sets, never by the layer itself.
//
// Failures of add() are answered as a status, never thrown, and leave the cache as it was:
//   err::NotFound      the location is empty or cannot be read
//   err::AccessDenied  the location, or an include or import, may not be read
//   err::ParseBase+n   a schema document is not well formed (the parser's error n)
//   err::Fail          not a schema document; an invalid schema (a type that does not resolve,
//                      say); or "The namespace provided differs from the schema's
//                      targetNamespace '<target>' ..." with the schema's own target namespace
//                      quoted right after that phrase
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Access.h"
#include "platform/xml/SchemaModel.h"

namespace platform::xml {

namespace detail {
struct SchemaCacheAccess;
}

class SchemaCache {
public:
    SchemaCache();
    ~SchemaCache();
    SchemaCache(const SchemaCache&) = delete;
    SchemaCache& operator=(const SchemaCache&) = delete;

    struct Status {
        std::int32_t number = 0;
        std::string description;
        bool ok() const { return number == 0; }
    };

    // Adds (or replaces) the schema of `namespaceUri` from `location` (a path, "file:" URL, or
    // a network URL when a fetcher is set).
    Status add(std::string_view namespaceUri, std::string_view location);
    // The schema held for the namespace (exact comparison); none when there is none.
    const Schema* getSchema(std::string_view namespaceUri) const;
    // The namespaces held, in the order they were first added.
    std::vector<std::string> namespaces() const;
    long length() const;

    // How network schemas are read; none by default.
    void setUrlFetcher(UrlFetcher fetcher);

private:
    friend struct detail::SchemaCacheAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::xml
