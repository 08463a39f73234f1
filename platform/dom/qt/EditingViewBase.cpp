// EditingViewBase.cpp - the page's origin, the document's base address in it, and the sheets
// the document is shown with.
//
// Every address of the document (pictures, linked sheets, placeholders' images, backgrounds) is
// read as the document's own page reads it: against the component's base address. The page is a
// local one, so that pictures on this disk show beside those of a site; its <base> element
// follows the component's base, which becomes known only once the document is loaded and may
// change later.
#include "platform/dom/qt/EditingView.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/dom/qt/EditingPageScript.h"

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
    // A local page may read files of this disk and addresses of the web alike; the document's
    // own scripts never run in it (the shell's script policy), so neither reaches anything.
    // The page as the view holds it: its own class is the view's source's alone.
    QWebEnginePage* page = view_->page();
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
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
