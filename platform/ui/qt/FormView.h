// FormView.h - the Qt window of one form: a widget per control, kept in step with the models
// both ways.
//
// Model to widget: every Changed of a control brings its widget up to date (text, state,
// geometry, enabled, visible, focus, items). Widget to model: input reaches the models as user
// actions - key presses become KeyDown / KeyPress / KeyUp of the model (the widget never edits
// the text itself, so a cancelled KeyPress, a Locked box and MaxLength hold exactly as they do
// headless), clicks become UserClick, a focus change UserFocus, list and tab choices
// UserSelect / UserSelectTab / UserClickItem. A choice in a list, a combo box or a tab strip, and
// a tick in a list, reach the model once the widget's signal has returned, so that what their
// handlers do (a dialog, a list filled anew, a control removed) never pulls the widget away while
// Qt is still delivering its signal. Closing the window asks the form (QueryUnload may
// refuse). Geometry is the model's, in twips at 15 per pixel.
//
// A form shown modally belongs to the window that had the keys when it came up, as an owned
// window does (KeysHome.h): the desktop keeps it above that window, and when it goes that window
// is made active again, whatever the window manager's pace (a dialog gone before the window
// manager had moved the focus to it would otherwise leave the keys with nobody); one that has
// the display's focus hands it to that window as it goes (DesktopFocus.h). A window made
// active whose focus is on none of its widgets gives it to the control the form's model has it
// on.
//
// Made by QtMessageLoop; tests reach a control's widget through widgetOf.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLineEdit;
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Form.h"

namespace platform::ui::qt {

class FormView {
public:
    explicit FormView(Form& form);
    ~FormView();
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    void show(bool modal);
    void hide();
    // The form is going away: forget it without touching it again.
    void detach();

    QWidget* window() const { return window_.get(); }
    // The widget that shows the control; null for controls without one (timers, image lists).
    QWidget* widgetOf(const Control& control) const;
    Form& form() const { return form_; }

    // Widgets for control kinds that need more than Qt Widgets (a web browser's page): a maker
    // answers the widget of a control it shows, or null. Makers are asked in the order added.
    using WidgetMaker = std::function<QWidget*(Control& control, QWidget* parent)>;
    static void AddWidgetMaker(WidgetMaker maker);
    // A picture of the window. Widgets that draw in another process (a web page) are laid over
    // it by the painters their binding added.
    QImage grab() const;
    using GrabPainter = std::function<void(QWidget* window, QImage& picture)>;
    static void AddGrabPainter(GrabPainter painter);

    // Pixels from twips and back.
    static int px(int twips) { return (twips + 7) / 15; }
    static float twips(int px) { return static_cast<float>(px * 15); }

private:
    class Filter;
    class Window;
    void build(Control* container, QWidget* parent);
    QWidget* make(Control& control, QWidget* parent);
    // A line edit that shows an edit field of the model (a text box, an editable combo box's
    // field): the widget's caret and selection, and what it changed itself, reach the model.
    template <typename Field>
    void bindLineEdit(QLineEdit& edit, Field& field, Control& control);
    // Runs the model's side of a widget's signal once the signal has returned: a handler may
    // open a dialog or change the form, and no widget, model or list may be destroyed or
    // rebuilt while Qt is still delivering its signal.
    void afterSignal(QWidget* widget, const Control& control, std::function<void()> act);
    void sync(Control& control);
    void syncAll();
    void track(Control& control);
    void added(Control& control);
    void applyTabOrder();
    void removed(Control& control);

    Form& form_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<Filter> filter_;
    std::map<const Control*, QWidget*> widgets_;
    std::vector<std::function<void()>> disconnect_;  // form-level connections
    std::map<Control*, std::size_t> tracked_;          // Changed connection of each control
    bool syncing_ = false;
    bool detached_ = false;
    bool centred_ = false;
    // A modal showing: the window it took the activation from, whether it has had the
    // activation, and a hiding that waits for it.
    void finishHide();
    // A key pressed in the window reaches a control of it, or the form's own key events.
    bool takesKeys() const;
    // The window is active and its focus is on no widget of it: the form's focused control gets it.
    void focusFromModel();
    // Hides once the window has had the activation, or the wait is over: a second once the
    // window manager has put the window up, up to ten while it has yet to.
    void hideWhenActivated(int waited);
    // Without a window manager: the keys the window it belongs to has, handed to this window
    // once the display shows it.
    void takeKeysWhenShown(int waited);
    static constexpr int kActivationWait = 1000;  // ms
    static constexpr int kMappingWait = 10000;    // ms
    QPointer<QWidget> owner_;
    bool shownModal_ = false;
    bool activatedSinceShown_ = false;
    bool hidePending_ = false;
};

}  // namespace platform::ui::qt
