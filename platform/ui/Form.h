// Form.h - the model of a window: its controls by name (and control arrays by index), its life
// from Load to Unload, modal and modeless showing, and the focus.
//
// A program's form derives from Form and adds its controls in its constructor, keeping typed
// references: `TextBox& txtOdbc = Add<TextBox>("txtOdbc");`. The form owns its controls. The
// order of adding is the order of the Controls collection (which localizing walks).
//
// Life: Load() raises OnLoad once (until the next Unload); Show() loads the form if needed and
// makes it visible; a modal Show returns only when the form is hidden or unloaded, running the
// message loop meanwhile. Unload() first asks OnQueryUnload and then OnUnload: either handler
// can refuse by setting Cancel to non-zero, and the form then stays loaded and shown. Timers run
// only while their form is loaded.
//
// The message loop is given at construction; a form without one can do everything but run
// timers and show itself modally (a programming fault, which aborts).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Verify.h"
#include "platform/ui/Control.h"

namespace platform::ui {

class MessageLoop;

enum class Modality { Modeless = 0, Modal = 1 };

// Why the form is being unloaded (the platform's numbers).
namespace unloadmode {
inline constexpr std::int16_t FormControlMenu = 0;  // the user closed it (close box, system menu)
inline constexpr std::int16_t FormCode = 1;         // Unload in code
inline constexpr std::int16_t AppWindows = 2;       // the session is ending
inline constexpr std::int16_t AppTaskManager = 3;
inline constexpr std::int16_t FormOwner = 5;
}  // namespace unloadmode

enum class FormBorder { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };
enum class StartUpPosition { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };

class Form : public Control {
public:
    Form();
    explicit Form(MessageLoop& loop);
    // The loop may be missing (nullptr): the form then is one made without a loop.
    explicit Form(MessageLoop* loop);
    ~Form() override;

    MessageLoop* Loop() const { return loop_; }

    // Adds a control of type T (constructed from the name and the index) inside `container`
    // (null: directly on the form). Names are unique except within a control array, whose
    // members share the name and differ by index.
    template <typename T, typename... Extra>
    T& Add(std::string name, Control* container = nullptr, Extra&&... extra) {
        return AddAt<T>(std::move(name), -1, container, std::forward<Extra>(extra)...);
    }
    template <typename T, typename... Extra>
    T& AddAt(std::string name, int index, Control* container = nullptr, Extra&&... extra) {
        auto control = std::make_shared<T>(std::move(name), index, std::forward<Extra>(extra)...);
        T& ref = *control;
        adopt(std::move(control), container);
        return ref;
    }
    // Adds a control made elsewhere (a hosted control).
    void Adopt(std::shared_ptr<Control> control, Control* container = nullptr) { adopt(std::move(control), container); }
    // Removes a control added at run time (and the controls inside it).
    void Remove(Control& control);

    // The Controls collection, in order of adding.
    const std::vector<std::shared_ptr<Control>>& Controls() const { return controls_; }
    // The control of that name (and index within a control array); null when there is none.
    Control* Find(std::string_view name, int index = -1) const;
    // The members of a control array, by ascending index.
    std::vector<Control*> ControlArray(std::string_view name) const;
    // The controls directly inside `container` (null: on the form), in order of adding.
    std::vector<Control*> Children(const Control* container) const;
    template <typename T>
    T& Get(std::string_view name, int index = -1) const {
        T* t = dynamic_cast<T*>(Find(name, index));
        VERIFY(t != nullptr);
        return *t;
    }

    // Life.
    bool Loaded() const { return loaded_; }
    void Load();
    // Raises 400 "Form already displayed; can't show modally" for a modal Show of a shown form.
    void Show(Modality modality = Modality::Modeless);
    void Hide();
    // Answers false when a handler refused; the form then stays as it was.
    bool Unload(std::int16_t mode = unloadmode::FormCode);
    bool IsModal() const { return modal_; }
    // The user closes the window with its close box: an unload that the form may refuse.
    bool UserClose() { return Unload(unloadmode::FormControlMenu); }

    // Window style.
    FormBorder BorderStyle() const { return border_; }
    void BorderStyle(FormBorder b);
    StartUpPosition StartUp() const { return startUp_; }
    void StartUp(StartUpPosition p) { startUp_ = p; }
    bool ControlBox() const { return controlBox_; }
    void ControlBox(bool on) { controlBox_ = on; changed(Prop::Style); }
    bool MinButton() const { return minButton_; }
    void MinButton(bool on) { minButton_ = on; changed(Prop::Style); }
    bool MaxButton() const { return maxButton_; }
    void MaxButton(bool on) { maxButton_ = on; changed(Prop::Style); }
    bool ShowInTaskbar() const { return showInTaskbar_; }
    void ShowInTaskbar(bool on) { showInTaskbar_ = on; }
    // The form sees keys before its controls.
    bool KeyPreview() const { return keyPreview_; }
    void KeyPreview(bool on) { keyPreview_ = on; }

    // The control that has the focus; null when none.
    Control* ActiveControl() const { return active_; }
    // The controls in focus order: by TabIndex, a control without one at its place among the
    // controls (the order they were added), ties in that order.
    std::vector<Control*> TabOrder() const;
    // The Tab key (Shift+Tab backwards): the focus goes to the next control in focus order that
    // can take it, round to the first; false when none can.
    bool UserTab(bool backwards = false);

    // Events.
    Event<> OnLoad;
    Event<> OnActivate;
    Event<std::int16_t&, std::int16_t> OnQueryUnload;  // Cancel, UnloadMode
    Event<std::int16_t&> OnUnload;                     // Cancel
    Event<> OnResize;
    // A control was added or is being removed at run time (views make or drop its widget).
    Event<Control&> OnControlAdded;
    Event<Control&> OnControlRemoved;
    // The form object is going away (views let go of it).
    Event<> OnTerminate;

    void Move(int left, int top, int width, int height) override;
    // Visible(true) shows the form modelessly, Visible(false) hides it.
    void Visible(bool visible) override;
    bool Visible() const { return Control::Visible(); }
    bool CanFocus() const override { return false; }

private:
    friend class Control;
    void adopt(std::shared_ptr<Control> control, Control* container);
    void focus(Control* control);
    // Enter and Escape press the focused, the default or the cancel button.
    void buttonKey(Control& from, std::int16_t keyCode);
    void loadedChanged();

    MessageLoop* loop_ = nullptr;
    std::vector<std::shared_ptr<Control>> controls_;
    Control* active_ = nullptr;
    bool loaded_ = false;
    bool modal_ = false;
    FormBorder border_ = FormBorder::Sizable;
    StartUpPosition startUp_ = StartUpPosition::WindowsDefault;
    bool controlBox_ = true, minButton_ = true, maxButton_ = true, showInTaskbar_ = true;
    bool keyPreview_ = false;
    long topRank_ = 0;
};

}  // namespace platform::ui
