// FormView.cpp - building the widgets of a form, syncing them from the models and routing
// widget input to the models' user actions.
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/DesktopFocus.h"
#include "platform/ui/qt/KeysHome.h"
#include "platform/ui/qt/PopupPlace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Utf8.h"

namespace platform::ui::qt {

namespace {

// A combo box that tells its model when the user opens the list, before it shows.
// A button whose access key (Alt and its caption's underlined letter) clicks it at once, as the
// mouse does. Qt's own shows the button pressed for a moment first and clicks after: the keys
// typed meanwhile went to the control with the focus, not to the dialog the click brings up.
template <typename Button>
class AccessKeyButton : public Button {
public:
    using Button::Button;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
            if (this->isEnabled()) this->click();
            return true;
        }
        return Button::event(e);
    }
};

class DropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> dropping;
    void showPopup() override {
        if (dropping) dropping();
        QComboBox::showPopup();
    }
};

// A multi-line box's positions: the model counts characters with a line break (CR LF) as two,
// the widget counts UTF-16 units with a line break (LF) as one.
int widgetPosition(const std::string& text, long modelPosition) {
    const auto chars = vb::utf8::decode(text);
    int at = 0;
    for (long i = 0; i < modelPosition && i < static_cast<long>(chars.size()); ++i) {
        const char32_t c = chars[i];
        if (c == U'\r' && i + 1 < static_cast<long>(chars.size()) && chars[i + 1] == U'\n') continue;
        at += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
    }
    return at;
}

long modelPosition(const std::string& text, int widgetPosition) {
    const auto chars = vb::utf8::decode(text);
    long i = 0;
    for (int at = 0; at < widgetPosition && i < static_cast<long>(chars.size()); ++i) {
        const char32_t c = chars[i];
        if (c == U'\r' && i + 1 < static_cast<long>(chars.size()) && chars[i + 1] == U'\n') continue;
        at += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
    }
    return i;
}

// The line (from 0) that holds a widget position, long lines counted as wrapped.
long wrappedLineOf(QPlainTextEdit& edit, int position) {
    QTextDocument* doc = edit.document();
    const QTextBlock target = doc->findBlock(std::clamp(position, 0, std::max(0, doc->characterCount() - 1)));
    long line = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && b != target; b = b.next())
        line += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    if (target.isValid() && target.layout() && target.layout()->lineCount() > 0) {
        const int inBlock = std::clamp(position - target.position(), 0, std::max(0, target.length() - 1));
        const QTextLine l = target.layout()->lineForTextPosition(inBlock);
        if (l.isValid()) line += l.lineNumber();
    }
    return line;
}


QString q(const std::string& s) { return QString::fromStdString(s); }

// Edits a line edit's text into another by replacing only the part that differs, as one undoable
// step of its own.
void replaceDifference(QLineEdit& edit, const QString& wanted) {
    const QString now = edit.text();
    qsizetype head = 0;
    while (head < now.size() && head < wanted.size() && now[head] == wanted[head]) ++head;
    qsizetype tail = 0;
    while (tail < now.size() - head && tail < wanted.size() - head &&
           now[now.size() - 1 - tail] == wanted[wanted.size() - 1 - tail])
        ++tail;
    edit.setSelection(static_cast<int>(head), static_cast<int>(now.size() - head - tail));
    edit.insert(wanted.mid(head, wanted.size() - head - tail));
    if (edit.text() != wanted) edit.setText(wanted);  // a limit of the widget's own refused it
}

bool locked(const TextBox& box) { return box.Locked(); }
bool locked(const ComboBox&) { return false; }

// Puts the model's selection of an edit field into its line edit.
void showSelection(QLineEdit& edit, const std::string& text, long start, long length) {
    const int from = widgetPosition(text, start), to = widgetPosition(text, start + length);
    if (to > from) edit.setSelection(from, to - from);
    else edit.setCursorPosition(from);
}

// Labels show the accelerator mark as the platform does: "&&" is one "&", a single "&" is
// dropped (Qt underlines it only on buttons and group boxes). A window title has no accelerator:
// it shows its text as it stands.
QString plainCaption(const std::string& caption) {
    QString out;
    const QString in = q(caption);
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += in[i];
    }
    return out;
}

// The key code the forms test for a Qt key; 0 for keys that have none.
std::int16_t keyCodeOf(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<std::int16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::int16_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<std::int16_t>(key::F1 + (k - Qt::Key_F1));
    switch (k) {
        case Qt::Key_Backspace: return key::Back;
        case Qt::Key_Tab: return key::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return key::Return;
        case Qt::Key_Escape: return key::Escape;
        case Qt::Key_Space: return key::Space;
        case Qt::Key_End: return key::End;
        case Qt::Key_Home: return key::Home;
        case Qt::Key_Left: return key::Left;
        case Qt::Key_Up: return key::Up;
        case Qt::Key_Right: return key::Right;
        case Qt::Key_Down: return key::Down;
        case Qt::Key_Delete: return key::Delete;
        case Qt::Key_Menu: return 93;  // the keyboard's menu key
        // The punctuation keys of a keyboard, by the codes of their keys (the "=" key is 187
        // with or without Shift), as the forms' handlers test them.
        case Qt::Key_Semicolon:
        case Qt::Key_Colon: return 186;
        case Qt::Key_Equal:
        case Qt::Key_Plus: return 187;
        case Qt::Key_Comma:
        case Qt::Key_Less: return 188;
        case Qt::Key_Minus:
        case Qt::Key_Underscore: return 189;
        case Qt::Key_Period:
        case Qt::Key_Greater: return 190;
        case Qt::Key_Slash:
        case Qt::Key_Question: return 191;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: return 192;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft: return 219;
        case Qt::Key_Backslash:
        case Qt::Key_Bar: return 220;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight: return 221;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl: return 222;
        default: return 0;
    }
}

std::int16_t shiftOf(Qt::KeyboardModifiers m) {
    std::int16_t s = 0;
    if (m & Qt::ShiftModifier) s |= shift::Shift;
    if (m & Qt::ControlModifier) s |= shift::Ctrl;
    if (m & Qt::AltModifier) s |= shift::Alt;
    return s;
}

std::int16_t buttonOf(Qt::MouseButtons b) {
    std::int16_t n = 0;
    if (b & Qt::LeftButton) n |= 1;
    if (b & Qt::RightButton) n |= 2;
    if (b & Qt::MiddleButton) n |= 4;
    return n;
}

