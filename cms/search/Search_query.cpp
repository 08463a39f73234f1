// Search_query.cpp - the result columns, the sort order, the query text and the scopes of a search.
#include "cms/files/FilesInternal.h"
#include "cms/search/Search.h"
#include "cms/search/SearchInternal.h"
#include "cms/search/SearchPageServer.h"
#include "platform/asp/Application.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/search/Query.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::guarded;
using platform::com::Variant;
using platform::fso::FileSystemObject;
using search::containsNoCase;
using search::replaceNoCase;

namespace {

// A folder named below the search root, as this machine reaches it: another server's share
// ("\\\\server\\share\\...") is its mounted folder (the installation's share root); "" when the
// names are no plain names.
std::string localFolder(const platform::asp::Application& application, const std::string& folder) {
    // A path without the leading double backslash is already local, so only its separators change.
    if (folder.rfind("\\\\", 0) != 0) return vb::Replace(folder, "\\", "/");
    // Splits into server, share and the folders below: "\\srv\web\docs\ab" gives srv, web, docs
    // and ab. Fewer than two parts name no share, and the empty result makes addSearchScopes skip
    // the folder.
    const auto parts = vb::Split(folder.substr(2), "\\");
    if (parts.size() < 2) return "";
    const std::string root = files::shareRoot(application, parts[0], parts[1]);
    if (root.empty()) return "";
    std::string out = root;
    // The folders are appended straight to root, which must therefore end in a separator. Empty
    // parts, from a trailing or doubled backslash, are skipped.
    for (std::size_t i = 2; i < parts.size(); ++i)
        if (!parts[i].empty()) out += parts[i] + "/";
    return out;
}

// A blank is dropped when the output already ends in one, and Trim takes off what is left at the
// ends. getQuery needs single blanks because joined turns each of them into an operator; a doubled
// one would put two operators in a row.
std::string collapseBlanks(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return vb::Trim(out);
}

// The words of a term joined by `op`; "" leaves them as they are.
std::string joined(const std::string& words, const std::string& with, const std::string& tail = "") {
    // The tail closes the last word, which has no blank after it: "red car" with "* AND " and "*"
    // becomes "red* AND car*".
    return vb::Replace(words, " ", with) + tail;
}

}  // namespace

// Starts from the fixed columns and adds the META names of the site that pass the tests below.
// Must run before buildSortOrder, which picks its sort entries from columnList. A failure is not
// thrown on: it sets search_error, and loadResults discards the result when it finds that text.
void Search::defineQueryColumns() {
    try {
        columnList = search::kFixedColumns;
        const Variant tags = pageServer->getMetaTags(site);
        if (!tags.isArray()) return;
        const auto& columns = tags.asArray();
        // The names are expected as an array in the second element; with another shape the search
        // runs on the fixed columns alone.
        if (columns.size() < 2 || !columns[1].isArray()) return;
        for (const Variant& entry : columns[1].asArray()) {
            const std::string name = vb::Replace(vb::LCase(vb::Trim(vb::TextOf(entry))), " ", "");
            // The sort order and the property list address these three as docsubject, docauthor
            // and dockeywords, so no META column is defined for them.
            if (name.empty() || name == "subject" || name == "author" || name == "keywords") continue;
            if (containsNoCase("," + columnList + ",", "," + name + ",")) continue;
            // A META name is the column's name and the property it reads; odd names stay out.
            if (!search::isPlainName(name)) continue;
            query->DefineColumn(name + " (dbtype_wstr) = d1b5d3f0-c0b3-11cf-9a92-00a0c908dbf1 " + name);
            columnList += ", " + name;
        }
    } catch (const platform::com::ResponseEnd&) {
        // ResponseEnd has to get past the catch-all below, which would turn it into a search
        // error.
        throw;
    } catch (...) {
        columnList.clear();
        search_error = "Error initializing query columns !";
    }
}

// Reduces the wanted order to columns the query has. With doctitle among them, "rank,Title,path"
// first becomes ",rank,doctitle,path," and ends as "rank[d],doctitle"; path is dropped because it
// is taken out of the sortable names.
void Search::buildSortOrder() {
    try {
        if (sortOrder.empty()) return;
        // The outer commas let the lookup below match whole names; the blanks columnList has after
        // its commas would defeat that, so they go.
        std::string sortable = "," + vb::Replace(vb::LCase(columnList), " ", "") + ",";
        // Putting one comma back keeps the neighbours apart. rank is taken out as well, but comes
        // in again through its own test below.
        for (const char* fixed : {",characterization,", ",path,", ",size,", ",write,", ",rank,"})
            sortable = vb::Replace(sortable, fixed, ",");
        std::string order = "," + vb::LCase(sortOrder) + ",";
        for (auto [from, to] : {std::pair{",title,", ",doctitle,"}, {",keywords,", ",dockeywords,"},
                                {",author,", ",docauthor,"}, {",subject,", ",docsubject,"},
                                {",comments,", ",doccomments,"}, {",company,", ",doccompany,"}})
            order = vb::Replace(order, from, to);
        order = order.substr(1, order.size() - 2);
        std::string result;
        for (const std::string& raw : vb::Split(order, ",")) {
            const std::string entry = vb::Trim(raw);
            // The first four letters decide, so "rank" and "rank[a]" both end as descending rank.
            if (vb::Left(entry, 4) == "rank") result += ",rank[d]";
            else if (!entry.empty() && sortable.find("," + entry + ",") != std::string::npos) result += "," + entry;
        }
        sortOrder = result.empty() ? "" : result.substr(1);
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        sortOrder.clear();
        search_error = "Error initializing sort order !";
    }
}

