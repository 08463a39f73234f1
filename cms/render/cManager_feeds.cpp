// cManager_feeds.cpp - HTML and XML feeds of a website for the administration: whether a name is
// taken, the list, the deletion of a feed no body uses, and the feed bodies themselves.
//
// The two kinds are twins over their own tables; one description of each kind drives the check,
// the list and the deletion. The bodies are produced by FeedBodies.h, shared with the public page
// server; here they show the administration's error frame, in the administrator's language.
//
// A deletion needs a logged-in administrator who holds the edit right of the feeds' function on
// the feed's site, takes the feed's edit lock, and deletes in one transaction on a connection of
// its own, where the usage test is made again so that a body set up meanwhile keeps its feed.
#include "cms/core/cManager.h"

#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/pageserver/FeedBodies.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/rights/AdminTasks.h"
#include "platform/asp/Request.h"
#include "platform/asp/Server.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::read;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;

namespace {

struct FeedKind {
    const char* table;
    int bodyType;
    const char* lockWord;
    const char* auditWord;
    rights::AdminTask task;
};
constexpr FeedKind kHtml{"VORPIX_FEEDS_HTML", 2, "HTMLfeed", "HTML feed", rights::AdminTask::HtmlFeeds};
constexpr FeedKind kXml{"VORPIX_FEEDS_XML", 3, "XMLfeed", "XML feed", rights::AdminTask::XmlFeeds};

std::string checkFeed(const Variant& conn, const FeedKind& kind, std::string_view site, std::string_view lang,
                      std::string_view name, std::int16_t feedId) {
    std::string sql = std::string("select feedId from ") + kind.table + " where feedSite = '" + sqlQuote(site) +
                      "' and feedLang = '" + sqlQuote(lang) + "' and feedName = N'" + sqlQuote(name) + "'";
    if (feedId != 0) sql += " and feedId <> " + std::to_string(feedId);
    return read(conn, sql).Eof() ? "0" : "1";
}

Variant feedList(const Variant& conn, const FeedKind& kind, std::string_view site, std::string_view lang) {
    VariantTable table(4);
    for (auto rs = read(conn, std::string("select feedId, feedName, feedDescription from ") + kind.table +
                                  " where feedSite = '" + sqlQuote(vb::Trim(site)) + "' and feedLang = '" +
                                  sqlQuote(vb::LCase(vb::Trim(lang))) + "' order by feedName");
         !rs.Eof(); rs.MoveNext()) {
        std::size_t row = table.addRow();
        table.at(0, row) = rs["feedId"].Value();
        table.at(1, row) = rs["feedName"].Value();
        table.at(2, row) = rs["feedDescription"].Value();
    }
    if (table.rows() == 0) return Variant("");
    return table.toVariant();
}

bool feedInUse(const Variant& conn, const FeedKind& kind, std::int16_t feedId) {
    const std::string where =
        " where bodyType = " + std::to_string(kind.bodyType) + " and feedId = " + std::to_string(feedId);
    return !read(conn, "select pageId from VORPIX_BODIES_DESIGN" + where).Eof() ||
           !read(conn, "select pageId from VORPIX_BODIES_LIVE" + where).Eof();
}

}  // namespace

std::string cManager::checkHTMLfeed(std::string_view site, std::string_view lang, std::string_view name,
                                    std::int16_t feedId) {
    return guarded("Error in function checkHTMLfeed !", [&] { return checkFeed(conn_, kHtml, site, lang, name, feedId); });
}

std::string cManager::checkXMLfeed(std::string_view site, std::string_view lang, std::string_view name,
                                   std::int16_t feedId) {
    return guarded("Error in function checkXMLfeed !", [&] { return checkFeed(conn_, kXml, site, lang, name, feedId); });
}

Variant cManager::getHTMLfeedList(std::string_view site, std::string_view lang) {
    return guarded("Error in function getHTMLfeedList !", [&] { return feedList(conn_, kHtml, site, lang); });
}

Variant cManager::getXMLfeedList(std::string_view site, std::string_view lang) {
    return guarded("Error in function getXMLfeedList !", [&] { return feedList(conn_, kXml, site, lang); });
}

std::string cManager::deleteHTMLfeed(std::int16_t feedId, std::int16_t advId) {
    return guarded("Error in function deleteHTMLfeed !", [&] { return deleteFeed(false, feedId, advId); });
}

std::string cManager::deleteXMLfeed(std::int16_t feedId, std::int16_t advId) {
    return guarded("Error in function deleteXMLfeed !", [&] { return deleteFeed(true, feedId, advId); });
}

std::string cManager::deleteFeed(bool xml, std::int16_t feedId, std::int16_t advId) {
    const FeedKind& kind = xml ? kXml : kHtml;
    if (loginId_ <= 0 || !sessionHoldsLogin()) return "-10";
    const std::string id = std::to_string(feedId);
    std::string name, site;
    {
        auto rs = read(conn_, std::string("select feedId, feedName, feedSite from ") + kind.table + " where feedId = " + id);
        if (rs.Eof()) return "-1";
        name = pageserver::textOf(rs, "feedName");
        site = trimmedOf(rs, "feedSite");
    }
    if (feedInUse(conn_, kind, feedId)) return "-2";
    if (!mayDo(kind.task, site)) return "-3";
    // The lock is written before the unit of work begins: the unit holds the write lock.
    if (!lockItem(kind.lockWord, id)) return "-3";
    try {
        auto own = openOwnConnection(*application_);
        const Variant ownConn(own);
        platform::ado::Transaction tx(*own);
        // Whether a body uses the feed is read and acted on with no other writer of the bodies at
        // work, so that no body takes up the feed between the test and the deletion.
        platform::ado::holdAgainstWriters(*own, "VORPIX_BODIES_DESIGN");
        if (feedInUse(ownConn, kind, feedId)) return "-2";
        own->Execute(std::string("delete from ") + kind.table + " where feedId = " + id);
        if (advId > 0)
            addAuditTrail("", std::to_string(advId), "delete",
                          std::string(kind.auditWord) + " \"" + name + "\" has been removed");
        tx.commit();
        own->Close();
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
    return "";
}

pageserver::FeedContext cManager::feedContext() {
    pageserver::FeedStyle style;
    style.frameOpen = "<div align=\"center\"><font size=\"2\" face=\"verdana,arial,helvetica\" color=\"#fc5a5a\">";
    style.xmlLoads = 3;
    style.framedXmlErrors = true;
    auto encode = [this](std::string_view t) {
        return server_ ? server_->HTMLEncode(t) : platform::asp::htmlEncode(t);
    };
    return pageserver::FeedContext{context_,
                                   conn_,
                                   vb::TextOf(application_->Value("vorpix_doc_dir")),
                                   pageserver::requestQueryItems(request_.get()),
                                   encode,
                                   [this] { return encodedVocab(2584); },
                                   style};
}

std::string cManager::getBodyHTML(std::int16_t feedId) { return pageserver::htmlFeedBody(feedContext(), feedId); }

std::string cManager::getBodyXML(std::int16_t feedId) { return pageserver::xmlFeedBody(feedContext(), feedId); }

}  // namespace vorpix
