// SearchPage.cpp - the search page of the site.
#include "webhost/handlers/SearchPage.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/ado/Connection.h"
#include "platform/asp/Request.h"
#include "platform/asp/Response.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/vb/Conversions.h"
#include "webhost/AspBinding.h"
#include "webhost/ConnectionPool.h"
#include "webhost/Exchange.h"
#include "webhost/VisitorState.h"
#include "webhost/WebApplication.h"

namespace webhost {

namespace {

constexpr std::string_view searchProgId = "vorpix_3_1.Search";

// The search page's id: the leading digits of the value ("11" of "11, 11").
std::string pageIdOf(const std::string& value) {
    std::string id;
    for (char c : value) {
        if (std::isdigit(static_cast<unsigned char>(c))) id += c;
        else if (!id.empty() || (c != ' ' && c != '\t')) break;
    }
    return id.size() > 9 ? std::string() : id;
}

std::string replaceAll(std::string text, const std::string& find, const std::string& with) {
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size()))
        text.replace(at, find.size(), with);
    return text;
}

// The text without the template block `name` (its markers and all); the text itself when it has none.
std::string withoutBlock(std::string text, const std::string& name) {
    const std::string start = "<!--!" + name + "_start!-->", end = "<!--!" + name + "_end!-->";
    const std::size_t from = text.find(start);
    const std::size_t to = from == std::string::npos ? from : text.find(end, from);
    if (to == std::string::npos) return text;
    return text.erase(from, to + end.size() - from);
}

class SearchPage : public Handler {
public:
    std::string_view name() const override { return "search page"; }

    Answer handle(Exchange& ex) override {
        const std::string& path = ex.target.path;
        const bool entry = path == "/vorpix_search/" || path == "/vorpix_search/index.html";
        if (!entry && path != "/vorpix_search/search.asp") return Answer::declined();
        // Without a results template the folder is a folder of static pages like any other.
        std::ifstream in(ex.app.webRoot / "vorpix_search" / "search.html", std::ios::binary);
        if (!in) return entry ? Answer::declined() : Answer::status(404);
        if (entry) {
            ex.redirect("/vorpix_search/search.asp" + (ex.target.query.empty() ? "" : "?" + ex.target.query));
            return Answer::handled();
        }
        std::ostringstream text;
        text << in.rdbuf();

        AspContext& asp = ex.asp();
        std::string pageId = pageIdOf(platform::vb::TextOf(asp.request().Item("pageId")));
        const std::string page = replaceAll(text.str(), "<!--!search_pageId!-->", pageId);

        auto lease = ex.app.connections->borrow();
        auto search = platform::com::ObjectRegistry::instance().create(searchProgId);
        std::vector<platform::com::Variant> args{platform::com::Variant(lease.connection())};
        search->call("connect", args);
        std::vector<platform::com::Variant> run{platform::com::Variant(pageId.empty() ? "0" : pageId),
                                                platform::com::Variant(""), platform::com::Variant(page)};
        std::string html = platform::vb::TextOf(search->call("loadResults", run));
        std::string refusal = platform::vb::TextOf(search->get("search_error"));
        // Hits the visitor may not see are left out without a refusal: when none is left, the
        // page says so as it does for words found nowhere.
        if (refusal.empty() && html.find("<!--!search_empty_start!-->") != std::string::npos) refusal = "No results !";
        html = replaceAll(html, "<!--!search_error!-->", platform::asp::htmlEncode(refusal));
        // A visitor who has not searched yet (no words, no page turn) is greeted without a refusal.
        if (asp.request().Item("search_string").isEmpty() && asp.request().Item("search_pageTo").isEmpty())
            html = withoutBlock(html, "search_empty");
        html = showVisitorState(std::move(html), visitorLoggedIn(ex));
        asp.response().SetContentType("text/html");
        asp.response().Write(html);
        return Answer::handled();
    }
};

}  // namespace

void registerSearchPage(HandlerTable& table) {
    table.mount(Route::folder("/vorpix_search/", getAndPost), std::make_unique<SearchPage>());
}

}  // namespace webhost