bool isNavigation(int k) {
    switch (k) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: return false;
    }
}

QColor colorOf(std::int32_t c, const QPalette& palette) {
    const auto u = static_cast<std::uint32_t>(c);
    if ((u & 0x80000000u) == 0) return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
    switch (u & 0xFF) {
        case 0x05: return palette.color(QPalette::Base);
        case 0x08: return palette.color(QPalette::WindowText);
        case 0x0C: return QColor(0x80, 0x80, 0x80);  // application workspace
        case 0x0F: return palette.color(QPalette::Button);
        case 0x18: return palette.color(QPalette::ToolTipBase);
        default: return palette.color(QPalette::WindowText);
    }
}

// The forms were laid out for a narrow sans-serif face; where it is missing a condensed one
// keeps their captions inside their boxes.
QFont fontOf(const platform::ui::Font* f) {
    QFont font;
    const double size = f ? f->size : 8.25;
    QString family = f ? q(f->name) : QString("MS Sans Serif");
    if (!QFontDatabase::families().contains(family)) {
        font.setFamily("DejaVu Sans");
        font.setStretch(QFont::SemiCondensed);
    } else {
        font.setFamily(family);
    }
    font.setPointSizeF(size);
    if (f) {
        font.setBold(f->bold);
        font.setItalic(f->italic);
        font.setUnderline(f->underline);
    }
    return font;
}

QPixmap pixmapOf(const platform::ui::Picture* p) {
    QPixmap pm;
    if (!p) return pm;
    if (!p->data.empty())
        pm.loadFromData(reinterpret_cast<const uchar*>(p->data.data()), static_cast<uint>(p->data.size()));
    else if (!p->path.empty())
        pm.load(q(p->path));
    return pm;
}

// A picture box: its picture, with what the model drew on it above.
class PictureWidget : public QLabel {
public:
    PictureWidget(PictureBox& box, QWidget* parent) : QLabel(parent), box_(box) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (box_.Drawing().empty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inside = contentsRect();
        auto at = [&](float x, float y) { return QPointF(inside.left() + x / 15.0, inside.top() + y / 15.0); };
        for (const Figure& f : box_.Drawing()) {
            painter.setPen(QPen(QColor(f.color & 0xFF, (f.color >> 8) & 0xFF, (f.color >> 16) & 0xFF), 1));
            switch (f.kind) {
                case Figure::Kind::Circle: painter.drawEllipse(at(f.x1, f.y1), f.r / 15.0, f.r / 15.0); break;
                case Figure::Kind::Line: painter.drawLine(at(f.x1, f.y1), at(f.x2, f.y2)); break;
                case Figure::Kind::Point: painter.drawPoint(at(f.x1, f.y1)); break;
            }
        }
    }

private:
    PictureBox& box_;
};

}  // namespace

// The top-level window: closing it asks the form.
class FormView::Window : public QWidget {
public:
    explicit Window(Form& form) : form_(form) {}
    Form& form_;
    bool detached = false;
    const bool* syncing = nullptr;
    // Run when the window shown has become the active one.
    std::function<void()> activated;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && isVisible() && activated) activated();
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (!detached) form_.UserClose();  // an unload hides the window through the loop
    }
    // The user (or the window manager) sized the window: the form takes the new size and lays
    // its controls out for it (its Resize event), as it does for a size set by code.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (detached || (syncing && *syncing) || form_.BorderStyle() != FormBorder::Sizable) return;
        const int width = static_cast<int>(twips(e->size().width())), height = static_cast<int>(twips(e->size().height()));
        if (width != form_.Width() || height != form_.Height()) form_.Move(form_.Left(), form_.Top(), width, height);
    }
};

// Routes the widgets' input events to the models.
class FormView::Filter : public QObject {
public:
    explicit Filter(FormView& view) : view_(view) {}
    std::map<QObject*, Control*> controls;
    // The drag of a list view's selection under way.
    struct Drag {
        ListView* source = nullptr;
        QPoint pressedAt;
        bool moving = false;
        int pendingClick = 0;
        std::int16_t pendingShift = 0;
    } drag_;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto it = controls.find(obj);
        if (it == controls.end() || view_.detached_ || view_.syncing_) return false;
        Control& c = *it->second;
        switch (ev->type()) {
            case QEvent::KeyPress: return keyPress(c, static_cast<QKeyEvent*>(ev));
            case QEvent::KeyRelease: {
                auto* k = static_cast<QKeyEvent*>(ev);
                // The menu asked for from the keyboard in a text box shows at its text cursor,
                // not where the pointer rests.
                std::optional<PopupPlace> atCursor;
                auto* text = qobject_cast<QPlainTextEdit*>(obj);
                if (text && (k->key() == Qt::Key_Menu || (k->key() == Qt::Key_F10 && (k->modifiers() & Qt::ShiftModifier))))
                    atCursor.emplace(text->viewport()->mapToGlobal(text->cursorRect().bottomLeft()));
                if (std::int16_t code = keyCodeOf(k->key()); code && (k->key() != Qt::Key_Tab || ctrlTab(k)))
                    c.UserKeyUp(code, shiftOf(k->modifiers()));
                return false;
            }
            case QEvent::FocusIn: c.UserFocus(); return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
            case QEvent::MouseButtonDblClick:
                // What the viewport left passes on to its scroll area: reported there already.
                if (auto* area = qobject_cast<QAbstractScrollArea*>(obj); area && controls.count(area->viewport()))
                    return false;
                if (ev->type() != QEvent::MouseButtonDblClick) return mouse(c, obj, static_cast<QMouseEvent*>(ev));
                if (static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) c.UserDblClick();
                return false;
            default: return false;
        }
    }