// Builds queryText from two halves joined by AND: the words, asked of each property, and a file
// name filter made from the page scopes and document types. For the properties "all,filename", the
// words "red car" and match "allwords", the first half is "((@all red AND car) OR (@filename red
// AND car))".
void Search::getQuery() {
    guarded("Error in function getQuery (Search module) !", [&] {
        // Emptied first and filled at the very end, so an early return or a failure leaves it
        // empty and fillResults refuses the search.
        queryText.clear();
        const bool pageList = !pageScopes.empty() && pageScopes != "none" && pageScopes != "allsites" &&
                              pageScopes != "currentsite";

        // 1. The page filter: each scope is a tree path (others are dropped), with "+" or "++".
        std::string pageFilter;
        if (pageList) {
            std::vector<std::string> parts;
            for (const std::string& raw : vb::Split(pageScopes, ",")) {
                std::string entry = vb::LCase(vb::Trim(raw));
                if (entry.empty()) continue;
                std::string mark;
                // "++" has to be tested before "+", since it ends in "+" too. The length of the
                // mark is then cut off to leave the node.
                if (vb::Right(entry, 2) == "++") mark = "++";
                else if (vb::Right(entry, 1) == "+") mark = "+";
                const std::string node = entry.substr(0, entry.size() - mark.size());
                if (!search::isTreePath(node)) continue;
                if (mark == "++") {
                    // The wildcard follows the node directly, so this takes the node's own page
                    // and whatever file name starts the same way.
                    parts.push_back("#filename=" + node + "*.html");
                } else if (mark == "+") {
                    parts.push_back("#filename=" + node + ".html");
                    // Besides the page itself, "+" takes names with a dot and exactly two more
                    // characters after the node.
                    parts.push_back("#filename=" + node + ".??.html");
                } else {
                    parts.push_back("#filename=" + node + ".html");
                }
            }
            // A list left without a valid entry finds no page (never every page): no file name holds "/".
            pageFilter = parts.empty() ? "(#filename=/)" : "(" + vb::Join(parts, " OR ") + ")";
        }

        // 2. The document types: extensions only.
        std::string typeFilter;
        // For example, "pdf, DOC" becomes "(#filename=*.pdf OR #filename=*.doc)".
        if (!documentTypes.empty() && documentTypes != "alltypes") {
            std::vector<std::string> parts;
            for (const std::string& raw : vb::Split(documentTypes, ",")) {
                const std::string type = vb::LCase(vb::Trim(raw));
                if (!type.empty() && search::isPlainName(type) && type.find('.') == std::string::npos)
                    parts.push_back("#filename=*." + type);
            }
            if (!parts.empty()) typeFilter = "(" + vb::Join(parts, " OR ") + ")";
        }

        // 3. The scope filter.
        std::string scopeFilter;
        if (pageScopes == "none") {
            scopeFilter = typeFilter;
        } else if (!pageList) {
            // Pages are .html files, so the type filter alone would shut them out.
            if (!typeFilter.empty()) scopeFilter = "(" + typeFilter + " OR #filename=*.html)";
        } else if (!typeFilter.empty()) {
            // The NOT part keeps a document type of "html" from letting in pages that are not on
            // the list.
            scopeFilter = "(" + pageFilter + " OR (" + typeFilter + " AND NOT #filename=*.html))";
        } else {
            scopeFilter = "(" + pageFilter + " OR NOT #filename=*.html)";
        }

        // 4. The words: the searched text only ever supplies search terms.
        std::string words = vb::LCase(searchString);
        // Characters with a meaning in the query language become blanks and so part words:
        // "red&blue" is searched as "red blue".
        for (char& c : words)
            if (std::string_view("(){}\"@#$=<>!&|~*\\,").find(c) != std::string_view::npos || c == '\t' || c == '\r' ||
                c == '\n')
                c = ' ';
        if (match != "phrase") {
            // The added blanks let an operator word match at either end of the text. A phrase
            // skips this step because its words stand in quotes, where "and" is plain text.
            words = " " + words + " ";
            // One pass is not enough for repeated operators, which share a blank: " and and "
            // becomes " and " after the first replacement and " " after the second.
            for (const char* op : {" and ", " or ", " not ", " near "})
                while (words.find(op) != std::string::npos) words = vb::Replace(words, op, " ");
            words = collapseBlanks(words);
            std::int16_t n = 0;
            // With wordLength "3", "go to paris" keeps "paris". If no word is long enough, words
            // ends up empty and no query is built.
            if (search::asNumber(wordLength, n)) {
                std::vector<std::string> kept;
                for (const std::string& w : vb::Split(words, " "))
                    if (!w.empty() && vb::Len(w) >= n) kept.push_back(w);
                words = vb::Join(kept, " ");
            }
        } else {
            words = collapseBlanks(words);
        }

        // 5.
        if (words.empty()) return;
        // Runs after the check for empty words, and gets the cleaned words rather than the typed
        // text. Page turns do not come here, since fillResults calls getQuery for a new search.
        logSearch(vb::doubleText(pageId), words, match);
        std::string mark = "@", term;
        if (match == "phrase") {
            term = "\"" + words + "\"";
        } else if (match == "allwords") {
            if (derivation == "prefix") term = joined(words, "* AND ", "*");
            else if (derivation == "stemming") mark = "$", term = joined(words, " AND ");
            else term = joined(words, " AND ");
        } else {
            // Stemming changes the mark to "$" and here leaves the words parted by blanks, without
            // OR.
            if (derivation == "prefix") term = joined(words, "* OR ", "*");
            else if (derivation == "stemming") mark = "$", term = words;
            else term = joined(words, " OR ");
        }
        std::vector<std::string> parts;
        for (const std::string& raw : vb::Split(properties, ",")) {
            const std::string property = vb::LCase(vb::Trim(raw));
            if (property.empty() || !search::isPlainName(property)) continue;
            parts.push_back("(" + mark + property + " " + term + ")");
        }
        const std::string propertyPart = parts.empty() ? "" : "(" + vb::Join(parts, " OR ") + ")";
        // If both halves are empty, queryText stays empty and the search is refused.
        if (!propertyPart.empty() && !scopeFilter.empty()) queryText = propertyPart + " AND " + scopeFilter;
        else queryText = propertyPart.empty() ? scopeFilter : propertyPart;
    });
}

