// Scope.cpp - the node scope test, walking from a path up to its website root.
#include "cms/rights/Scope.h"

#include <string>

#include "cms/core/TreePath.h"
#include "platform/vb/Strings.h"

namespace vorpix::rights {

namespace vb = platform::vb;

bool isMemberOfScope(std::string_view nodeId, std::string_view scope) {
    const std::string list = "," + vb::Replace(vb::Trim(scope), " ", "") + ",";
    for (std::string path = vb::Trim(nodeId); tree::length(path) > 4; path = tree::parentPath(path))
        if (vb::InStr(list, "," + path + ",", vb::CompareMode::Text) > 0) return true;
    return false;
}

}  // namespace vorpix::rights
