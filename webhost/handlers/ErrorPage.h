// ErrorPage.h - "/error.asp?pageId=N&error=WORD[&onlineFrom=yyyymmdd]", the public error page
// the page server sends visitors to.
//
// The page says what the error word means (ErrorPages.h) with the word's HTTP status: 404 for
// "page_not_found" and "page_offline", 403 for "no_login", 500 for the missing template, base
// template and application; an unknown or missing word is 400. Nothing of the query reaches
// the page unencoded.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerErrorPage(HandlerTable& table);

}  // namespace webhost