private:
    // Tab with exactly Ctrl: a key of the form's own (the next tab of a tab strip), where Tab
    // alone moves the focus.
    static bool ctrlTab(const QKeyEvent* k) {
        return k->key() == Qt::Key_Tab && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    }

    bool keyPress(Control& c, QKeyEvent* k) {
        const int key = k->key();
        if (ctrlTab(k)) {
            c.UserKeyDown(key::Tab, shift::Ctrl);
            return true;
        }
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;  // focus moves as usual
        // A list that took the focus shows its first entry current but picks nothing: the first
        // arrow key picks the entry it shows, as a list box does, instead of moving past it (a
        // list of one entry could never be picked by the keys).
        if (c.Kind() == ControlKind::ListBox && (key == Qt::Key_Down || key == Qt::Key_Up) && !k->modifiers())
            if (auto* list = qobject_cast<QListWidget*>(view_.widgetOf(c)); list && list->selectedItems().isEmpty())
                if (QListWidgetItem* current = list->currentItem()) {
                    current->setSelected(true);
                    return true;
                }
        const std::int16_t sh = shiftOf(k->modifiers());
        if (std::int16_t code = keyCodeOf(key)) c.UserKeyDown(code, sh);
        const bool typed = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !k->text().isEmpty();
        if (typed)
            for (QChar ch : k->text()) c.UserKeyPress(static_cast<std::int16_t>(ch.unicode()));
        const bool textual = c.Kind() == ControlKind::TextBox ||
                             (c.Kind() == ControlKind::ComboBox &&
                              static_cast<ComboBox&>(c).Style() != ComboStyle::DropdownList);
        if (textual) {
            // The model typed the character (or refused it) and deletes with Delete; every other
            // key is the widget's own: caret moves, selections, its shortcuts, a lone Shift.
            if (!typed && key != Qt::Key_Delete) return false;
            if (isNavigation(key) || (k->modifiers() & Qt::ControlModifier)) return false;
            view_.sync(c);
            return true;
        }
        // Enter and Escape were the form's (default and cancel buttons).
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    }

    // The list view under a point of the screen that takes drops, with its viewport.
    std::pair<ListView*, QWidget*> dropTargetAt(const QPoint& global) {
        for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
            auto it = controls.find(w);
            if (it == controls.end() || it->second->Kind() != ControlKind::ListView) continue;
            auto* tree = qobject_cast<QTreeWidget*>(view_.widgetOf(*it->second));
            auto* lv = static_cast<ListView*>(it->second);
            return tree && lv->OLEDropMode() != 0 ? std::pair<ListView*, QWidget*>{lv, tree->viewport()}
                                                  : std::pair<ListView*, QWidget*>{nullptr, nullptr};
        }
        return {nullptr, nullptr};
    }

    // A drag the form's code started from a press on a list view: it begins once the pointer
    // has moved the system's drag distance, and the button's release drops it.
    bool dragMouse(QMouseEvent* m) {
        ListView& source = *drag_.source;
        if (m->type() == QEvent::MouseMove) {
            if (!drag_.moving && (m->globalPosition().toPoint() - drag_.pressedAt).manhattanLength() <
                                     QApplication::startDragDistance())
                return true;
            if (!drag_.moving) QApplication::setOverrideCursor(Qt::DragCopyCursor);
            drag_.moving = true;
            const QPoint global = m->globalPosition().toPoint();
            if (auto [target, viewport] = dropTargetAt(global); target) {
                const QPoint at = viewport->mapFromGlobal(global);
                target->UserDragOver(source, twips(at.x()), twips(at.y()));
            }
            return true;
        }
        if (m->type() != QEvent::MouseButtonRelease) return false;
        const bool moved = drag_.moving;
        const int click = drag_.pendingClick;
        const std::int16_t clickShift = drag_.pendingShift;
        drag_ = {};
        if (moved) {
            QApplication::restoreOverrideCursor();
            const QPoint global = m->globalPosition().toPoint();
            if (auto [target, viewport] = dropTargetAt(global); target) {
                const QPoint at = viewport->mapFromGlobal(global);
                target->UserDragDrop(source, twips(at.x()), twips(at.y()));
            }
        }
        source.UserCompleteDrag();
        // A press on a selected entry of several that dragged nowhere was a click on it.
        if (!moved && click > 0 && !view_.detached_) source.UserClickItem(click, clickShift);
        return moved;
    }

    bool mouse(Control& c, QObject* obj, QMouseEvent* m) {
        if (drag_.source == &c && m->type() != QEvent::MouseButtonPress && dragMouse(m)) return true;
        const QPoint p = m->position().toPoint();
        const float x = twips(p.x()), y = twips(p.y());
        const std::int16_t sh = shiftOf(m->modifiers());
        if (m->type() == QEvent::MouseButtonPress) {
            c.UserMouseDown(buttonOf(m->button()), sh, x, y);
            if (c.Kind() == ControlKind::ListView) {
                // The model decides the selection; the view shows it.
                auto* tree = qobject_cast<QTreeWidget*>(view_.widgetOf(c));
                if (tree && obj == tree->viewport()) {
                    QTreeWidgetItem* item = tree->itemAt(p);
                    auto& lv = static_cast<ListView&>(c);
                    if (item && lv.Checkboxes() && p.x() < 20) return false;  // the tick box
                    const int index = item ? tree->indexOfTopLevelItem(item) + 1 : 0;
                    // A press that starts a drag of several selected entries keeps them selected.
                    const bool keep = lv.Dragging() && index > 0 && lv.MultiSelect() && lv.Selected(index) && sh == 0;
                    if (lv.Dragging()) drag_ = {&lv, m->globalPosition().toPoint(), false, keep ? index : 0, sh};
                    if (index > 0 && !keep) lv.UserClickItem(index, sh);
                    tree->setFocus(Qt::MouseFocusReason);
                    return true;
                }
            }
        } else if (m->type() == QEvent::MouseButtonRelease) {
            c.UserMouseUp(buttonOf(m->button()), sh, x, y);
            // A picture box or a text box is clicked by a left press and release inside it.
            if ((c.Kind() == ControlKind::PictureBox || c.Kind() == ControlKind::TextBox) &&
                m->button() == Qt::LeftButton) {
                auto* w = qobject_cast<QWidget*>(obj);
                if (w && w->rect().contains(p)) c.UserClick();
            }
        } else {
            c.UserMouseMove(buttonOf(m->buttons()), sh, x, y);
        }
        return false;
    }

    FormView& view_;
};

FormView::FormView(Form& form) : form_(form), filter_(std::make_unique<Filter>(*this)) {
    auto* window = new Window(form);
    window->syncing = &syncing_;
    window->activated = [this] {
        activatedSinceShown_ = true;
        if (hidePending_) QTimer::singleShot(0, window_.get(), [this] { finishHide(); });
        // Once Qt has given the window its focus back: where that is nowhere, the keys go to
        // the control the form has the focus on.
        QTimer::singleShot(0, window_.get(), [this] { focusFromModel(); });
    };
    window_.reset(window);
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    widgets_[&form] = window;
    track(form);
    build(nullptr, window);
    applyTabOrder();
    auto added = form.OnControlAdded.connect([this](Control& c) { this->added(c); });
    auto removed = form.OnControlRemoved.connect([this](Control& c) { this->removed(c); });
    disconnect_.push_back([&form, added, removed] {
        form.OnControlAdded.disconnect(added);
        form.OnControlRemoved.disconnect(removed);
    });
    syncAll();
}

