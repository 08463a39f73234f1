// EditingViewBase.cpp - the page's origin and what runs and loads in it, the document's base
// address in it, and the sheets the document is shown with.
//
// Every address of the document (pictures, linked sheets, placeholders' images, backgrounds) is
// read as the document's own page reads it: against the component's base address. The page is a
// local one, so that pictures on this disk show beside those of a site; its <base> element
// follows the component's base, which becomes known only once the document is loaded and may
// change later.
#include "platform/dom/qt/EditingView.h"

#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/dom/qt/EditingPageScript.h"
#include "platform/dom/qt/PageRequests.h"

namespace platform::dom::qt {

namespace {

// The base as an address the page can read: a path on this disk becomes a file address.
std::string pageAddress(std::string base) {
    for (auto& c : base)
        if (c == '\\') c = '/';
    if (!base.empty() && base.front() == '/' && base.rfind("//", 0) != 0)
        return QUrl::fromLocalFile(QString::fromStdString(base)).toString().toStdString();
    return base;
}

}  // namespace

void EditingView::loadShell() {
    QWebEnginePage* page = view_->page();
    QWebEngineSettings* settings = page->settings();
    // No script of the document runs, in the page or in any frame of it: the page's JavaScript
    // is off, and the view's own script runs in a world of its own, which the engine runs even
    // so. Its messages begin with a key made anew for each page, which only that world holds.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // A local page, so that pictures on this disk show beside those of a site; with nothing of
    // the document running, and the page reading only what it shows (PageRequests), these only
    // let it show them.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    if (!requests_) requests_ = new PageRequests(this);
    page->setUrlRequestInterceptor(requests_);
    QByteArray secret(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(secret.begin(), secret.end());
    pageKey_ = "scrv:" + secret.toHex().toStdString() + ":";
    QWebEngineScript script;
    script.setName(QStringLiteral("scrivane-view"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromStdString(editingPageScript(pageKey_)));
    page->scripts().clear();
    page->scripts().insert(script);
    shellLoading_ = true;
    page->setHtml(QString::fromUtf8(editingPageShell()), QUrl(QStringLiteral("file:///")));
}

std::string EditingView::followBase() {
    const std::string& base = component_.BaseURL();
    if (base == baseShown_) return {};
    baseShown_ = base;
    // What the page shows was read against the old base: the body and the sheets are sent
    // again, to be read against the new one.
    log_->markWhole();
    sheetsShown_.clear();
    return "(function(u){var b=document.head.querySelector('base');if(!u){if(b)b.remove();return;}"
           "if(!b){b=document.createElement('base');document.head.insertBefore(b,document.head.firstChild);}"
           "b.href=u;})(" +
           jsonString(pageAddress(base)) + ");";
}

std::string EditingView::withShownSheets(const std::string& documentSheets) {
    shownSheets_ = component_.ShownStyleSheets();
    std::string out = "[";
    for (const auto& address : shownSheets_) out += (out.size() > 1 ? "," : "") + ("{\"href\":" + jsonString(pageAddress(address)) + "}");
    const std::string rest = documentSheets.size() > 2 ? documentSheets.substr(1) : std::string("]");
    return out + (out.size() > 1 && rest != "]" ? "," : "") + rest;
}

}  // namespace platform::dom::qt
