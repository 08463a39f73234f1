// SearchPage.h - "/vorpix_search/": the site's search page, where the library's search addresses
// lead.
//
// "/vorpix_search/search.asp?pageId=N&search_string=..." runs the library's search
// ("vorpix_3_1.Search", loadResults) for the search page N (an application page with search
// settings) over the results template "wwwroot/vorpix_search/search.html" of the installation,
// and answers the page it renders; the template's tag "search_pageId" receives N and
// "search_error" the search's refusal, HTML-encoded, or "No results !" when the search found only
// hits the visitor may not see (its block "search_empty" stays then, without a refusal). The search turns pages only for requests
// that come from a page whose address holds "search.asp", so "/vorpix_search/" and its index
// lead there with their query. Other files of the folder (style sheets, images) are static files,
// and so is the whole folder of an installation without a results template (search.asp answers
// 404 there).
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerSearchPage(HandlerTable& table);

}  // namespace webhost
