// Search_settings.cpp - a search page's settings and the visitor's choices, made one.
#include "cms/core/Quoting.h"
#include "cms/search/Search.h"
#include "cms/search/SearchInternal.h"
#include "cms/search/SearchPageServer.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/Request.h"
#include "platform/asp/Session.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;
using search::containsNoCase;
using search::judged;
using search::replaceNoCase;

namespace {

// The settings a visitor may choose: request value, and the Session key of the saved choice.
const char* const kChoices[] = {"search_string",       "search_maxResults", "search_resultsPerPage",
                                "search_security",     "search_wordLength", "search_match",
                                "search_derivation",   "search_sortOrder",  "search_properties",
                                "search_pageScopes",   "search_documentScopes", "search_documentTypes"};

// A null or empty column counts as 0. The settings read that as "not decided here" and turn to the
// visitor's choice; for the catalog location it means this installation.
std::int16_t storedInt(Recordset& rs, const char* column) {
    const Variant& v = rs.Fields(column).Value();
    if (v.isNull() || v.isEmpty()) return 0;
    return vb::CInt(v);
}

std::string storedText(Recordset& rs, const char* column) { return vb::TextOf(rs.Fields(column).Value()); }

// "none", "allsites", "currentsite" or the list itself.
std::string scopeChoice(const std::string& v) {
    // These are substring tests in a fixed order, so "current site" gives "currentsite". Empty
    // text comes back empty, and getSearchParameters turns it into "allsites".
    if (containsNoCase(v, "none")) return "none";
    if (containsNoCase(v, "all")) return "allsites";
    if (containsNoCase(v, "current")) return "currentsite";
    return v;
}

std::string scopeStored(std::int16_t code, const std::string& list) {
    // Called for the codes 1 to 4, so the default case stands for 4, the stored list.
    switch (code) {
        case 1: return "none";
        case 2: return "allsites";
        case 3: return "currentsite";
        default: return list;
    }
}

}  // namespace

// Keeps the submitted choices in the Session under the X_ keys. The next new search in
// getSearchParameters prefers them to its own request, provided the search text among them is not
// empty, and empties them once it has used them.
void Search::saveSearchFormParameters() {
    for (const char* key : kChoices) {
        const Variant v = request_ ? request_->Item(key) : Variant();
        session_->SetValue(std::string("X_vorpix_") + key, Variant(vb::TextOf(v)));
    }
}

// Lists the properties a visitor may choose for a site: the built-in names first, then the site's
// own META names in lower case. cleanSearchProperties uses the list to check a choice.
std::string Search::getAllProperties(std::string_view siteCode) {
    return platform::com::guarded("Error in function getAllProperties (Search module) !", [&] {
        const std::string s = vb::LCase(vb::Trim(siteCode));
        // The comma at each end lets the test below compare whole names; both are cut off before
        // the list is returned.
        std::string list = ",- template defined -,ALL,CONTENTS,Author,Comments,Company,Filename,Keywords,Subject,Title,";
        Recordset rs;
        // The site code becomes part of the SQL text, so it has to go through sqlQuote.
        rs.Open("select metaData_name from VORPIX_METADATA where metaData_site = '" + sqlQuote(s) +
                    "' order by metaData_name",
                conn_);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string name = vb::TextOf(rs.Fields("metaData_name").Value());
            // The comparison ignores case, so a META name "AUTHOR" is not added beside the
            // built-in "Author".
            if (!containsNoCase(list, "," + name + ",")) list += vb::LCase(name) + ",";
        }
        rs.Close();
        return list.substr(1, list.size() - 2);
    });
}

