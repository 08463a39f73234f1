// EditingView.cpp - the view and the two directions of keeping its page in step.
#include "platform/dom/qt/EditingView.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

#include "platform/com/PassedOver.h"
#include "platform/dom/Clipboard.h"
#include "platform/dom/Selection.h"
#include "platform/dom/qt/DisplayProperties.h"
#include "platform/dom/qt/EditingPageScript.h"
#include "platform/dom/qt/ViewClipboard.h"
#include "platform/ui/qt/KeysHome.h"
#include "platform/ui/qt/PopupPlace.h"

namespace platform::dom::qt {

namespace {

// The component's key from the page's "code [ctrl] [alt] [shift]".
KeyEvent keyOf(const std::string& rest) {
    KeyEvent key;
    key.keyCode = std::atoi(rest.c_str());
    key.ctrlKey = rest.find("ctrl") != std::string::npos;
    key.altKey = rest.find("alt") != std::string::npos;
    key.shiftKey = rest.find("shift") != std::string::npos;
    return key;
}

}  // namespace

// What reaches the page's input widget goes to the view first (EditingView::proxyEvent).
class PageInputFilter : public QObject {
public:
    explicit PageInputFilter(EditingView& view) : QObject(&view), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return view_.proxyEvent(watched, event); }

private:
    EditingView& view_;
};

class EditingPage : public QWebEnginePage {
public:
    EditingPage(EditingView& view, QObject* parent) : QWebEnginePage(parent), view_(view) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
        // Only the view's own script knows the page's key: a message without it is not the page's.
        const std::string text = message.toStdString();
        const std::string& key = view_.pageKey_;
        if (!key.empty() && text.size() >= key.size() && text.compare(0, key.size(), key) == 0)
            view_.postFromPage(text.substr(key.size()));
    }
    // The page is the view's alone: nothing the document holds (a refresh, a form, a link, a
    // drop) takes it or a frame of it anywhere.
    bool acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame) override {
        if (!isMainFrame || !view_.shellLoading_) return false;
        view_.shellLoading_ = false;
        return true;
    }

private:
    EditingView& view_;
};

EditingView::EditingView(EditingComponent& component, QWidget* parent)
    : QWidget(parent), component_(component), log_(component.DOM()->createMutationLog()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    page_ = new EditingPage(*this, view_);
    view_->setPage(page_);
    layout->addWidget(view_);
    setFocusProxy(view_);
    // The editor's context menu, not the page's: the page asks for it itself, after it has put
    // the selection where the pointer is.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    keyFilter_ = new PageInputFilter(*this);
    stateToken_ = component_.StateChanged.connect([this] {
        // The user's action: the next push brings the caret into the window.
        caretNote_ = true;
        refresh();
    });
    scrollToken_ = component_.DOM()->scrollRequested.connect([this](const Range& range, bool top) {
        if (Element* body = component_.DOM()->body()) reveal_ = revealJson(*body, range, top);
        refresh();
    });
    changeToken_ = component_.DOM()->changed.connect([this] {
        changedOfItself();
        refresh();
    });
    selectionToken_ = component_.DOM()->selection().set.connect([this] {
        changedOfItself();
        refresh();
    });
    component_.deferCommand = [this](std::function<void()>& command) { return deferCommand(command); };
    copiedToken_ = Clipboard::instance().copied.connect([] { putOnDesktop(Clipboard::instance()); });
    displayToken_ = component_.DisplayChanged.connect([this] { refresh(); });
    loadShell();
}

EditingView::~EditingView() {
    component_.deferCommand = nullptr;
    if (holdingForCommands_) platform::ui::qt::KeysHome::HoldKeys(false);
    component_.StateChanged.disconnect(stateToken_);
    component_.DOM()->changed.disconnect(changeToken_);
    component_.DOM()->selection().set.disconnect(selectionToken_);
    Clipboard::instance().copied.disconnect(copiedToken_);
    component_.DisplayChanged.disconnect(displayToken_);
    component_.DOM()->scrollRequested.disconnect(scrollToken_);
    // The page's answers still on their way find no view.
    closing_ = true;
    // The page goes before its profile.
    view_->setPage(nullptr);
    delete page_;
}

void EditingView::refresh() {
    if (applyingPage_ || pushQueued_) return;
    pushQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        pushQueued_ = false;
        push();
    });
}

