// cServer_feeds.cpp - feed bodies for visitors: an HTML feed's HTML, and an XML feed transformed
// by its style sheet (FeedBodies.h does the work for the page server and the administration).
//
// Neither member raises: a failure becomes a visible text in the page, HTML-encoded.
#include "cms/pageserver/FeedBodies.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"

namespace vorpix {

namespace vb = platform::vb;

namespace {

pageserver::FeedStyle publicStyle() {
    pageserver::FeedStyle style;
    style.frameOpen = "<div align=\"center\"><font size=\"2\" color=\"#fc5a5a\">";
    // A visitor is shown what failed, never where: the processor's messages name addresses and
    // paths of the host.
    style.detailsToLog = true;
    return style;
}

}  // namespace

std::string cServer::getBodyHTML(std::int16_t feedId) {
    pageserver::FeedContext context{context_, conn_, appText("vorpix_doc_dir"), pageserver::requestQueryItems(request_.get()),
                               [this](std::string_view t) { return htmlEncode(t); },
                               [this] { return htmlEncode(vb::TextOf(getVocab(sesText("vrx_default_language"), 2584))); },
                               publicStyle()};
    return pageserver::htmlFeedBody(context, feedId);
}

std::string cServer::getBodyXML(std::int16_t feedId) {
    pageserver::FeedContext context{context_, conn_, appText("vorpix_doc_dir"), pageserver::requestQueryItems(request_.get()),
                               [this](std::string_view t) { return htmlEncode(t); }, nullptr, publicStyle()};
    return pageserver::xmlFeedBody(context, feedId);
}

}  // namespace vorpix
