// SearchPageServer.h - what the search asks of the page server of its run: the public page server
// on the site, the manager in the administration. Internal to the search.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Variant.h"

namespace vorpix::search {

class SearchPageServer {
public:
    virtual ~SearchPageServer() = default;
    virtual std::string getNodeId(double pageId) = 0;
    virtual double getPageId(std::string_view nodeId) = 0;
    virtual bool isPage(std::string_view nodeId) = 0;
    virtual bool hasAccess(std::string_view nodeId) = 0;
    virtual std::int16_t checkFolderAccess(std::string_view folder) = 0;
    // The site's META definitions: "" or a table whose column 1 holds the names.
    virtual platform::com::Variant getMetaTags(std::string_view site) = 0;
    virtual std::string buildLinks(std::string_view html, std::string_view site, std::string_view lang) = 0;
};

// mode "" gives the public page server, any other the manager with that mode.
std::unique_ptr<SearchPageServer> makePageServer(std::shared_ptr<platform::asp::ObjectContext> context,
                                                 const platform::com::Variant& conn, const std::string& mode);

}  // namespace vorpix::search