void EditingView::push() {
    // One push in the page at a time: what changes meanwhile waits in the log for applied().
    if (!loaded_ || applied_ < pushed_) return;
    Document& doc = *component_.DOM();
    Element* body = doc.body();
    if (!body) {
        behind_ = false;
        catchUp_ = 0;
        if (!holdingKeys()) releaseKeys();
        return;
    }
    std::string base = followBase();
    MutationLog::Changes changes = log_->take();
    // The sheets are read again only where a change may have touched them: reading them walks
    // the whole document.
    std::string sheets = sheetsShown_;
    if (changes.styles || !base.empty() || shownSheetsChanged()) sheets = withShownSheets(jsonSheets(doc));
    std::string selection = selectionJson(*body, doc.selection().range());
    std::string display = displayScript(component_);
    PushNotes notes;
    notes.input = inputSeen_;
    notes.top = documentShown_ != component_.DocumentsSet();
    notes.reveal = std::move(reveal_);
    reveal_.clear();
    notes.caret = caretNote_;
    caretNote_ = false;
    notes.place = askTopLeft_;
    // Every message of the page is answered: the page waits for that before it moves the caret.
    if (changes.operations.empty() && !changes.whole && sheets == sheetsShown_ && selection == selectionShown_ &&
        display == displayShown_ && inputSeen_ == inputPushed_ && !notes.top && notes.reveal.empty() && !notes.place) {
        // The page shows it all already.
        behind_ = false;
        if (!holdingKeys()) releaseKeys();
        return;
    }
    askTopLeft_ = false;
    std::string script = std::move(base);
    if (sheets != sheetsShown_) script += "scrvSheets(" + sheets + ");";
    if (display != displayShown_) script += display;
    const long n = ++pushed_;
    if (behind_) catchUp_ = n;
    behind_ = false;
    script += pushScript(n, *body, changes, selection, notes);
    inputPushed_ = inputSeen_;
    documentShown_ = component_.DocumentsSet();
    bool shape = changes.whole;
    for (const auto& op : changes.operations)
        if (op.kind == MutationLog::Kind::Insert || op.kind == MutationLog::Kind::Remove) shape = true;
    if (shape) shapedAt_ = n;
    sheetsShown_ = std::move(sheets);
    selectionShown_ = std::move(selection);
    displayShown_ = std::move(display);
    page_->runJavaScript(QString::fromStdString(script), QWebEngineScript::ApplicationWorld, [this, n](const QVariant& answer) {
        if (!closing_) applied(n, answer.toString() == QStringLiteral("ok"));
    });
}

void EditingView::applied(long n, bool kept) {
    applied_ = std::max(applied_, n);
    if (catchUp_ && n >= catchUp_ && kept) {
        catchUp_ = 0;
        if (!holdingKeys()) releaseKeys();
    }
    if (!kept) {
        // The page no longer held the copy the changes were made for: it gets the body whole.
        log_->markWhole();
        selectionShown_.clear();
    }
    // The changes made while this push was on its way.
    refresh();
}

void EditingView::postFromPage(std::string message) {
    posted_.push_back(std::move(message));
    queueTake();
}

void EditingView::queueTake() {
    if (takeQueued_) return;
    takeQueued_ = true;
    // Gone with the view when it goes first.
    QTimer::singleShot(0, this, [this] { takePosted(); });
}

void EditingView::takePosted() {
    takeQueued_ = false;
    while (!posted_.empty() && !closing_) {
        std::string message = std::move(posted_.front());
        posted_.pop_front();
        // Where this message's command opens a modal dialog, the ones after it are taken in that
        // dialog's loop, still in their order: the page's selection and focus reach the model
        // while the dialog shows what the model does.
        if (!posted_.empty()) queueTake();
        const bool outer = !takingPage_;
        takingPage_ = true;
        fromPage(message);
        if (outer) takingPage_ = false;
    }
    runWaitingCommands();
}

