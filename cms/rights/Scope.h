// Scope.h - whether a tree path lies inside a node scope.
//
// A node scope is a comma-separated list of tree paths. A path is inside it when the path itself
// or one of its ancestors down to the website root (paths longer than four characters) is listed
// as a whole entry; letter case and the scope's blanks are ignored. An empty scope holds no path,
// and the word "ALL" means nothing here: callers that treat an empty role scope as the whole
// website do so before they ask. The mailing job applies the same test.
#pragma once

#include <string_view>

namespace vorpix::rights {

bool isMemberOfScope(std::string_view nodeId, std::string_view scope);

}  // namespace vorpix::rights
