// PageRequests.h - what the editing page may read: the pictures, style sheets and fonts it shows.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace platform::dom::qt {

// Refuses every request of the editing page but its own load and what it shows (pictures, style
// sheets, fonts): no script, frame, plugin, media, prefetch, ping or form submission reads
// anything, from the web or the disk, whatever the document names.
class PageRequests : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    // Whether a request of this kind for this address is one the page may make.
    static bool shown(QWebEngineUrlRequestInfo::ResourceType type, const QUrl& url);
};

}  // namespace platform::dom::qt