void FormView::applyTabOrder() {
    // Tab follows the form's focus order, not the order the widgets were made in.
    QWidget* previous = nullptr;
    for (Control* c : form_.TabOrder()) {
        QWidget* w = widgetOf(*c);
        if (!w || w->focusPolicy() == Qt::NoFocus) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void FormView::added(Control& c) {
    if (detached_) return;
    QWidget* parent = c.Container() ? widgetOf(*c.Container()) : window_.get();
    if (!parent) return;
    QWidget* w = make(c, parent);
    track(c);
    if (!w) return;
    widgets_[&c] = w;
    filter_->controls[w] = &c;
    w->installEventFilter(filter_.get());
    sync(c);
}

void FormView::removed(Control& c) {
    if (detached_) return;
    if (filter_->drag_.source == &c) {
        if (filter_->drag_.moving) QApplication::restoreOverrideCursor();
        filter_->drag_ = {};
    }
    if (auto t = tracked_.find(&c); t != tracked_.end()) {
        c.Changed.disconnect(t->second);
        tracked_.erase(t);
    }
    auto it = widgets_.find(&c);
    if (it == widgets_.end()) return;
    QWidget* w = it->second;
    for (auto f = filter_->controls.begin(); f != filter_->controls.end();)
        f = f->second == &c ? filter_->controls.erase(f) : std::next(f);
    widgets_.erase(it);
    w->hide();
    w->deleteLater();
}

FormView::~FormView() {
    if (!detached_) {
        for (auto& d : disconnect_) d();
        for (auto& [control, token] : tracked_) control->Changed.disconnect(token);
    }
    filter_->controls.clear();
    window_.reset();
}

void FormView::detach() {
    detached_ = true;
    static_cast<Window*>(window_.get())->detached = true;
    disconnect_.clear();
    tracked_.clear();
}

void FormView::track(Control& control) {
    tracked_[&control] = control.Changed.connect([this, c = &control](Prop p) {
        // A caret or selection the widget itself set is shown already: echoing it back would
        // collapse a selection the widget is still extending.
        if (detached_ || (syncing_ && p == Prop::Selection)) return;
        sync(*c);
        if (p == Prop::Repaint)
            if (QWidget* w = widgetOf(*c); w && w->isVisible()) w->repaint();  // shows at once
    });
}

void FormView::build(Control* container, QWidget* parent) {
    for (Control* c : form_.Children(container)) {
        QWidget* w = make(*c, parent);
        track(*c);
        if (!w) continue;
        widgets_[c] = w;
        filter_->controls[w] = c;
        w->installEventFilter(filter_.get());
        // Lists and multi-line text boxes take the mouse in their viewport.
        QAbstractScrollArea* area = qobject_cast<QAbstractItemView*>(w);
        if (!area) area = qobject_cast<QPlainTextEdit*>(w);
        if (area) {
            filter_->controls[area->viewport()] = c;
            area->viewport()->installEventFilter(filter_.get());
        }
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
            filter_->controls[combo->lineEdit()] = c;
            combo->lineEdit()->installEventFilter(filter_.get());
        }
        build(c, w);
    }
}

QWidget* FormView::widgetOf(const Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

namespace {
std::vector<FormView::WidgetMaker>& widgetMakers() {
    static std::vector<FormView::WidgetMaker> makers;
    return makers;
}
}  // namespace

void FormView::AddWidgetMaker(WidgetMaker maker) { widgetMakers().push_back(std::move(maker)); }

namespace {
std::vector<FormView::GrabPainter>& grabPainters() {
    static std::vector<FormView::GrabPainter> painters;
    return painters;
}
}  // namespace

void FormView::AddGrabPainter(GrabPainter painter) { grabPainters().push_back(std::move(painter)); }

QImage FormView::grab() const {
    QImage picture = window_->grab().toImage();
    for (auto& painter : grabPainters()) painter(window_.get(), picture);
    return picture;
}

QWidget* FormView::make(Control& c, QWidget* parent) {
    auto guarded = [this](auto&& f) {
        return [this, f](auto&&... args) {
            if (!syncing_ && !detached_) f(args...);
        };
    };
    switch (c.Kind()) {
        case ControlKind::Label: return new QLabel(parent);
        case ControlKind::Image: return new QLabel(parent);
        case ControlKind::PictureBox: return new PictureWidget(static_cast<PictureBox&>(c), parent);
        case ControlKind::Frame: return new QGroupBox(parent);
        case ControlKind::TextBox: {
            auto& tb = static_cast<TextBox&>(c);
            if (tb.MultiLine()) {
                auto* e = new QPlainTextEdit(parent);
                // The widget's caret and selection, and what the widget changed itself (the
                // desktop's paste and cut keys, a drop), reach the model: the text first, whole,
                // so that no sync puts the old text back over an edit in progress.
                auto take = guarded([this, &tb, e] {
                    const std::string now = e->toPlainText().replace("\n", "\r\n").toStdString();
                    // The model's syncs in between move the widget's caret: none of that comes back.
                    const QSignalBlocker quiet(e);
                    if (now != tb.Text()) {
                        if (tb.Locked()) {
                            sync(tb);
                            return;
                        }
                        // The part that differs is replaced, so the caret ends after what came in
                        // (the widget's own caret is not yet where it will be while it edits).
                        const std::string& before = tb.Text();
                        std::size_t head = 0;
                        while (head < before.size() && head < now.size() && before[head] == now[head]) ++head;
                        while (head > 0 && (static_cast<unsigned char>(now[head]) & 0xC0) == 0x80) --head;
                        std::size_t tail = 0;
                        const std::size_t room = std::min(before.size(), now.size()) - head;
                        while (tail < room && before[before.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
                        while (tail > 0 && (static_cast<unsigned char>(now[now.size() - tail]) & 0xC0) == 0x80) --tail;
                        const std::string_view kept(before);
                        tb.SelStart(static_cast<long>(vb::utf8::length(kept.substr(0, head))));
                        tb.SelLength(static_cast<long>(vb::utf8::length(kept.substr(head, before.size() - tail - head))));
                        tb.SelText(now.substr(head, now.size() - tail - head));
                        return;
                    }
                    const QTextCursor cur = e->textCursor();
                    syncing_ = true;
                    const long from = modelPosition(tb.Text(), cur.selectionStart());
                    const long to = modelPosition(tb.Text(), cur.selectionEnd());
                    tb.SelStart(from);
                    tb.SelLength(to - from);
                    syncing_ = false;
                });
                QObject::connect(e, &QPlainTextEdit::cursorPositionChanged, e, take);
                // A selection given up with the caret where it was (Ctrl+End at the end of a
                // selection reaching there) moves no caret: the model takes that too.
                QObject::connect(e, &QPlainTextEdit::selectionChanged, e, take);
                QObject::connect(e, &QPlainTextEdit::textChanged, e, take);
                // A rich-text box counts its lines as this widget wraps them. Its menu is its
                // host's (the box raises the mouse and keys): the widget's own would edit the
                // text behind the model's back.
                if (auto* rich = dynamic_cast<RichTextBox*>(&tb)) {
                    e->setContextMenuPolicy(Qt::NoContextMenu);
                    QPointer<QPlainTextEdit> widget(e);
                    rich->LineLayout = [rich, widget](long position) -> long {
                        if (!widget) return static_cast<long>(std::count(rich->Text().begin(), rich->Text().end(), '\n'));
                        return wrappedLineOf(*widget, widgetPosition(rich->Text(), position));
                    };
                }
                return e;
            }
            auto* e = new QLineEdit(parent);
            bindLineEdit(*e, tb, tb);
            return e;
        }
        case ControlKind::CommandButton: {
            auto* b = new AccessKeyButton<QPushButton>(parent);
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, b, guarded([&c](bool) { c.UserClick(); }));
            return b;
        }
        case ControlKind::CheckBox: {
            auto* b = new AccessKeyButton<QCheckBox>(parent);
            QObject::connect(b, &QCheckBox::clicked, b, guarded([this, &c](bool) {
                c.UserClick();
                sync(c);
            }));
            return b;
        }
        case ControlKind::OptionButton: {
            auto* b = new AccessKeyButton<QRadioButton>(parent);
            b->setAutoExclusive(false);  // the model keeps the groups
            QObject::connect(b, &QRadioButton::clicked, b, guarded([this, &c](bool) {
                c.UserClick();
                sync(c);
            }));
            return b;
        }
        case ControlKind::ListBox: {
            auto& lb = static_cast<ListBox&>(c);
            auto* l = new QListWidget(parent);
            // The pick is the entry the user selected, by a click or a key. (A list given the focus
            // without a current entry makes its first one current without selecting it: that is
            // no pick.)
            QObject::connect(l, &QListWidget::itemSelectionChanged, l, guarded([this, &lb, l] {
                const QList<QListWidgetItem*> selected = l->selectedItems();
                if (selected.isEmpty()) return;
                const int row = l->row(selected.front());
                afterSignal(l, lb, [this, &lb, row] {
                    lb.UserSelect(row);
                    sync(lb);
                });
            }));
            QObject::connect(l, &QListWidget::itemChanged, l, guarded([this, &lb, l](QListWidgetItem* item) {
                const int row = l->row(item);
                const bool checked = item->checkState() == Qt::Checked;
                afterSignal(l, lb, [this, &lb, row, checked] {
                    lb.UserCheck(row, checked);
                    sync(lb);
                });
            }));
            return l;
        }
        case ControlKind::ComboBox: {
            auto& cb = static_cast<ComboBox&>(c);
            auto* box = new DropDownCombo(parent);
            box->dropping = guarded([this, &cb] {
                cb.UserDropDown();
                sync(cb);
            });
            box->setEditable(cb.Style() != ComboStyle::DropdownList);
            // The field is the model's as a text box's is: caret, selection and typing over it.
            if (box->lineEdit()) bindLineEdit(*box->lineEdit(), cb, cb);
            QObject::connect(box, &QComboBox::activated, box, guarded([this, &cb, box](int i) {
                afterSignal(box, cb, [this, &cb, i] {
                    cb.UserSelect(i);
                    sync(cb);
                });
            }));
            return box;
        }
        case ControlKind::TabStrip: {
            auto& ts = static_cast<TabStrip&>(c);
            auto* bar = new QTabBar(parent);
            bar->setDrawBase(true);
            QObject::connect(bar, &QTabBar::currentChanged, bar, guarded([this, &ts, bar](int i) {
                afterSignal(bar, ts, [this, &ts, i] {
                    ts.UserSelectTab(i + 1);
                    sync(ts);
                });
            }));
            return bar;
        }
        case ControlKind::ListView: {
            auto& lv = static_cast<ListView&>(c);
            auto* tree = new QTreeWidget(parent);
            tree->setRootIsDecorated(false);
            tree->setSelectionMode(QAbstractItemView::NoSelection);  // selection is drawn from the model
            QObject::connect(tree, &QTreeWidget::itemChanged, tree, guarded([this, &lv, tree](QTreeWidgetItem* item, int) {
                const int index = tree->indexOfTopLevelItem(item) + 1;
                const bool checked = item->checkState(0) == Qt::Checked;
                afterSignal(tree, lv, [this, &lv, index, checked] {
                    lv.UserCheckItem(index, checked);
                    sync(lv);
                });
            }));
            return tree;
        }
        case ControlKind::ProgressBar: return new QProgressBar(parent);
        case ControlKind::WebBrowser:
            for (auto& maker : widgetMakers())
                if (QWidget* w = maker(c, parent)) return w;
            return new QWidget(parent);
        case ControlKind::UserControl:
        case ControlKind::Generic: return new QWidget(parent);
        case ControlKind::Form:
        case ControlKind::Timer:
        case ControlKind::ImageList:
        case ControlKind::CommonDialog: return nullptr;
    }
    return nullptr;
}

void FormView::afterSignal(QWidget* widget, const Control& control, std::function<void()> act) {
    // Posted to the filter, which goes with the view: a view gone by then drops it. A control
    // removed meanwhile (or shown by another widget) is not reached either.
    QPointer<QWidget> shown(widget);
    QMetaObject::invokeMethod(
        filter_.get(),
        [this, shown, c = &control, act = std::move(act)] {
            if (detached_ || !shown || widgetOf(*c) != shown) return;
            act();
        },
        Qt::QueuedConnection);
}

template <typename Field>
void FormView::bindLineEdit(QLineEdit& e, Field& field, Control& c) {
    auto selection = [this, &field, &e] {
        if (syncing_ || detached_) return;
        syncing_ = true;
        const std::string& text = field.Text();
        if (e.hasSelectedText()) {
            const long from = modelPosition(text, e.selectionStart());
            field.SelStart(from);
            field.SelLength(modelPosition(text, e.selectionStart() + e.selectionLength()) - from);
        } else {
            field.SelStart(modelPosition(text, e.cursorPosition()));
            field.SelLength(0);
        }
        syncing_ = false;
    };
    QObject::connect(&e, &QLineEdit::cursorPositionChanged, &e, [selection](int, int) { selection(); });
    // A double click selects a word without moving the caret: the model takes that too.
    QObject::connect(&e, &QLineEdit::selectionChanged, &e, selection);
    // Pasting and cutting change the widget directly; the model takes the result.
    QObject::connect(&e, &QLineEdit::textEdited, &e, [this, &field, &c](const QString& text) {
        if (syncing_ || detached_) return;
        if (!locked(field)) {
            field.SelStart(0);
            field.SelLength(static_cast<long>(vb::utf8::length(field.Text())));
            field.SelText(text.toStdString());
        }
        sync(c);
    });
}

void FormView::syncAll() {
    for (auto& [control, widget] : widgets_) sync(*const_cast<Control*>(control));
}

void FormView::sync(Control& c) {
    if (detached_) return;
    QWidget* w = widgetOf(c);
    if (!w) return;
    struct Guard {
        bool& flag;
        bool old;
        ~Guard() { flag = old; }
    } guard{syncing_, syncing_};
    syncing_ = true;

    const Font* modelFont = c.Font() ? c.Font().get() : (form_.Font() ? form_.Font().get() : nullptr);
    QFont font = fontOf(modelFont);
    w->setToolTip(q(c.ToolTipText()));

    if (c.Kind() == ControlKind::Form) {
        w->setWindowTitle(q(c.Caption()));
        w->setFont(font);
        const QSize size(px(c.Width()), px(c.Height()));
        if (form_.BorderStyle() == FormBorder::Sizable)
            w->resize(size);
        else
            w->setFixedSize(size);
        Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (form_.ControlBox()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (form_.MinButton()) flags |= Qt::WindowMinimizeButtonHint;
        if (form_.MaxButton() && form_.BorderStyle() == FormBorder::Sizable) flags |= Qt::WindowMaximizeButtonHint;
        if (form_.BorderStyle() == FormBorder::None) flags = Qt::Window | Qt::FramelessWindowHint;
        if (w->windowFlags() != flags) w->setWindowFlags(flags);
        w->setEnabled(c.Enabled());
        return;
    }

    w->setFont(font);
    w->setGeometry(px(c.Left()), px(c.Top()), px(c.Width()), px(c.Height()));
    w->setEnabled(c.Enabled());
    w->setVisible(c.Visible());
    if (c.ForeColor() != color::Default || c.BackColor() != color::Default) {
        QPalette pal = w->palette();
        if (c.ForeColor() != color::Default) {
            pal.setColor(QPalette::WindowText, colorOf(c.ForeColor(), pal));
            pal.setColor(QPalette::Text, colorOf(c.ForeColor(), pal));
        }
        if (c.BackColor() != color::Default) {
            pal.setColor(QPalette::Window, colorOf(c.BackColor(), pal));
            pal.setColor(QPalette::Base, colorOf(c.BackColor(), pal));
            w->setAutoFillBackground(true);
        }
        w->setPalette(pal);
    } else if (w->testAttribute(Qt::WA_SetPalette)) {
        // Back to the toolkit's own colours (a list shown dark while it was being filled).
        w->setPalette(QPalette());
        w->setAttribute(Qt::WA_SetPalette, false);
        w->setAutoFillBackground(false);
    }

    switch (c.Kind()) {
        case ControlKind::Label: {
            auto& l = static_cast<Label&>(c);
            auto* label = static_cast<QLabel*>(w);
            label->setText(plainCaption(l.Caption()));
            label->setWordWrap(l.WordWrap());
            Qt::Alignment a = l.TextAlign() == Alignment::Center  ? Qt::AlignHCenter
                              : l.TextAlign() == Alignment::Right ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
            label->setAlignment(a | Qt::AlignTop);
            label->setFrameStyle(l.BorderStyle() ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
            break;
        }
        case ControlKind::Image: {
            auto& i = static_cast<Image&>(c);
            auto* label = static_cast<QLabel*>(w);
            label->setPixmap(pixmapOf(i.Picture().get()));
            label->setScaledContents(i.Stretch());
            label->setFrameStyle(i.BorderStyle() ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
            break;
        }
        case ControlKind::PictureBox: {
            auto& p = static_cast<PictureBox&>(c);
            auto* label = static_cast<QLabel*>(w);
            label->setPixmap(pixmapOf(p.Picture().get()));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setFrameStyle(!p.BorderStyle()      ? QFrame::NoFrame
                                 : p.Appearance() == 0 ? QFrame::Box | QFrame::Plain
                                                       : QFrame::Panel | QFrame::Sunken);
            label->setFocusPolicy(p.TabStop() ? Qt::StrongFocus : Qt::NoFocus);
            break;
        }
        case ControlKind::Frame: {
            auto& f = static_cast<Frame&>(c);
            auto* g = static_cast<QGroupBox*>(w);
            if (f.BorderStyle() == 0) {
                g->setTitle({});
                g->setFlat(true);
                g->setStyleSheet("QGroupBox { border: 0; margin: 0; padding: 0; }");
            } else {
                // The caption sits on the top border line, so the form's positions inside the
                // frame (given from its top edge) land below it.
                g->setTitle(q(f.Caption()).trimmed());
                g->setStyleSheet(QString("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 7px; %1 }"
                                         "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }")
                                     .arg(f.BoldCaption() ? "font-weight: bold;" : ""));
            }
            break;
        }
        case ControlKind::TextBox: {
            auto& tb = static_cast<TextBox&>(c);
            const Qt::Alignment a = tb.TextAlign() == Alignment::Center  ? Qt::AlignHCenter
                                    : tb.TextAlign() == Alignment::Right ? Qt::AlignRight
                                                                         : Qt::AlignLeft;
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                if (e->text() != q(tb.Text())) {
                    // What the user typed (through the model) is edited into the widget, so that
                    // its undo history keeps it; otherwise the new text replaces the whole.
                    if (e->hasFocus() && !e->isReadOnly()) replaceDifference(*e, q(tb.Text()));
                    else e->setText(q(tb.Text()));
                }
                e->setReadOnly(tb.Locked());
                e->setPlaceholderText(q(tb.Placeholder()));
                e->setEchoMode(tb.PasswordChar().empty() ? QLineEdit::Normal : QLineEdit::Password);
                if (!tb.PasswordChar().empty())
                    e->setStyleSheet(QString("lineedit-password-character: %1").arg(q(tb.PasswordChar()).at(0).unicode()));
                e->setAlignment(a | Qt::AlignVCenter);
                showSelection(*e, tb.Text(), tb.SelStart(), tb.SelLength());
            } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
                // The model's line breaks are CR LF; the widget's are LF.
                QString shown = q(tb.Text()).replace("\r\n", "\n");
                if (auto* rich = dynamic_cast<RichTextBox*>(&tb)) {
                    // A rich-text box's text takes the format its selection was last given (the
                    // source view formats its whole text so).
                    QFont face = m->font();
                    if (!rich->SelFontName().empty() && QFontDatabase::families().contains(q(rich->SelFontName())))
                        face.setFamily(q(rich->SelFontName()));
                    if (rich->SelFontSize() > 0) face.setPointSize(rich->SelFontSize());
                    m->setFont(face);
                    QPalette pal = m->palette();
                    pal.setColor(QPalette::Text, colorOf(rich->SelColor(), pal));
                    m->setPalette(pal);
                }
                if (m->toPlainText() != shown) {
                    // The text is set anew on every change the model makes (a key typed): the
                    // view stays where the person scrolled it.
                    const int down = m->verticalScrollBar()->value(), across = m->horizontalScrollBar()->value();
                    m->setPlainText(shown);
                    m->verticalScrollBar()->setValue(down);
                    m->horizontalScrollBar()->setValue(across);
                }
                m->setReadOnly(tb.Locked());
                m->setVerticalScrollBarPolicy(tb.ScrollBars() & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                m->setHorizontalScrollBarPolicy(tb.ScrollBars() & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                m->setLineWrapMode(tb.ScrollBars() & 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
                QTextCursor cur = m->textCursor();
                const int start = std::min(widgetPosition(tb.Text(), tb.SelStart()), static_cast<int>(shown.size()));
                const int end = std::min(widgetPosition(tb.Text(), tb.SelStart() + tb.SelLength()),
                                         static_cast<int>(shown.size()));
                cur.setPosition(start);
                if (end > start) cur.setPosition(end, QTextCursor::KeepAnchor);
                m->setTextCursor(cur);
            }
            break;
        }
        case ControlKind::CommandButton: {
            auto& b = static_cast<CommandButton&>(c);
            auto* button = static_cast<QPushButton*>(w);
            button->setText(q(b.Caption()));
            button->setDefault(b.Default());
            break;
        }
        case ControlKind::CheckBox: {
            auto& b = static_cast<CheckBox&>(c);
            auto* box = static_cast<QCheckBox*>(w);
            box->setText(q(b.Caption()));
            box->setTristate(b.Value() == check::Grayed);
            box->setCheckState(b.Value() == check::Checked   ? Qt::Checked
                               : b.Value() == check::Grayed ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
            break;
        }
        case ControlKind::OptionButton: {
            auto& b = static_cast<OptionButton&>(c);
            auto* r = static_cast<QRadioButton*>(w);
            r->setText(q(b.Caption()));
            r->setChecked(b.Value());
            break;
        }
        case ControlKind::ListBox: {
            auto& lb = static_cast<ListBox&>(c);
            auto* l = static_cast<QListWidget*>(w);
            if (l->count() != lb.ListCount()) {
                l->clear();
                for (int i = 0; i < lb.ListCount(); ++i) l->addItem(q(lb.List(i)));
            }
            for (int i = 0; i < lb.ListCount(); ++i) {
                QListWidgetItem* item = l->item(i);
                if (item->text() != q(lb.List(i))) item->setText(q(lb.List(i)));
                if (lb.Style() == ListBoxStyle::Checkbox) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(lb.Selected(i) ? Qt::Checked : Qt::Unchecked);
                } else {
                    item->setSelected(lb.Selected(i) || i == lb.ListIndex());
                }
            }
            l->setCurrentRow(lb.ListIndex());
            break;
        }
        case ControlKind::ComboBox: {
            auto& cb = static_cast<ComboBox&>(c);
            auto* box = static_cast<QComboBox*>(w);
            bool same = box->count() == cb.ListCount();
            for (int i = 0; same && i < cb.ListCount(); ++i) same = box->itemText(i) == q(cb.List(i));
            if (!same) {
                box->clear();
                for (int i = 0; i < cb.ListCount(); ++i) box->addItem(q(cb.List(i)));
            }
            // (Setting the same index again empties an editable combo box's field.)
            if (box->currentIndex() != cb.ListIndex()) box->setCurrentIndex(cb.ListIndex());
            if (box->isEditable() && box->lineEdit()) {
                QLineEdit& field = *box->lineEdit();
                if (field.text() != q(cb.Text())) {
                    // Typed through the model: edited into the field, so that its undo keeps it.
                    if (field.hasFocus()) replaceDifference(field, q(cb.Text()));
                    else box->setEditText(q(cb.Text()));
                }
                showSelection(field, cb.Text(), cb.SelStart(), cb.SelLength());
            }
            break;
        }
        case ControlKind::TabStrip: {
            auto& ts = static_cast<TabStrip&>(c);
            auto* bar = static_cast<QTabBar*>(w);
            while (bar->count() > ts.Count()) bar->removeTab(bar->count() - 1);
            for (int i = 1; i <= ts.Count(); ++i) {
                if (bar->count() < i) bar->addTab(QString());
                bar->setTabText(i - 1, q(ts.Tabs().Item(i).Caption));
            }
            bar->setCurrentIndex(ts.SelectedItem() - 1);
            break;
        }
        case ControlKind::ListView: {
            auto& lv = static_cast<ListView&>(c);
            auto* tree = static_cast<QTreeWidget*>(w);
            const int columns = std::max(1, lv.ColumnHeaders().Count());
            tree->setColumnCount(columns);
            tree->setHeaderHidden(lv.View() != ListViewMode::Report || lv.ColumnHeaders().Count() == 0);
            QStringList headers;
            for (int i = 1; i <= lv.ColumnHeaders().Count(); ++i) {
                headers << q(lv.ColumnHeaders().Item(i).Text);
                tree->setColumnWidth(i - 1, px(lv.ColumnHeaders().Item(i).Width));
            }
            if (!headers.isEmpty()) tree->setHeaderLabels(headers);
            tree->clear();
            const QColor highlight = tree->palette().color(QPalette::Highlight);
            const QColor highlightText = tree->palette().color(QPalette::HighlightedText);
            for (int i = 1; i <= lv.Count(); ++i) {
                const ListItem& li = lv.Item(i);
                auto* item = new QTreeWidgetItem(tree);
                item->setText(0, q(li.Text));
                for (std::size_t s = 0; s < li.SubItems.size() && static_cast<int>(s) + 1 < columns; ++s)
                    item->setText(static_cast<int>(s) + 1, q(li.SubItems[s]));
                if (lv.SmallIcons())
                    if (auto pic = lv.SmallIcons()->Find(li.SmallIcon)) item->setIcon(0, QIcon(pixmapOf(pic.get())));
                if (lv.Checkboxes()) item->setCheckState(0, li.Checked ? Qt::Checked : Qt::Unchecked);
                if (li.Selected)
                    for (int col = 0; col < columns; ++col) {
                        item->setBackground(col, highlight);
                        item->setForeground(col, highlightText);
                    }
            }
            if (lv.Count() > 0) {
                // HitTest of the model goes by this row height.
                const int rowPx = tree->visualItemRect(tree->topLevelItem(0)).height();
                if (rowPx > 0) lv.ItemHeight(rowPx * 15);
            }
            break;
        }
        case ControlKind::ProgressBar: {
            auto& pb = static_cast<ProgressBar&>(c);
            auto* bar = static_cast<QProgressBar*>(w);
            bar->setRange(static_cast<int>(pb.Min()), static_cast<int>(pb.Max()));
            bar->setValue(static_cast<int>(pb.Value()));
            bar->setTextVisible(false);
            break;
        }
        default: break;
    }

    if (c.HasFocus() && !w->hasFocus() && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    if (c.ZOrderRank() > 0)
        w->raise();
    else if (c.ZOrderRank() < 0)
        w->lower();
}

void FormView::show(bool modal) {
    syncAll();
    if (!centred_ && form_.StartUp() != StartUpPosition::Manual) {
        centred_ = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
        }
    } else if (!centred_) {
        centred_ = true;
        window_->move(px(form_.Left()), px(form_.Top()));
    }
    hidePending_ = false;
    activatedSinceShown_ = false;
    shownModal_ = modal;
    owner_ = nullptr;
    if (modal) {
        // Also while the activation is still on its way back from a dialog just gone.
        QWidget* owner = KeysHome::OwnerNow();
        if (owner && owner != window_.get()) {
            owner_ = owner;
            KeysHome::BelongTo(*window_, owner);
            KeysHome::TypeAheadFrom(*window_, owner, [this] {
                return detached_ || hidePending_ || !window_->isVisible() || !takesKeys();
            });
        }
    }
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    window_->show();
    // Without a window manager nobody gives the dialog the keys the window it belongs to has:
    // it takes them itself once the display shows it (see DesktopFocus.h).
    if (owner_ && !DesktopHasWindowManager()) takeKeysWhenShown(0);
    if (Control* active = form_.ActiveControl())
        if (QWidget* w = widgetOf(*active)) w->setFocus(Qt::OtherFocusReason);
}

bool FormView::takesKeys() const {
    if (form_.OnKeyDown.size() || form_.OnKeyPress.size() || form_.OnKeyUp.size()) return true;
    for (const auto& [control, w] : widgets_)
        if (w != window_.get() && w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisibleTo(window_.get()))
            return true;
    return false;
}

void FormView::focusFromModel() {
    if (detached_ || !window_->isActiveWindow()) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window_.get() && focus->isVisible()) return;
    Control* active = form_.ActiveControl();
    QWidget* w = active ? widgetOf(*active) : nullptr;
    if (w && w->isVisible() && w->isEnabled()) w->setFocus(Qt::ActiveWindowFocusReason);
}

void FormView::hide() {
    // A modal window asks for the activation as it comes up, and an X window manager may give
    // it only once the window is gone (a short task's dialog): the keys would then go to a
    // window no longer there. Such a window goes once it is active, as every dialog the user
    // closes does (or after a while, where the window manager does not make it active). A busy
    // manager may not have put it up yet: one withdrawn before that may be put up all the same
    // and keep the keys, so that wait is longer. Other platforms activate at once.
    static const bool activatedLater = QGuiApplication::platformName() == QLatin1String("xcb");
    if (activatedLater && shownModal_ && !activatedSinceShown_ && window_->isVisible() && owner_) {
        if (!hidePending_) hideWhenActivated(0);
        hidePending_ = true;
        return;
    }
    hidePending_ = true;
    finishHide();
}

void FormView::hideWhenActivated(int waited) {
    constexpr int step = 100;
    QTimer::singleShot(step, window_.get(), [this, waited] {
        if (!hidePending_) return;
        const int now = waited + step;
        QWindow* handle = window_->windowHandle();
        const bool up = !handle || handle->isExposed();
        if (now >= kMappingWait || (up && now >= kActivationWait)) finishHide();
        else hideWhenActivated(now);
    });
}

void FormView::takeKeysWhenShown(int waited) {
    constexpr int step = 50;
    QTimer::singleShot(step, window_.get(), [this, waited] {
        if (detached_ || hidePending_ || !window_->isVisible() || !owner_ || HasDesktopFocus(*window_)) return;
        if (HandDesktopFocus(*owner_, *window_)) return;
        if (waited + step < kMappingWait) takeKeysWhenShown(waited + step);
    });
}

void FormView::finishHide() {
    if (!hidePending_) return;
    hidePending_ = false;
    // With the display's focus, the window hands it to the one it belongs to before it goes (see
    // DesktopFocus.h): no key typed meanwhile is lost.
    if (shownModal_ && owner_) HandDesktopFocus(*window_, *owner_);
    window_->hide();
    // A hidden window belongs to nobody: the next showing names its owner anew.
    if (QWindow* self = window_->windowHandle()) self->setTransientParent(nullptr);
    // The window it belonged to is active again, whether this one had the activation or not.
    if (shownModal_ && owner_) KeysHome::Return(owner_);
    owner_ = nullptr;
}

}  // namespace platform::ui::qt