void EditingView::fromPage(const std::string& message) {
    auto word = message.substr(0, message.find(' '));
    std::string rest = message.size() > word.size() ? message.substr(word.size() + 1) : std::string();
    Document& doc = *component_.DOM();
    if (word == "ready") {
        // A new page (the first, or one the page process made again): it holds nothing yet, and
        // the pushes sent to an old one are answered no more; the keys typed meanwhile wait for
        // it to show the body.
        loaded_ = true;
        applied_ = drawn_ = pushed_;
        inputSeen_ = inputPushed_ = 0;
        behind_ = true;
        catchUp_ = 0;
        releasedBase_ = released_;
        pageUps_ = pageSent_ = pageQueued_ = 0;
        log_->markWhole();
        sheetsShown_.clear();
        baseShown_.clear();
        shownSheets_.clear();
        selectionShown_.clear();
        displayShown_.clear();
        keepShortcutKeys();
        push();
        return;
    }
    if (word == "drawn") {
        drawn_ = std::max(drawn_, std::atol(rest.c_str()));
        return;
    }
    if (word == "view") {
        fromPageTopLeft(rest);
        return;
    }
    if (word == "input") {
        std::istringstream in(rest);
        in >> pageUps_ >> pageSent_ >> pageQueued_;
        runWaitingCommands();
        return;
    }
    // Every other message is one of the page's counted input (see the page's script).
    ++inputSeen_;
    refresh();
    if (word == "sel") {
        fromPageSelection(rest);
    } else if (word == "type") {
        component_.typeText(parseJsonString(rest));
    } else if (word == "key") {
        component_.pressKey(keyOf(rest));
    } else if (word == "typed") {
        const std::size_t quote = rest.find('"');
        if (quote != std::string::npos) component_.typeKey(keyOf(rest), parseJsonString(rest.substr(quote)));
    } else if (word == "cliptext") {
        clipText_ = parseJsonString(rest);
    } else if (word == "paste") {
        takeFromDesktop(Clipboard::instance(), parseJsonString(rest), std::move(clipText_));
        clipText_.clear();
        component_.ExecCommand(decmd::Paste);
    } else if (word == "droptext") {
        dropText_ = parseJsonString(rest);
    } else if (word == "drop" || word == "dropcopy") {
        fromPageDrop(rest, word == "dropcopy");
    } else if (word == "html") {
        // The page shows what it made itself; the model reads it, and the page's body, no longer
        // a copy node for node, is sent whole with the next change.
        applyingPage_ = true;
        if (Element* body = doc.body()) body->setInnerHTML(rest);
        applyingPage_ = false;
        log_->markWhole();
    } else if (word == "lost") {
        // The page no longer holds a copy of the body (a composition it could not put back).
        log_->markWhole();
        selectionShown_.clear();
    } else {
        fromPageInput(word, rest);
    }
}

void EditingView::fromPageSelection(const std::string& rest) {
    Document& doc = *component_.DOM();
    ViewPoint s, e;
    long shown = 0;
    Element* body = doc.body();
    if (!body || !parseSelection(rest, s, e, shown)) return;
    if (shown < shapedAt_ || log_->changesShape()) {
        // Paths of a tree the model has changed the shape of since: they may name other nodes.
        selectionShown_.clear();
        refresh();
        return;
    }
    // The page's selection becomes the model's (no push back: the page already shows it).
    doc.selection().setRange(fromViewPoint(*body, s), fromViewPoint(*body, e));
    selectionShown_ = selectionJson(*body, doc.selection().range());
    // Where the model holds it elsewhere than the page reported (clamped), the page follows.
    if (selectionShown_.substr(0, selectionShown_.size() - 1) != rest.substr(0, rest.rfind(",\"v\":"))) {
        selectionShown_.clear();
        refresh();
    }
}

// "drop <from> <at> <markup>" ("dropcopy" with Ctrl): the page's selection that was dragged
// ("null" for a drag from elsewhere), the drop's point, both as selections of the page, and what
// the drag holds.
void EditingView::fromPageDrop(const std::string& rest, bool copy) {
    const std::string text = std::move(dropText_);
    dropText_.clear();
    Document& doc = *component_.DOM();
    Element* body = doc.body();
    const std::size_t a = rest.find(' '), b = a == std::string::npos ? a : rest.find(' ', a + 1);
    if (!body || b == std::string::npos) return;
    ViewPoint at, same, s, e;
    long shown = 0, fromShown = 0;
    if (!parseSelection(rest.substr(a + 1, b - a - 1), at, same, shown)) return;
    const bool ours = parseSelection(rest.substr(0, a), s, e, fromShown);
    // Paths of a tree the model has changed the shape of since may name other nodes: nothing is
    // dropped, and the page shows the model again.
    if (shown < shapedAt_ || log_->changesShape() || (ours && fromShown < shapedAt_)) {
        selectionShown_.clear();
        refresh();
        return;
    }
    Range dragged;
    if (ours) dragged.set(fromViewPoint(*body, s), fromViewPoint(*body, e));
    component_.drop(fromViewPoint(*body, at), ours ? &dragged : nullptr, !copy, parseJsonString(rest.substr(b + 1)),
                    text);
}

