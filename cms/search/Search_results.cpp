// Search_results.cpp - the search run: the query once per new search, its rows filtered by what
// the visitor may see, paged by bookmarks kept in the Session with the query and its result set.
#include "cms/core/HTMLTemplate.h"
#include "cms/core/TreePath.h"
#include "cms/search/ResultTemplate.h"
#include "cms/search/Search.h"
#include "cms/search/SearchPageServer.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"
#include "platform/com/ComError.h"
#include "platform/search/Query.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// The object test comes first so that an object, such as a cached query, counts as filled and is
// not read as text.
bool emptyValue(const Variant& v) { return !v.isObject() && vb::TextOf(v).empty(); }

}  // namespace

// Drops the cached search by setting its keys to empty text, which is what getSearchParameters
// tests for on a page turn. Overwriting the query and recordset keys also lets go of the Session's
// references to those objects.
void Search::clearSearchSession() {
    for (const char* key : {"vorpix_search_string", "vorpix_search_maxResults", "vorpix_search_resultsPerPage",
                            "vorpix_search_security", "vorpix_search_pageSecurity", "vorpix_search_docSecurity"})
        session_->SetValue(key, Variant(""));
    session_->SetValue("vorpix_search_query", Variant(""));
    session_->SetValue("vorpix_search_recordset", Variant(""));
    // Bookmarks are numbered from 1 without gaps, because a page saves the one for the page after
    // it. The first empty key therefore ends the loop: with three bookmarks, 1 to 3 are cleared
    // and 4 stops it.
    for (int n = 1;; ++n) {
        const std::string key = "vorpix_search_bookmark" + std::to_string(n);
        if (emptyValue(session_->Value(key))) break;
        session_->SetValue(key, Variant(""));
    }
}

// Runs one request from template to finished page. It settles the page's two ids, takes the
// application block out of the template, lets fillResults turn it into rows, and puts the result
// back in its place. Whatever goes wrong on the way leaves refused set, and the common clean-up at
// the end handles it.
std::string Search::loadResults(std::string_view pageIdent, std::string_view modeArg, std::string_view html) {
    return platform::com::guarded("Error in function loadResults (Search module) !", [&] {
        resultHtml.clear();
        search_error.clear();
        HTMLTemplate page(context_);
        page.setStrVal(std::string(html));
        mode = vb::UCase(vb::Trim(modeArg));
        // mode has to be set before fillResults runs, since getSearchParameters reads it to decide
        // about access filtering.
        pageServer = search::makePageServer(context_, conn_, mode);

        const std::string ident = vb::LCase(vb::Trim(pageIdent));
        // The page may be named by its number or by its node; the page server supplies the other
        // of the two.
        if (tree::isNumericIdent(ident)) {
            pageId = vb::CDbl(Variant(ident));
            nodeId = pageServer->getNodeId(pageId);
        } else {
            nodeId = ident;
            pageId = pageServer->getPageId(nodeId);
        }
        bool refused = true;
        // A node needs at least five characters, because the site is read from characters 1 and 2
        // and the language from 4 and 5.
        if (pageId <= 0 || vb::Len(nodeId) <= 4) {
            search_error = "Page ID missing !";
        } else {
            site = vb::Left(nodeId, 2);
            lang = vb::Mid(nodeId, 4, 2);
            const std::string block =
                page.blockExists("vorpix_application") ? vb::Trim(page.extractBlock("vorpix_application")) : "";
            if (block.empty()) {
                search_error = "Results template contains no application block !";
            } else {
                // Val gives 0 for text that does not start with a number, and then the timeout is
                // left alone. Otherwise a normal value of 90 allows 180 for the search and is put
                // back afterwards.
                const long normal = vb::CLng(Variant(vb::Val(vb::TextOf(session_->Value("vorpix_scriptTimeout_normal")))));
                if (server_ && normal > 0) server_->SetScriptTimeout(2 * normal);
                fillResults(block);
                // Done before the error check, so a refused search still shows its words. They
                // come from the visitor, hence the encoding.
                page.replaceTag("search_string", server_ ? server_->HTMLEncode(searchString) : searchString);
                if (!search_error.empty()) {
                    resultHtml.clear();
                } else {
                    // fillResults writes its links as "page(...)" and "file(...)"; they go through
                    // buildLinks before the rows enter the page.
                    resultHtml = pageServer->buildLinks(resultHtml, site, lang);
                    page.replaceBlock("vorpix_application", resultHtml);
                    refused = false;
                }
                if (server_ && normal > 0) server_->SetScriptTimeout(normal);
            }
        }
        if (refused) {
            // A refused search must not leave a cached one behind for a later page turn. The
            // application block itself stays in the page, with its paging and result blocks
            // emptied.
            clearSearchSession();
            for (const char* b : {"search_paging", "search_resultRange", "search_spacer", "search_result"})
                page.replaceAllBlocks(b, "");
        }
        pageServer.reset();
        return page.strVal();
    });
}