// Walks through the offered names and keeps the chosen ones, so unknown names and duplicates fall
// away and the result has the order of the offer. If "foo" is not offered, "title,foo,author"
// becomes "author,title".
void Search::cleanSearchProperties() {
    platform::com::guarded("Error in function cleanSearchProperties (Search module) !", [&] {
        const std::string offered = vb::LCase(getAllProperties(site));
        const std::string chosen = "," + vb::LCase(properties) + ",";
        std::vector<std::string> kept;
        for (const std::string& entry : vb::Split(offered, ",")) {
            const std::string e = vb::Trim(entry);
            if (!e.empty() && chosen.find("," + e + ",") != std::string::npos) kept.push_back(e);
        }
        properties = vb::Join(kept, ",");
    });
}

// Fills the settings the rest of the search works with. A page turn reads them back from the
// Session; a new search takes them from the page's row in VORPIX_SEARCH and, where that leaves
// them open, from the visitor. Problems are reported in search_error with an early return, and
// fillResults checks that text before it does anything else.
void Search::getSearchParameters() {
    platform::com::guarded("Error in function getSearchParameters (Search module) !", [&] {
        search_error.clear();
        const std::string referer = vb::LCase(request_ ? request_->ServerVariables("http_referer") : "");
        const std::string turnTo = vb::Trim(vb::TextOf(request_ ? request_->Item("search_pageTo") : Variant()));

        // A page turn needs both a page number and a referer naming search.asp; without either one
        // the request counts as a new search.
        if (referer.find("search.asp") != std::string::npos && !turnTo.empty()) {
            // A page turn reads the cached search only.
            newSearch = false;
            pageTo = vb::LCase(turnTo);
            searchString = vb::TextOf(session_->Value("vorpix_search_string"));
            auto intOf = [&](const char* key) {
                const Variant v = session_->Value(key);
                // Empty text counts as 0 and does not reach the conversion.
                return vb::TextOf(v).empty() ? std::int16_t(0) : vb::CInt(v);
            };
            maxResults = intOf("vorpix_search_maxResults");
            resultsPerPage = intOf("vorpix_search_resultsPerPage");
            auto boolOf = [&](const char* key) {
                const Variant v = session_->Value(key);
                return !vb::TextOf(v).empty() && vb::CBool(v);
            };
            security = boolOf("vorpix_search_security");
            pageSecurity = boolOf("vorpix_search_pageSecurity");
            docSecurity = boolOf("vorpix_search_docSecurity");
            auto emptyKey = [&](const std::string& key) {
                const Variant v = session_->Value(key);
                return !v.isObject() && vb::TextOf(v).empty();
            };
            // pageTo comes from the request and becomes part of a Session key. Demanding a saved
            // bookmark under that key refuses pages that were not reached before, as well as text
            // that is no page number.
            if (searchString.empty() || pageTo.empty() || emptyKey("vorpix_search_bookmark1") ||
                emptyKey("vorpix_search_recordset") || emptyKey("vorpix_search_query") ||
                emptyKey("vorpix_search_bookmark" + pageTo))
                search_error = "Search parameters not found !";
            return;
        }

        // 1. A new search: the saved choices when there are any, else the request's values.
        newSearch = true;
        pageTo = "1";
        // The search text decides for the whole set: either the saved choices are used throughout
        // or the request's values, without mixing the two.
        const bool saved = !vb::TextOf(session_->Value("X_vorpix_search_string")).empty();
        auto choice = [&](const char* key) -> Variant {
            if (saved) return session_->Value(std::string("X_vorpix_") + key);
            return request_ ? request_->Item(key) : Variant();
        };

        // 2. The search page's row.
        Recordset rs;
        rs.Open("select * from VORPIX_SEARCH where search_pageId = " + vb::doubleText(pageId), conn_);
        if (rs.Eof()) {
            search_error = "Search parameters not found !";
            return;
        }

        // 3. The catalog.
        catalogName = vb::LCase(vb::Trim(storedText(rs, "search_catalogName")));
        if (catalogName.empty()) {
            search_error = "Missing catalog name !";
            return;
        }
        searchRoot.clear();
        // 0 searches below this installation's folder, 1 the share of another server. The paths of
        // scopes and results are built on searchRoot, so both cases use backslashes.
        switch (storedInt(rs, "search_catalogLocation")) {
            case 0:
                searchRoot = vb::Replace(vb::TextOf(application_->Value("vorpix_install_path")), "/", "\\");
                break;
            case 1: {
                const std::string server = vb::LCase(vb::Trim(storedText(rs, "search_serverName")));
                std::string share = vb::Replace(vb::LCase(vb::Trim(storedText(rs, "search_webshare"))), "/", "\\");
                if (server.empty() || share.empty()) {
                    search_error = "Missing servername and/or webshare !";
                    return;
                }
                // Brings the share into the form "\\srv\web\", whether or not the stored text has
                // the leading and closing backslashes. Folder names are later appended to it
                // directly.
                if (share.rfind("\\\\", 0) != 0) share = "\\\\" + share;
                if (share.back() != '\\') share += "\\";
                catalogName = "query://" + server + "/" + catalogName;
                searchRoot = share;
                break;
            }
            default: break;
        }

        // 4. The search text.
        std::string text = saved ? vb::Trim(vb::TextOf(choice("search_string")))
                                 : vb::Left(vb::Trim(vb::TextOf(choice("search_string"))), 250);
        // Commas part words just as blanks do, and runs of blanks shrink to one: "red, blue"
        // becomes "red blue".
        text = vb::Replace(text, ",", " ");
        while (text.find("  ") != std::string::npos) text = vb::Replace(text, "  ", " ");
        searchString = text;
        if (searchString.empty()) {
            search_error = "Search string is empty !";
            return;
        }

        // 5. The settings; the stored value decides, the visitor where it leaves them open. A
        // visitor's number past the 16-bit range is a refusal of its own, never a failed page.
        std::int16_t n = 0;
        bool outOfRange = false;
        // Returns true when the text is a number and leaves its value in n. Other text gives
        // false, and the caller takes its default; a number that is too large also sets
        // outOfRange, which each caller checks right after.
        auto visitorNumber = [&](const std::string& v) {
            const search::NumberText read = search::readNumber(v, n);
            if (read == search::NumberText::OutOfRange) outOfRange = true;
            return read == search::NumberText::Number;
        };
        constexpr const char* kOutOfRange = "Search parameter out of range !";
        std::int16_t stored = storedInt(rs, "search_maxResults");
        if (stored > 0) {
            maxResults = stored;
        } else {
            const std::string v = judged(choice("search_maxResults"));
            // Text that is no number, zero and negative numbers all give 100.
            maxResults = visitorNumber(v) && n > 0 ? n : std::int16_t(100);
            if (outOfRange) {
                search_error = kOutOfRange;
                return;
            }
        }

        stored = storedInt(rs, "search_resultsPerPage");
        // A stored -1 puts the whole result on one page, as "all" does when the visitor chooses.
        // Both copy maxResults, so that has to be settled first.
        if (stored == -1) {
            resultsPerPage = maxResults;
        } else if (stored > 0) {
            resultsPerPage = stored;
        } else {
            const std::string v = judged(choice("search_resultsPerPage"));
            if (v == "all") resultsPerPage = maxResults;
            else resultsPerPage = visitorNumber(v) && n > 0 ? n : std::int16_t(20);
            if (outOfRange) {
                search_error = kOutOfRange;
                return;
            }
        }

        stored = storedInt(rs, "search_security");
        // The codes 1 and 2 switch filtering on and off. With another code, anything but "false"
        // from the visitor means on.
        if (stored == 1) security = true;
        else if (stored == 2) security = false;
        else security = judged(choice("search_security")) != "false";
        // A visitor's results are always filtered by what the visitor may see; the page's own
        // setting and the visitor's choice only decide it in the administration.
        if (mode.empty()) security = true;

        stored = storedInt(rs, "search_wordLength");
        if (stored > 0) {
            wordLength = std::to_string(stored);
        } else {
            const std::string v = judged(choice("search_wordLength"));
            // Stays text, because getQuery reads the number from it again. Anything below 1
            // becomes "1", which keeps words of every length.
            wordLength = visitorNumber(v) && n >= 1 ? v : "1";
            if (outOfRange) {
                search_error = kOutOfRange;
                return;
            }
        }

        stored = storedInt(rs, "search_match");
        if (stored >= 1 && stored <= 3) {
            match = stored == 1 ? "somewords" : stored == 2 ? "allwords" : "phrase";
        } else {
            const std::string v = judged(choice("search_match"));
            // Part of a name is enough, so "all" and "allwords" choose the same. Empty or unknown
            // text falls back to "somewords".
            match = v.empty() || containsNoCase(v, "some") ? "somewords"
                    : containsNoCase(v, "all")              ? "allwords"
                    : containsNoCase(v, "phrase")           ? "phrase"
                                                            : "somewords";
        }

        stored = storedInt(rs, "search_derivation");
        if (stored >= 1 && stored <= 3) {
            derivation = stored == 1 ? "none" : stored == 2 ? "prefix" : "stemming";
        } else {
            const std::string v = judged(choice("search_derivation"));
            // Works like the match setting above, with "none" as the fallback.
            derivation = v.empty() || containsNoCase(v, "none") ? "none"
                         : containsNoCase(v, "prefix")           ? "prefix"
                         : containsNoCase(v, "stemming")         ? "stemming"
                                                                 : "none";
        }

        stored = storedInt(rs, "search_sortOrder");
        if (stored == 1) sortOrder = "rank,title";
        else if (stored == 2) sortOrder = "title";
        else {
            // Names need no check at this point, because buildSortOrder drops those that are not
            // among the sortable columns.
            const std::string v = vb::Replace(judged(choice("search_sortOrder")), ",,", ",");
            sortOrder = v.empty() ? "rank,title" : v;
        }

        const std::string storedProperties = judged(rs.Fields("search_properties").Value());
        // A stored list is taken as it is. If it contains the "template defined" entry, the
        // visitor chooses, and the choice is cut down to the properties offered for the site.
        if (!containsNoCase(storedProperties, "- template defined -") &&
            !containsNoCase(storedProperties, "-templatedefined-")) {
            properties = storedProperties;
        } else {
            properties = vb::Replace(judged(choice("search_properties")), ",,", ",");
            cleanSearchProperties();
        }

        stored = storedInt(rs, "search_includePages");
        // The codes 1 to 4 settle the scope in the page's row; with another value the visitor's
        // choice is used. Documents follow the same scheme.
        pageScopes = stored >= 1 && stored <= 4 ? scopeStored(stored, storedText(rs, "search_pageScopes"))
                                                : scopeChoice(judged(choice("search_pageScopes")));
        stored = storedInt(rs, "search_includeDocuments");
        documentScopes = stored >= 1 && stored <= 4 ? scopeStored(stored, storedText(rs, "search_documentScopes"))
                                                    : scopeChoice(judged(choice("search_documentScopes")));
        if (pageScopes.empty()) pageScopes = "allsites";
        if (documentScopes.empty()) documentScopes = "allsites";
        // addSearchScopes compares the document entries with a path written in backslashes, so
        // both lists are brought to that form here.
        pageScopes = vb::Replace(pageScopes, "/", "\\");
        documentScopes = vb::Replace(documentScopes, "/", "\\");

        // 6.
        if (pageScopes == "none" && documentScopes == "none") {
            // With neither pages nor documents wanted, no scope could be added to the query.
            search_error = "Missing search scopes !";
            return;
        }

        // 7. Document types.
        documentTypes.clear();
        if (documentScopes != "none") {
            stored = storedInt(rs, "search_includeDocumentTypes");
            if (stored == 1) {
                documentTypes = "alltypes";
            } else {
                // The code 2 takes the stored types, another one the visitor's. Dots are removed
                // because getQuery skips a type that contains one: ".pdf,.doc" becomes "pdf,doc".
                const std::string v = vb::Replace(
                    stored == 2 ? judged(rs.Fields("search_documentTypes").Value()) : judged(choice("search_documentTypes")),
                    ".", "");
                documentTypes = containsNoCase(v, "alltypes") ? "alltypes" : v;
            }
        }
        // Also covers a search without documents, so getQuery then builds no type filter.
        if (documentTypes.empty()) documentTypes = "alltypes";
        rs.Close();

        // Finishing the property list.
        if (properties.empty()) {
            properties = "all,filename";
        } else {
            // The outer commas make the replacements hit whole names, so "title" changes but
            // "subtitle" does not.
            std::string p = "," + properties + ",";
            for (auto [from, to] : {std::pair{",title,", ",doctitle,"}, {",keywords,", ",dockeywords,"},
                                    {",author,", ",docauthor,"}, {",subject,", ",docsubject,"}})
                p = replaceNoCase(p, from, to);
            // Comments and company are searched under both names, so the doc form is added and
            // nothing is replaced. "title,comments" ends as "doctitle,comments,,doccomments";
            // getQuery skips the empty entry in between.
            if (containsNoCase(p, ",comments,")) p += ",doccomments,";
            if (containsNoCase(p, ",company,")) p += ",doccompany,";
            // A search in "all" is extended to the file name, unless filename was chosen already.
            if (!containsNoCase(p, ",filename,")) p = replaceNoCase(p, ",all,", ",all,filename,");
            properties = p.substr(1, p.size() - 2);
        }

        // 8. Security.
        if (!mode.empty()) security = false;
        pageSecurity = docSecurity = security;
        // The checks for each result row cost time, so the flags are switched off again where no
        // restriction can apply. Filtering needs the extranet switched on and at least three user
        // groups.
        if (security) {
            const Variant extranet = application_->Value("vorpix_extranet");
            bool on = !vb::TextOf(extranet).empty() && vb::CBool(extranet);
            if (on) {
                Recordset groups;
                groups.Open("select count(*) as total from VORPIX_USERGROUPS", conn_);
                on = vb::CDbl(groups.Fields("total").Value()) > 2;
            }
            if (!on) {
                security = pageSecurity = docSecurity = false;
            } else {
                Recordset pages;
                pages.Open("select count(*) as total from VORPIX_PAGES_GROUPS_LIVE where groupId > 1", conn_);
                // Page rights matter once some live page is assigned to a group above 1; otherwise
                // the row loop skips the access check for pages.
                pageSecurity = vb::CDbl(pages.Fields("total").Value()) > 0;
                const Variant docOn = application_->Value("vorpix_doc_security");
                // Document rights need their own switch as well as a document folder assigned to a
                // group above 1.
                docSecurity = false;
                if (!vb::TextOf(docOn).empty() && vb::CBool(docOn)) {
                    Recordset folders;
                    folders.Open("select count(*) as total from VORPIX_FOLDERS_GROUPS where fld_type = 'doc' and "
                                 "groupId > 1",
                                 conn_);
                    docSecurity = vb::CDbl(folders.Fields("total").Value()) > 0;
                }
                // If neither kind is restricted, filtering is off as a whole.
                security = pageSecurity || docSecurity;
            }
        }

        // 9. The saved choices are used up; the effective values are kept for page turns.
        for (const char* key : kChoices) session_->SetValue(std::string("X_vorpix_") + key, Variant(""));
        // A page turn reads back these six values, so they have to be the effective ones, after
        // defaults and security are settled. The numbers and flags must match the cached
        // recordset, since the first row of a page is worked out from resultsPerPage.
        session_->SetValue("vorpix_search_string", Variant(searchString));
        session_->SetValue("vorpix_search_maxResults", Variant(maxResults));
        session_->SetValue("vorpix_search_resultsPerPage", Variant(resultsPerPage));
        session_->SetValue("vorpix_search_security", Variant(security));
        session_->SetValue("vorpix_search_pageSecurity", Variant(pageSecurity));
        session_->SetValue("vorpix_search_docSecurity", Variant(docSecurity));
    });
}

}  // namespace vorpix
