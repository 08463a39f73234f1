// PageRequests.cpp - the editing page reads only what it shows.
#include "platform/dom/qt/PageRequests.h"

#include <QUrl>

namespace platform::dom::qt {

bool PageRequests::shown(QWebEngineUrlRequestInfo::ResourceType type, const QUrl& url) {
    using Info = QWebEngineUrlRequestInfo;
    switch (type) {
    case Info::ResourceTypeImage:
    case Info::ResourceTypeStylesheet:
    case Info::ResourceTypeFontResource: return true;
    // The page itself, which the view gives as markup; nothing navigates it elsewhere.
    case Info::ResourceTypeMainFrame: return url.scheme() == QStringLiteral("data");
    default: return false;
    }
}

void PageRequests::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!shown(info.resourceType(), info.requestUrl())) info.block(true);
}

}  // namespace platform::dom::qt
