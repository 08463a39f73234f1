// ScrivaneWindow.cpp - the toolbar and editing views put into the hosted controls' widgets.
#include "editor/container/qt/ScrivaneWindow.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "editor/control/EditorShortcuts.h"
#include "editor/foundation/CommandPictures.h"
#include "platform/dom/qt/BrowserView.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/ToolbarView.h"

namespace scrivane::container {
namespace {

// The Qt key of a virtual-key code of the shortcut table: letters and function keys.
QKeySequence sequenceOf(const EditorShortcut& k) {
    int key = 0;
    if (k.keyCode >= 'A' && k.keyCode <= 'Z') key = Qt::Key_A + (k.keyCode - 'A');
    else if (k.keyCode >= 112 && k.keyCode <= 123) key = Qt::Key_F1 + (k.keyCode - 112);
    if (k.ctrl) key |= Qt::ControlModifier;
    if (k.shift) key |= Qt::ShiftModifier;
    return QKeySequence(key);
}

// Keeps a file saying what `shown` tells, rewritten whole (never seen half written) at the loop's
// turn after a widget was enabled, disabled, shown, hidden, moved, resized or drawn, when its text changed.
class ShownStatesFile : public QObject {
public:
    ShownStatesFile(QString path, std::function<QString()> shown) : path_(std::move(path)), shown_(std::move(shown)) {
        qApp->installEventFilter(this);
        write();
        // The document's load changes no widget where the window is not drawn again (nothing
        // covered it): until it says "loaded", it is looked at every tenth of a second too.
        QObject::connect(&untilLoaded_, &QTimer::timeout, this, [this] {
            write();
            if (written_.startsWith("loaded\n")) untilLoaded_.stop();
        });
        untilLoaded_.start(100);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::EnabledChange:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
            if (!pending_) {
                pending_ = true;
                QTimer::singleShot(0, this, [this] { write(); });
            }
            break;
        default: break;
        }
        return false;
    }

private:
    void write() {
        pending_ = false;
        const QString text = shown_();
        if (text == written_) return;
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) return;
        written_ = text;
    }

    QString path_;
    std::function<QString()> shown_;
    QString written_;
    bool pending_ = false;
    QTimer untilLoaded_;
};

QString rectText(QWidget* w) {
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
}

}  // namespace

struct ScrivaneWindow::Impl {
    platform::ui::qt::QtMessageLoop& loop;
    frmScrivane& form;
    platform::ui::qt::ToolbarView* toolbarView = nullptr;
    platform::dom::qt::EditingView* editingView = nullptr;
    // The editor's shortcut keys anywhere in the window; in the editing view the page takes them
    // first and the component brings them to the editor in the order they were pressed.
    std::vector<QPointer<QShortcut>> shortcuts;
    platform::com::EventSource<platform::ui::Control&>::Token added = 0, removed = 0;
    std::unique_ptr<ShownStatesFile> statesFile;
    mutable bool pageShown = false;  // the page has drawn the document once (see shownStates)

    Impl(platform::ui::qt::QtMessageLoop& l, frmScrivane& f) : loop(l), form(f) {}

    // Fills the hosted control's widget with `view`.
    static void fill(QWidget* host, QWidget* view) {
        auto* box = new QVBoxLayout(host);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(view);
    }

    void attach(platform::ui::Control& control) {
        auto& formView = loop.ViewOf(form);
        QWidget* host = formView.widgetOf(control);
        if (!host) return;
        if (auto* bar = dynamic_cast<eToolbarCtl*>(&control); bar && !toolbarView && bar->Engine()) {
            toolbarView = new platform::ui::qt::ToolbarView(*bar->Engine(), host);
            toolbarView->pictureOf = [](const std::string& tool, const std::string& image) {
                return modCommandPictures::PictureOf(tool, image);
            };
            toolbarView->rebuild();
            fill(host, toolbarView);
        } else if (auto* edit = dynamic_cast<DhtmlEditHost*>(&control); edit && !editingView) {
            editingView = new platform::dom::qt::EditingView(*edit->Component(), host);
            fill(host, editingView);
            // The control's focus on its editing component reaches the page.
            host->setFocusProxy(editingView);
            bindShortcuts();
        }
    }

