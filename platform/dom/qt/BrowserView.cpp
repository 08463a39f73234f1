// BrowserView.cpp - the web browser control over QWebEngineView.
#include "platform/dom/qt/BrowserView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/ui/qt/FormView.h"

namespace platform::dom::qt {

namespace {

QUrl urlOf(const std::string& address) {
    const QString text = QString::fromStdString(address);
    if (text.startsWith('/')) return QUrl::fromLocalFile(text);
    return QUrl(text);
}

}  // namespace

BrowserView::BrowserView(platform::ui::WebBrowser& model, QWidget* parent) : QWidget(parent), model_(&model) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    // A page written on this machine shows pictures of the web server (the picture preview).
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    box->addWidget(view_);
    model.HasEngine(true);
    QObject::connect(view_, &QWebEngineView::loadStarted, this, [this] {
        loading_ = true;
        if (model_) model_->LoadStarted();
    });
    QObject::connect(view_, &QWebEngineView::loadProgress, this, [this](int progress) {
        // Only while a load runs: a late report after its end would show a finished bar again.
        if (model_ && loading_) model_->LoadProgress(progress, 100);
    });
    QObject::connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        if (model_) model_->LoadFinished(ok);
    });
    navigateToken_ = model.OnNavigate.connect([this](const std::string& address) { load(address); });
    destroyToken_ = model.OnDestroy.connect([this] { model_ = nullptr; });
    if (!model.LocationURL().empty()) load(model.LocationURL());
}

BrowserView::~BrowserView() { detach(); }

void BrowserView::detach() {
    if (!model_) return;
    model_->OnNavigate.disconnect(navigateToken_);
    model_->OnDestroy.disconnect(destroyToken_);
    model_->HasEngine(false);
    // A load the view will never finish must not leave the control busy.
    if (model_->Busy()) model_->LoadFinished(false);
    model_ = nullptr;
}

void BrowserView::load(const std::string& address) {
    loading_ = true;
    view_->load(urlOf(address));
}

QImage BrowserView::grabRendered(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (loading_ && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The page draws in its own process: give its first frames time to reach the widget.
    const qint64 settle = timer.elapsed() + 400;
    while (timer.elapsed() < settle) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return view_->grab().toImage();
}

std::vector<BrowserView*> BrowserViewsOf(QWidget* window) {
    std::vector<BrowserView*> views;
    if (!window) return views;
    // No meta-object of its own: found among the window's widgets by its C++ type.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<BrowserView*>(child)) views.push_back(view);
    return views;
}

void RegisterBrowserViews() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::ui::qt::FormView::AddWidgetMaker([](platform::ui::Control& control, QWidget* parent) -> QWidget* {
        auto* browser = dynamic_cast<platform::ui::WebBrowser*>(&control);
        return browser ? new BrowserView(*browser, parent) : nullptr;
    });
    platform::ui::qt::FormView::AddGrabPainter([](QWidget* window, QImage& picture) {
        QPainter painter(&picture);
        for (BrowserView* view : BrowserViewsOf(window)) {
            if (!view->isVisibleTo(window)) continue;
            const QImage page = view->grabRendered();
            if (!page.isNull()) painter.drawImage(QRect(view->mapTo(window, QPoint(0, 0)), view->size()), page);
        }
    });
}

}  // namespace platform::dom::qt
