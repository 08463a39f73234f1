// Search.h - the site search (vorpix_3_1.Search): for now its static page mirror.
//
// The indexing service catalogs files, while pages live in the database, so the search keeps one
// HTML file per live page under the installation folder: "search/html/" + language + "/" + site +
// "/" + tree path + ".html", UTF-16 with a byte-order mark, holding the page's title, language,
// metadata and the text of its content blocks with its live bodies. Publishing refreshes the copy
// of each published page after its commit; the administration may rebuild the whole mirror.
// Pages of a system branch (".99") never get a copy; a folder's copy is deleted.
//
// Created in a request (Session, Application and Request from the object context; 429 outside
// one). Works on the connection given to connect, through a manager object of the same session.
// The mirror's folders and files change on this server only; repeating the change on the other
// servers of a load-balanced installation comes with replication.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class Search : public platform::com::Dispatch {
public:
    Search();
    explicit Search(std::shared_ptr<platform::asp::ObjectContext> context);
    std::string typeName() const override { return "Search"; }

    void connect(const platform::com::Variant& conn) { conn_ = conn; }

    // With a page id or tree path: rewrites (or, for a folder, deletes) that live page's copy; a
    // page that is not live writes nothing. Empty, or a page id that names no design page (a page
    // just removed): deletes each language's mirror folder and writes every live page again.
    // "0" when done; "-99" for a path of 1 to 4 characters or any failure (never raises; copies
    // written before a failure stay).
    std::string initializePages(std::string_view pageIdent = "");
    // The copies of several pages (ids of live pages) as initializePages writes each of them, with
    // the pages' rows read together: publishing a subtree costs a few statements, not a few per
    // page. Ids of pages that are not live write nothing. "0", or "-99" on any failure.
    std::string initializePageList(const std::vector<double>& pageIds);

private:
    void prepareFolders();

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Application> application_;
};

}  // namespace vorpix
