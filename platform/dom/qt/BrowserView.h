// BrowserView.h - the web browser control shown by Qt WebEngine: the page at the control's
// address, its loading reported back to the model (started, progress, finished).
//
// RegisterBrowserViews plugs the view into every form window (FormView's widget makers), so a
// dialog with a web browser control shows real pages once the program has called it; window
// pictures then carry the rendered pages too. Without it the control stays an empty area and
// navigations complete at once, as headless.
#pragma once

#include <QImage>
#include <vector>
#include <QWidget>

#include "platform/com/EventSource.h"
#include "platform/ui/WebBrowser.h"

class QWebEngineView;

namespace platform::dom::qt {

class BrowserView : public QWidget {
public:
    explicit BrowserView(platform::ui::WebBrowser& model, QWidget* parent = nullptr);
    ~BrowserView() override;

    QWebEngineView* webView() const { return view_; }
    // A picture of the page once it is loaded and has drawn (empty after `ms`).
    QImage grabRendered(int ms = 5000);

private:
    void load(const std::string& address);
    void detach();

    platform::ui::WebBrowser* model_ = nullptr;
    QWebEngineView* view_ = nullptr;
    bool loading_ = false;
    platform::com::EventSource<const std::string&>::Token navigateToken_ = 0;
    platform::com::EventSource<>::Token destroyToken_ = 0;
};

// Makes every form window show its web browser controls through BrowserView; once per process.
void RegisterBrowserViews();
// The browser views inside a window.
std::vector<BrowserView*> BrowserViewsOf(QWidget* window);

}  // namespace platform::dom::qt