void EditingView::fromPageTopLeft(const std::string& rest) {
    Document& doc = *component_.DOM();
    ViewPoint at, same;
    long shown = 0;
    Element* body = doc.body();
    if (!body || !parseSelection(rest, at, same, shown)) return;
    // A path of a tree the model has changed the shape of since may name another node: the page
    // is asked again once it shows the model's latest state (the spelling walk that has just begun
    // marking would otherwise begin at a place the window no longer shows).
    if (shown < shapedAt_ || log_->changesShape()) {
        askTopLeft_ = true;
        refresh();
        return;
    }
    doc.setWindowTopLeft(fromViewPoint(*body, at));
}

void EditingView::fromPageInput(const std::string& word, const std::string& rest) {
    if (word == "focus") {
        keepShortcutKeys();
        component_.focus();
    } else if (word == "blur") {
        component_.blur();
    } else if (word == "cmd") {
        try {
            component_.ExecCommand(std::atoi(rest.c_str()), 2);
        } catch (...) {
            platform::com::passOver("the page's command is not carried out");
        }
    } else if (word == "click" || word == "dblclick") {
        component_.click(clickedElement(rest), word == "dblclick");
    } else if (word == "field") {
        // "field <checked> <option> <element> <value>": what a form control holds after the user.
        std::istringstream in(rest);
        int checked = 0;
        long option = -1;
        std::string element;
        in >> checked >> option >> element;
        std::string value;
        std::getline(in >> std::ws, value);
        if (ElementPtr field = clickedElement(element))
            component_.fieldInput(field, {parseJsonString(value), checked != 0, option});
    } else if (word == "control") {
        // A right click on a picture (or another element without text) selects it for the menu.
        if (ElementPtr element = clickedElement(rest)) component_.DOM()->selection().selectControls({element});
    } else if (word == "menu") {
        std::size_t space = rest.find(' ');
        const int x = std::atoi(rest.c_str()), y = space == std::string::npos ? 0 : std::atoi(rest.c_str() + space + 1);
        // The Menu key's menu shows at the caret the page names, not at the pointer.
        std::optional<platform::ui::qt::PopupPlace> atCaret;
        if (rest.size() >= 4 && rest.compare(rest.size() - 4, 4, " key") == 0) {
            const double zoom = page_ ? page_->zoomFactor() : 1.0;
            atCaret.emplace(view_->mapToGlobal(QPoint(static_cast<int>(x * zoom), static_cast<int>(y * zoom))));
        }
        component_.contextMenu(x, y);
    }
}

ElementPtr EditingView::clickedElement(const std::string& rest) {
    Document& doc = *component_.DOM();
    ViewPoint at, same;
    long shown = 0;
    Element* body = doc.body();
    // A path of a tree the model has changed the shape of since may name another element: the
    // click is reported without one.
    if (!body || !parseSelection(rest, at, same, shown) || at.path.empty() || shown < shapedAt_ || log_->changesShape())
        return nullptr;
    BoundaryPoint point = fromViewPoint(*body, at);
    Node* n = point.node.get();
    if (n && n->nodeType() != NodeType::Element) n = n->parentNode();
    if (!n || n == body || n->nodeType() != NodeType::Element) return nullptr;
    return std::static_pointer_cast<Element>(n->shared_from_this());
}

