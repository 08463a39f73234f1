// SearchPageServer.cpp - the public page server and the manager behind one face for the search.
#include "cms/search/SearchPageServer.h"

#include "cms/core/cManager.h"
#include "cms/pageserver/cServer.h"

namespace vorpix::search {

using platform::com::Variant;

namespace {

// Gives the search one interface over two page sources, so its code need not ask which side it
// runs on. The factory looks at the mode once and returns an adapter that owns its server or
// manager, connected in the constructor and ready for use. The public adapter passes access
// questions on to its server, while the administration adapter answers them itself and adds its
// mode to the calls that depend on it.
class PublicServer : public SearchPageServer {
public:
    PublicServer(std::shared_ptr<platform::asp::ObjectContext> context, const Variant& conn)
        : server_(std::move(context)) {
        // Connected here, so that no forwarded call can run before the server has its connection.
        server_.connect(conn);
    }
    std::string getNodeId(double pageId) override { return server_.getNodeId(pageId); }
    double getPageId(std::string_view nodeId) override { return server_.getPageId(nodeId); }
    bool isPage(std::string_view nodeId) override { return server_.isPage(nodeId); }
    bool hasAccess(std::string_view nodeId) override { return server_.hasAccess(nodeId); }
    std::int16_t checkFolderAccess(std::string_view folder) override { return server_.checkFolderAccess(folder); }
    Variant getMetaTags(std::string_view site) override { return server_.getMetaTags(site); }
    // The language argument is dropped, since the public server builds links from the text and the
    // site alone.
    std::string buildLinks(std::string_view html, std::string_view site, std::string_view) override {
        return server_.buildLinks(html, site);
    }

private:
    cServer server_;
};

// The administration: pages of the design tree, never filtered by a visitor's rights.
class AdminServer : public SearchPageServer {
public:
    // The mode is kept for the adapter's whole life, because isPage and buildLinks pass it with
    // each call.
    AdminServer(std::shared_ptr<platform::asp::ObjectContext> context, const Variant& conn,
                std::string mode)
        : manager_(context), mode_(std::move(mode)) {
        manager_.connect(conn);
    }
    std::string getNodeId(double pageId) override { return manager_.getNodeId(pageId); }
    double getPageId(std::string_view nodeId) override { return manager_.getPageId(nodeId); }
    bool isPage(std::string_view nodeId) override { return manager_.isPage(nodeId, mode_); }
    // Grants access without asking the manager, so no page is held back on this side, whatever its
    // path.
    bool hasAccess(std::string_view) override { return true; }
    // Gives the same 0 for every folder, again without a lookup.
    std::int16_t checkFolderAccess(std::string_view) override { return 0; }
    Variant getMetaTags(std::string_view site) override { return manager_.getMetaTags(site); }
    // Result links stay inside the administration frame set.
    std::string buildLinks(std::string_view html, std::string_view site, std::string_view lang) override {
        return manager_.buildLinks(html, site, lang, mode_);
    }

private:
    cManager manager_;
    std::string mode_;
};

}  // namespace

std::unique_ptr<SearchPageServer> makePageServer(std::shared_ptr<platform::asp::ObjectContext> context,
                                                 const Variant& conn, const std::string& mode) {
    // Only an exactly empty mode selects the public side; a blank one counts as administration.
    // The caller owns the adapter returned.
    if (mode.empty()) return std::make_unique<PublicServer>(std::move(context), conn);
    return std::make_unique<AdminServer>(std::move(context), conn, mode);
}

}  // namespace vorpix::search
