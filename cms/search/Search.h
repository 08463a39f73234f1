// Search.h - the site search (vorpix_3_1.Search): its static page mirror, its settings, the query
// it builds, the run with its paged results, and the search log.
//
// The indexing service catalogs files, while pages live in the database, so the search keeps one
// HTML file per live page under the installation folder: "search/html/" + language + "/" + site +
// "/" + tree path + ".html", UTF-16 with a byte-order mark, holding the page's title, language,
// metadata and the text of its content blocks with its live bodies. Publishing refreshes the copy
// of each published page after its commit, and the installation's catalog (platform/search) with
// it, on this server and, in a load-balanced installation, on the others through their shares;
// the administration may rebuild the whole mirror. Pages of a system branch (".99") never get a
// copy; a folder's copy is deleted. The catalog lives in "search/catalog/" of the installation
// and also holds the documents folder; `vorpix-index` rebuilds it whole.
//
// A search page's catalog on another server ("query://server/name") is asked at the host and
// port that the Application setting vorpix_search_catalogServers gives the server's name
// ("srv1=10.0.0.7:6431, ..."); a server not named there is never asked.
//
// A search page is an application page with a VORPIX_SEARCH row; its results page calls
// loadResults, which reads the settings and the visitor's choices, runs the query once, keeps the
// query and its result set in the Session while the results span several pages, and renders one
// results page into the template's block "vorpix_application". Refusals are texts in
// search_error, never errors.
//
// Safe forms kept here: visitors' results are always filtered by their access rights (a visitor
// cannot switch the filter off); page scopes, document folders, document types and properties
// chosen by a visitor are read only in their own shapes (tree paths, site and folder ids,
// extensions, names) and never as query language or paths of their own; scopes stay inside the
// mirror and the documents folder, and a search left without any scope finds nothing.
//
// Created in a request (Session, Application, Server and Request from the object context; 429
// outside one). Works on the connection given to connect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"
#include "platform/search/Catalog.h"

namespace platform::search {
class Query;
class ResultSet;
}  // namespace platform::search

namespace vorpix {

class cManager;

namespace search {
class SearchPageServer;  // cms/search/SearchPageServer.h
}

class Search : public platform::com::Dispatch {
public:
    Search();
    explicit Search(std::shared_ptr<platform::asp::ObjectContext> context);
    ~Search() override;
    std::string typeName() const override { return "Search"; }

    void connect(const platform::com::Variant& conn) { conn_ = conn; }

    std::string search_error;

    // With a page id or tree path: rewrites (or, for a folder, deletes) that live page's copy; a
    // page that is not live writes nothing. Empty, or a page id that names no design page (a page
    // just removed): deletes each language's mirror folder and writes every live page again.
    // "0" when done; "-99" for a path of 1 to 4 characters or any failure (never raises; copies
    // written before a failure stay). The catalog follows the files written; a catalog that cannot
    // be written is left for the next full re-index and does not fail the call.
    std::string initializePages(std::string_view pageIdent = "");
    // The copies of several pages (ids of live pages) as initializePages writes each of them, with
    // the pages' rows read together: publishing a subtree costs a few statements, not a few per
    // page. Ids of pages that are not live write nothing. "0", or "-99" on any failure.
    std::string initializePageList(const std::vector<double>& pageIds);

    // The properties a site's search pages may offer: ten built-in names, then the site's META
    // names in lower case. Raises 40000 "Error in function getAllProperties (Search module) !".
    std::string getAllProperties(std::string_view site);
    // The twelve search form values of the request into the Session's saved choices.
    void saveSearchFormParameters();
    // Deletes the log and settings rows of search pages that are no longer live and rebuilds the
    // scope lists without vanished pages and folders, in one transaction of its own. Raises 40000
    // "Error in function CleanUpDB (Search module) !"; nothing of the run stays then.
    void CleanUpDB();
    // The results page: `html` is the results template; the answer is the page text with the block
    // "vorpix_application" rendered (or, refused, with the result blocks removed and search_error
    // set). mode "" on the public site, else the administration mode. Raises 40000 "Error in
    // function loadResults (Search module) !" for failures that are not refusals.
    std::string loadResults(std::string_view pageIdent, std::string_view mode, std::string_view html);

    // The catalog of an installation folder ("search/catalog/" below it) over its mirror and its
    // documents folder; rebuilt whole. It keeps its paths below the installation folder, and
    // stems documents in each language the mirror holds pages of (English while it holds none).
    static std::string catalogFolder(const std::string& installPath);
    static platform::search::CatalogOptions catalogOptions(const std::string& installPath);

    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    // --- the parts of a search run, open to the tests of this folder
    void getSearchParameters();
    void cleanSearchProperties();
    void logSearch(std::string_view pageIdent, std::string_view words, std::string_view match);
    void defineQueryColumns();
    void buildSortOrder();
    void getQuery();
    void addSearchScopes();
    void fillResults(const std::string& block);
    void clearSearchSession();

    // State of a run (the search page, the settings, the query, the results).
    double pageId = 0;
    std::string nodeId, site, lang, mode;
    bool newSearch = true;
    std::string pageTo, searchString, catalogName, searchRoot;
    std::int16_t maxResults = 0, resultsPerPage = 0;
    bool security = false, pageSecurity = false, docSecurity = false;
    std::string wordLength, match, derivation, sortOrder, properties, pageScopes, documentScopes, documentTypes;
    std::string columnList, queryText, resultHtml;
    std::shared_ptr<platform::search::Query> query;
    std::shared_ptr<platform::search::ResultSet> resultSet;
    std::unique_ptr<search::SearchPageServer> pageServer;

private:
    void prepareFolders(cManager& manager);
    void refreshCatalog(cManager& manager, const std::vector<std::string>& files);
    void rebuildCatalog(cManager& manager);
    std::string renderRows(const std::string& block, bool& rendered);

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Application> application_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Request> request_;
    std::shared_ptr<platform::asp::Server> server_;
};

}  // namespace vorpix