bool EditingView::proxyEvent(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn: {
            // The focus the window's chain moves into the page (Tab from the bars, or a bar's box
            // taken away under the focus as the bars are rebuilt) comes to the editing area as a
            // whole: the engine would take it for a move to the document's first element and put
            // the caret at its start, where the next keys would act. The caret stays the model's.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
            QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(watched, &plain);
            return true;
        }
        case QEvent::ShortcutOverride: {
            // Keeps the window's shortcuts off the keys the page takes: the page sends them in
            // the order of the user's input, and the component's listeners run the editor's
            // commands for them.
            auto* key = static_cast<QKeyEvent*>(event);
            const bool function = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12;
            if (!function && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
            event->accept();
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            // A key pressed in the page is let go in the page too: the page takes no release of
            // its own without its press.
            const auto down = std::find(keysDown_.begin(), keysDown_.end(), key->key());
            const bool pressedThere = !press && down != keysDown_.end();
            if (pressedThere && !key->isAutoRepeat()) keysDown_.erase(down);
            // (Only the user's keys wait: one sent by code is no key typed.)
            if (!replaying_ && !pressedThere && event->spontaneous() && holdingKeys()) {
                QWidget* proxy = view_->focusProxy();
                const bool direct = !proxy || proxy->window()->focusWidget() != proxy;
                heldKeys_.push_back({platform::ui::qt::KeysHome::TypedKey::of(*key), direct});
                return true;
            }
            if (press && !key->isAutoRepeat() && down == keysDown_.end()) keysDown_.push_back(key->key());
            if (!press && !key->isAutoRepeat()) ++released_;
            return false;
        }
        case QEvent::MouseButtonRelease: ++released_; return false;
        default: return false;
    }
}

void EditingView::changedOfItself() {
    if (!takingPage_ && loaded_ && commandsRunning_ > 0) behind_ = true;
}

void EditingView::runCommand(std::function<void()>& command) {
    ++commandsRunning_;
    try {
        command();
    } catch (...) {
        platform::com::passOver("the view goes on with the next command");
    }
    --commandsRunning_;
}

void EditingView::releaseKeys() {
    if (heldKeys_.empty() || replaying_) return;
    std::vector<HeldKey> keys = std::move(heldKeys_);
    heldKeys_.clear();
    QWidget* proxy = view_->focusProxy();
    QWindow* window = proxy && proxy->window() ? proxy->window()->windowHandle() : nullptr;
    replaying_ = true;
    // To where the keys go now, through the window's shortcuts, as when they were typed; a key
    // sent to the page's widget itself (by a program) to that widget.
    for (const HeldKey& k : keys) {
        if (k.direct && proxy) k.key.sendTo(*proxy);
        else if (window) k.key.sendThrough(*window);
    }
    replaying_ = false;
}

bool EditingView::inputWaiting() const {
    return !posted_.empty() || takeQueued_ || inputSeen_ < pageSent_ || pageQueued_ > 0 ||
           released_ - releasedBase_ > pageUps_;
}

bool EditingView::deferCommand(std::function<void()>& command) {
    // A message of the page is taken in its order already; a page not there has nothing.
    if (takingPage_ || !loaded_ || closing_) return false;
    if (waitingCommands_.empty() && !inputWaiting()) {
        runCommand(command);
        return true;
    }
    if (!holdingForCommands_) platform::ui::qt::KeysHome::HoldKeys(true);
    holdingForCommands_ = true;
    waitingCommands_.push_back(std::move(command));
    // A page that lost count of its input (a release it never saw) holds no command for long; a
    // page that is only slow (a long page restyled on a busy machine) holds it as long as it takes.
    const long generation = ++waitGeneration_;
    QTimer::singleShot(3000, this, [this, generation] { askInput(generation, std::string()); });
    return true;
}

void EditingView::askInput(long generation, const std::string& before) {
    if (generation != waitGeneration_ || closing_ || waitingCommands_.empty() || !inputWaiting()) return;
    // The answer comes once the page's process is free again, after the input it was busy with.
    page_->runJavaScript(QStringLiteral("scrvInput()"), QWebEngineScript::ApplicationWorld,
                         [this, generation, before](const QVariant& answer) {
        if (closing_ || generation != waitGeneration_ || waitingCommands_.empty() || !inputWaiting()) return;
        const std::string said = answer.toString().toStdString();
        long ups = 0, sent = 0, queued = 0;
        std::istringstream in(said);
        // What the page said, with what of its input had come meanwhile.
        const std::string now = said + " " + std::to_string(inputSeen_) + " " + std::to_string(released_);
        if (now != before) {
            // The page is still taking input, or says where it is for the first time: asked again
            // a moment later.
            QTimer::singleShot(300, this, [this, generation, now] { askInput(generation, now); });
            return;
        }
        // The page, free, said the same twice while nothing new came (or has no script that could
        // say it: nothing there takes input): what it has not taken it never will. From now on its
        // count and the widget's go on together.
        if (in >> ups >> sent >> queued) pageUps_ = ups;
        releasedBase_ = released_ - pageUps_;
        pageSent_ = inputSeen_;
        pageQueued_ = 0;
        runWaitingCommands();
    });
}

