// CatalogTerms.h - the term and field conventions that the catalog writes and the query side reads.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::search::terms {

// Boolean terms: the entry's own key, its file name, a folder above it, the folder holding it.
std::string pathKey(std::string_view path);
std::string fileName(std::string_view name);
std::string deepFolder(std::string_view folder);
std::string shallowFolder(std::string_view folder);

// The prefix of the words of a property: "" for the whole text ("all", "contents"), one of the
// document properties, or a META name of the file.
std::string propertyPrefix(std::string_view property);

// The value slot that sorts a fixed column: the document properties and the file name as lower-case
// text, "size" and "write" as sortable numbers; -1 for a column without one (rank, META names).
int sortSlot(std::string_view column);
bool numericSlot(int slot);

// A folder or file path as the catalog keys it: "/" separators, no trailing "/", lower case.
std::string normalPath(std::string_view path);
// The part of `path` below the folder `root` (any separators, case ignored), in the path's own
// case, without a leading "/"; "" for the root itself; nothing when the path lies elsewhere. An
// empty root holds every path whole.
std::optional<std::string> belowRoot(std::string_view root, std::string_view path);

// The fields kept with each entry, and their one-line-each form in the database.
using Fields = std::map<std::string, std::string>;
std::string pack(const Fields& fields);
Fields unpack(std::string_view data);

}  // namespace platform::search::terms