// A new search builds its query and recordset step by step; a page turn takes both from the
// Session and jumps to a saved bookmark. From there the two share the row loop, which filters,
// counts and saves the bookmarks for paging.
void Search::fillResults(const std::string& block) {
    getSearchParameters();
    if (!search_error.empty()) {
        resultHtml.clear();
        return;
    }
    // Used as "return refuse(...)": it leaves an error text and no rows, query or recordset, which
    // loadResults then treats as a refusal.
    auto refuse = [&](const char* text) {
        search_error = text;
        resultHtml.clear();
        query.reset();
        resultSet.reset();
    };
    // Each step runs on after a failure of its own; the run asks afterwards whether one happened.
    bool failed = false;
    auto step = [&](auto&& work) {
        try {
            work();
        } catch (const platform::com::ResponseEnd&) {
            throw;
        } catch (...) {
            failed = true;
        }
    };

    if (newSearch) {
        pageTo = "1";
        step([&] {
            // Paths are asked and shown below the search root: this installation's folder, or the
            // share of the catalog's server.
            query = std::make_shared<platform::search::Query>(
                catalogFolder(vb::TextOf(application_->Value("vorpix_install_path"))), searchRoot,
                platform::search::readCatalogServers(vb::TextOf(application_->Value("vorpix_search_catalogServers"))));
            query->LocaleID = platform::search::Util::ISOToLocaleID(lang);
            query->CodePage = session_->CodePage();
            query->Dialect = "2";
            query->AllowEnumeration = false;
            query->Catalog = catalogName;
        });
        // Has to be checked before the next step, where defineQueryColumns uses query.
        if (failed || !query) return refuse("Error initializing query object (catalog) !");
        step([&] {
            // The META columns are defined on the query before Columns names them.
            defineQueryColumns();
            query->Columns = columnList;
        });
        if (failed) return refuse("Error initializing query object (columns) !");
        step([&] {
            // Needs the columnList that the step before has filled, or the entries other than rank
            // would be dropped.
            buildSortOrder();
            query->SortBy = sortOrder;
        });
        if (failed) return refuse("Error initializing query object (sort order) !");
        step([&] { getQuery(); });
        if (queryText.empty()) return refuse("Empty query string !");
        step([&] { query->QueryText = queryText; });
        if (failed) return refuse("Error initializing query object (query) !");
        // Called without step because it catches its own failures and reports them in
        // search_error.
        addSearchScopes();
        // A search left without any scope finds nothing, rather than the whole catalog.
        if (query->scopes().empty()) return refuse("No results !");
        // A page turn jumps to a bookmark, which a forward-only, sequential recordset would not
        // allow.
        step([&] { resultSet = query->CreateRecordset("nonsequential"); });
        if (failed || !resultSet) return refuse("Error initializing query object (new recordset) !");
        if (resultSet->Eof()) return refuse("No results !");
    } else {
        step([&] {
            // A Session value that is no object, or one of another type, ends as a null pointer
            // here and is refused below.
            query = std::dynamic_pointer_cast<platform::search::Query>(
                session_->Value("vorpix_search_query").isObject() ? session_->Value("vorpix_search_query").asObject()
                                                                  : nullptr);
            resultSet = std::dynamic_pointer_cast<platform::search::ResultSet>(
                session_->Value("vorpix_search_recordset").isObject()
                    ? session_->Value("vorpix_search_recordset").asObject()
                    : nullptr);
        });
        if (failed || !query || !resultSet) return refuse("Error initializing query object (cashed recordset) !");
        // On a page turn getSearchParameters does not fill these four, and the row template below
        // needs columnList and sortOrder.
        catalogName = query->Catalog;
        columnList = query->Columns;
        sortOrder = query->SortBy;
        queryText = query->QueryText;
        // The bookmark stands on the first visible row of the wanted page, so earlier rows need
        // not be read or filtered again.
        step([&] { resultSet->setBookmark(session_->Value("vorpix_search_bookmark" + pageTo)); });
        if (failed || resultSet->Eof() || resultSet->Bof()) {
            clearSearchSession();
            return refuse("Error recordset positioning !");
        }
    }

    platform::com::guarded("Error in function fillResults (Search module) !", [&] {
        // A recordset still standing before its first row has no fields to read yet.
        if (resultSet->Bof()) resultSet->MoveNext();
        search::ResultTemplate rows(context_, block, columnList, sortOrder);
        // A template without rows is no error: resultHtml stays empty and replaces the block.
        if (!rows.hasRows()) {
            query.reset();
            resultSet.reset();
            return;
        }
        const long page = vb::CLng(Variant(pageTo));
        // Earlier pages were full, so page 3 at 20 rows a page starts after 40 results.
        const long first = (page - 1) * resultsPerPage;
        long shown = 0;
        std::string docMarker = "\\wwwroot\\" + vb::Replace(vb::TextOf(application_->Value("vorpix_docDir")), "/", "\\");
        if (vb::Right(docMarker, 1) != "\\") docMarker += "\\";
        const std::string pageMarker = "\\search\\html\\";
        const std::string docDir = vb::TextOf(application_->Value("vorpix_doc_dir"));

        // maxResults counts visible rows over the pages together: with 50 allowed and 20 a page,
        // page 3 starts at 40 and shows 10 at most.
        while (first + shown < maxResults && !resultSet->Eof()) {
            const std::string path = vb::Trim(vb::TextOf(resultSet->Field("path")));
            const long len = vb::Len(path);
            bool visible = false, document = false;
            std::string link, node, below, extension;
            if (long p = vb::InStr(path, pageMarker, vb::CompareMode::Text); p > 0) {
                // The marker is 13 characters long, and the language and site folders after it
                // take 3 each with their backslashes. For "c:\w\search\html\en\ab\n.html", len is
                // 29 and p is 5, which leaves 6 characters: "n.html".
                const std::string file = vb::Right(path, std::max(0L, len - p - 18));
                const long dot = vb::InStrRev(file, ".");
                node = dot > 0 ? vb::Left(file, dot - 1) : file;
                // The index may name a file whose page the page server does not accept; such a row
                // stays hidden and gets no link.
                visible = pageServer->isPage(node);
                if (visible) link = "page(" + vb::doubleText(pageServer->getPageId(node)) + ")";
            } else if (long q = vb::InStr(path, docMarker, vb::CompareMode::Text); q > 0) {
                document = visible = true;
                // Keeps what follows the marker. One of 14 characters found at position 5 of a
                // path of 30 leaves 30 - 5 - 14 + 1 = 12.
                below = vb::Right(path, std::max(0L, len - q - vb::Len(docMarker) + 1));
                const long dot = vb::InStrRev(below, ".");
                extension = dot > 0 ? vb::Mid(below, dot + 1) : "";
                // The address is written into an attribute: its characters stay text.
                link = "file(" + (server_ ? server_->HTMLEncode(vb::Replace(below, "\\", "/")) : vb::Replace(below, "\\", "/")) + ")";
            }
            if (visible && security) {
                if (!document && pageSecurity) {
                    visible = pageServer->hasAccess(node);
                } else if (document && docSecurity) {
                    // Rights belong to the folder, so the file name is cut off after the last
                    // backslash. A file directly in the documents folder leaves "" and is judged
                    // by docDir itself, which comes from vorpix_doc_dir and not from the value
                    // used for the marker.
                    const long slash = vb::InStrRev(below, "\\");
                    const std::string folder = docDir + vb::Replace(slash > 0 ? vb::Left(below, slash) : "", "\\", "/");
                    visible = pageServer->checkFolderAccess(folder) >= 0;
                }
            }
            if (visible) {
                // The page is full and one more visible row was found. It becomes the first row of
                // the next page, so a bookmark for that page exists only when there is something
                // to show on it.
                if (shown == resultsPerPage) {
                    session_->SetValue("vorpix_search_bookmark" + std::to_string(page + 1), resultSet->Bookmark());
                    break;
                }
                if (shown == 0) session_->SetValue("vorpix_search_bookmark" + pageTo, resultSet->Bookmark());
                rows.addRow(*resultSet, link, document, extension, page == 1 && shown == 0);
                ++shown;
            }
            resultSet->MoveNext();
        }
        // After the break above this is true. With 100 results allowed and 20 a page, page 5
        // reaches 80 + 20 = 100 and offers no next page.
        const bool next = !(shown == 0 || resultSet->Eof() || first + shown >= maxResults);
        const bool previous = page > 1;
        resultHtml = rows.finish(page, resultsPerPage, shown, previous, next);
        // The query and recordset are cached only when there is a page to turn to; a result that
        // fits on one page clears the Session keys.
        if (previous || next) {
            session_->SetValue("vorpix_search_query", Variant(platform::com::ObjectRef(query)));
            session_->SetValue("vorpix_search_recordset", Variant(platform::com::ObjectRef(resultSet)));
        } else {
            clearSearchSession();
        }
        query.reset();
        resultSet.reset();
    });
}

}  // namespace vorpix