void EditingView::runWaitingCommands() {
    if (waitingCommands_.empty() || commandsQueued_ || runningCommand_ || inputWaiting()) return;
    commandsQueued_ = true;
    // At a turn of its own: a command may open a modal dialog, which must not run inside the
    // engine's delivery of a message.
    QTimer::singleShot(0, this, [this] {
        commandsQueued_ = false;
        if (runningCommand_) return;
        while (!waitingCommands_.empty() && !closing_) {
            std::function<void()> command = std::move(waitingCommands_.front());
            waitingCommands_.pop_front();
            runningCommand_ = true;
            runCommand(command);
            runningCommand_ = false;
        }
        // The keys typed meanwhile go on once the commands are done: to what they brought up, or
        // into the dialog one shows (KeysHome gives them to it as it comes up).
        if (holdingForCommands_) platform::ui::qt::KeysHome::HoldKeys(false);
        holdingForCommands_ = false;
    });
}

void EditingView::keepShortcutKeys() {
    QWidget* proxy = view_->focusProxy();
    if (!proxy || proxy == filtered_) return;
    if (filtered_) filtered_->removeEventFilter(keyFilter_);
    proxy->installEventFilter(keyFilter_);
    filtered_ = proxy;
    QObject::connect(proxy, &QObject::destroyed, this, [this, proxy] {
        if (filtered_ == proxy) filtered_ = nullptr;
    });
}

bool processEventsUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    QTimer wake;  // ends the wait for events at the deadline
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    for (;;) {
        if (done()) return true;
        const qint64 left = ms - timer.elapsed();
        if (left <= 0) return false;
        if (!wake.isActive()) wake.start(static_cast<int>(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool EditingView::waitInSync(int ms) {
    return processEventsUntil(
        [this] {
            if (loaded_ && !pushQueued_ && pushed_ > 0 && applied_ == pushed_ && log_->empty() &&
                inputPushed_ == inputSeen_ && !inputWaiting() && waitingCommands_.empty() && !commandsQueued_ &&
                heldKeys_.empty()) {
                Element* body = component_.DOM()->body();
                if (!body || selectionJson(*body, component_.DOM()->selection().range()) == selectionShown_) return true;
            }
            // A change of the selection alone raises no event: it is shown here.
            if (!pushQueued_ && applied_ == pushed_ && loaded_) refresh();
            return false;
        },
        ms);
}

bool EditingView::waitRendered(int ms) {
    QElapsedTimer timer;
    timer.start();
    if (!waitInSync(ms)) return false;
    return processEventsUntil([this] { return drawn_ >= pushed_; }, static_cast<int>(ms - timer.elapsed()));
}

std::string evaluateIn(QWebEnginePage& page, const std::string& script, int ms) {
    return evaluateIn(page, script, ms, QWebEngineScript::ApplicationWorld);
}

std::string evaluateIn(QWebEnginePage& page, const std::string& script, int ms, unsigned world) {
    struct Answer {
        bool done = false;
        std::string text;
    };
    auto answer = std::make_shared<Answer>();
    page.runJavaScript(QString::fromStdString(script), world, [answer](const QVariant& v) {
        answer->text = v.toString().toStdString();
        answer->done = true;
    });
    processEventsUntil([&] { return answer->done; }, ms);
    return answer->done ? answer->text : std::string();
}

std::string EditingView::evaluate(const std::string& script, int ms) { return evaluateIn(*page_, script, ms); }

QImage EditingView::grabRendered(int ms) {
    waitRendered(ms);
    // The frame was drawn in the page's process; a little more lets the compositor's frame reach
    // the widget.
    processEventsUntil([] { return false; }, 300);
    return view_->grab().toImage();
}

}  // namespace platform::dom::qt