// Tells the query which folders to look in, first for pages, then for documents. fillResults
// checks afterwards that at least one scope was added.
void Search::addSearchScopes() {
    std::string kind = "page";
    try {
        const std::string mirror = searchRoot + "search\\html\\" + lang;
        // A list of page scopes also gets the whole language folder; the file name filter from
        // getQuery narrows it down to the listed pages.
        if (pageScopes == "currentsite") platform::search::Util::AddScopeToQuery(*query, mirror + "\\" + site, "DEEP");
        else if (pageScopes != "none") platform::search::Util::AddScopeToQuery(*query, mirror, "DEEP");

        kind = "document";
        // The site code and the listed folders are appended directly, so vorpix_docDir has to end
        // in a separator.
        const std::string docs =
            searchRoot + "wwwroot\\" + vb::Replace(vb::TextOf(application_->Value("vorpix_docDir")), "/", "\\");
        if (documentScopes == "none") return;
        if (documentScopes == "allsites") return platform::search::Util::AddScopeToQuery(*query, docs, "DEEP");
        if (documentScopes == "currentsite") return platform::search::Util::AddScopeToQuery(*query, docs + site, "DEEP");
        FileSystemObject fso;
        for (const std::string& raw : vb::Split(vb::Replace(documentScopes, "/", "\\"), ",")) {
            std::string entry = vb::LCase(vb::Trim(raw));
            if (entry.empty()) continue;
            std::string depth = "SHALLOW";
            // A trailing "+" includes the subfolders: "ab\12+" is searched as "ab\12" with depth
            // DEEP.
            if (vb::Right(entry, 1) == "+") {
                entry.pop_back();
                depth = "DEEP";
            }
            // A folder of the documents: a site code and folder ids, below the documents folder
            // (given whole or from there); nothing else of the file system is searched.
            const std::string docsLower = vb::LCase(docs);
            if (entry.rfind(docsLower, 0) == 0) entry = entry.substr(docsLower.size());
            if (!entry.empty() && entry[0] == '\\') entry.erase(0, 1);
            if (!search::isFolderScope(vb::Replace(entry, "\\", "/"))) continue;
            const std::string folder = docs + entry;
            // The folder is looked up by its path on this machine, but handed to the query in its
            // form below searchRoot, the form in which result paths come back.
            const std::string here = localFolder(*application_, folder);
            if (!here.empty() && fso.FolderExists(here)) platform::search::Util::AddScopeToQuery(*query, folder, depth);
        }
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        // kind tells which half failed. Scopes added before the failure stay in the query, yet the
        // text set here still makes loadResults refuse the result.
        search_error = "Error adding " + kind + " scope !";
    }
}

}  // namespace vorpix