    void bindShortcuts() {
        QWidget* window = loop.ViewOf(form).window();
        if (!window || !shortcuts.empty()) return;
        for (const EditorShortcut& k : EditorShortcuts()) {
            auto* shortcut = new QShortcut(sequenceOf(k), window);
            shortcut->setContext(Qt::WindowShortcut);
            const EditorShortcut key = k;
            QObject::connect(shortcut, &QShortcut::activated, window, [this, key] {
                form.Editor().RunShortcut(key.keyCode, key.ctrl, false, key.shift);
            });
            shortcuts.push_back(shortcut);
        }
    }

    void unbindShortcuts() {
        // (Gone already where the window went first.)
        for (auto& s : shortcuts) delete s.data();
        shortcuts.clear();
    }

    QString shownStates() const {
        // (The views are there only while the editor is.)
        QString text;
        if (!toolbarView || !editingView) return text;
        // Loaded once the page has drawn the loaded document: a click before that lands in a page
        // the document's push has yet to fill, and is lost.
        if (!pageShown && form.Editor().ReadySignalled() && form.Editor().DocumentLoaded() &&
            editingView->showsLatest())
            pageShown = true;
        if (pageShown) text += "loaded\n";
        if (editingView->isVisible()) text += "page " + rectText(editingView) + "\n";
        for (const auto& [key, widget] : toolbarView->shownTools()) {
            if (!widget->isVisible()) continue;
            text += QString::fromStdString(key).replace('\t', ' ') + (widget->isEnabled() ? " on " : " off ") +
                    rectText(widget) + "\n";
        }
        return text;
    }

    void detach(platform::ui::Control& control) {
        // The views go with their widgets; forget them so nothing reaches a view gone.
        if (dynamic_cast<eToolbarCtl*>(&control)) toolbarView = nullptr;
        if (dynamic_cast<DhtmlEditHost*>(&control)) {
            editingView = nullptr;
            unbindShortcuts();
        }
    }
};

ScrivaneWindow::ScrivaneWindow(platform::ui::qt::QtMessageLoop& loop, frmScrivane& form)
    : impl_(std::make_unique<Impl>(loop, form)) {
    // Dialogs with a web browser control (the picture preview) show real pages.
    platform::dom::qt::RegisterBrowserViews();
    // The window is made now, so its widgets exist before the control adds its hosted controls.
    loop.ViewOf(form);
    impl_->added = form.OnControlAdded.connect([this](platform::ui::Control& c) { impl_->attach(c); });
    impl_->removed = form.OnControlRemoved.connect([this](platform::ui::Control& c) { impl_->detach(c); });
    // The views go before the toolbar engine and the component they show.
    form.BeforeEditorEnds = [this] {
        delete impl_->toolbarView;
        impl_->toolbarView = nullptr;
        delete impl_->editingView;
        impl_->editingView = nullptr;
        impl_->unbindShortcuts();
    };
}

ScrivaneWindow::~ScrivaneWindow() {
    impl_->statesFile.reset();
    impl_->unbindShortcuts();
    impl_->form.BeforeEditorEnds = nullptr;
    impl_->form.OnControlAdded.disconnect(impl_->added);
    impl_->form.OnControlRemoved.disconnect(impl_->removed);
}

bool ScrivaneWindow::ViewsAttached() const { return impl_->toolbarView && impl_->editingView; }

bool ScrivaneWindow::WaitEditingInSync(int ms) { return impl_->editingView && impl_->editingView->waitInSync(ms); }

void ScrivaneWindow::ReportShownStatesTo(const std::string& path) {
    impl_->statesFile = std::make_unique<ShownStatesFile>(QString::fromStdString(path), [this] { return impl_->shownStates(); });
}

bool ScrivaneWindow::RenderToPng(const std::string& path) {
    if (!ViewsAttached()) return false;
    QWidget* window = impl_->loop.ViewOf(impl_->form).window();
    if (!window) return false;
    impl_->toolbarView->rebuild();
    // The page of the editing view draws in its own process: take its rendered frame and lay it
    // over the window's picture where the view sits, unless the source view hides it.
    const bool pageShown = impl_->editingView->isVisibleTo(window);
    QImage page = pageShown ? impl_->editingView->grabRendered(10000) : QImage();
    QApplication::processEvents();
    QImage shot = window->grab().toImage();
    if (!page.isNull()) {
        QPainter painter(&shot);
        const QPoint at = impl_->editingView->mapTo(window, QPoint(0, 0));
        painter.drawImage(QRect(at, impl_->editingView->size()), page);
    }
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    return shot.save(QString::fromStdString(path), "PNG");
}

}  // namespace scrivane::container
