// Control.h - the headless model of a control: the properties, events and user actions every
// kind of control shares.
//
// A control is a plain object that form logic and tests drive without a screen; a view (the Qt
// binding) shows it and keeps in step through the Changed event. Two ways in:
//   - properties and methods, as form code uses them (Enabled(false), SetFocus());
//   - user actions (UserClick, UserType, UserKeyDown ...), what a person does: views route widget
//     events to them and tests call them directly. A user action on a control that is disabled
//     or invisible, itself or through a container, does nothing - exactly as a real window ignores
//     input there.
// Events are raised synchronously (platform::com::EventSource). Key events carry the key by
// reference, so a handler can change it or set it to 0 to cancel it.
//
// Positions and sizes are in twips (15 per pixel at 96 dpi), as the forms give them. A control
// may lack any of Caption and Font (a timer has no caption, a line no font): HasCaption() says
// which, a null Font() means none. Controls that share one Font object change together; a font
// changed in place reaches a shown view only through FontChanged().
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/EventSource.h"
#include "platform/ui/EditText.h"

namespace platform::ui {

class Form;

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.25;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int charset = 1;  // the platform's character-set number (1: default)
};

// A picture: encoded image data (PNG, BMP, ...) or the path of an image file.
struct Picture {
    std::string path;
    std::string data;  // encoded bytes; used before path when not empty
};

enum class ControlKind {
    Form, UserControl, Label, TextBox, CommandButton, CheckBox, OptionButton, ListBox, ComboBox, Frame,
    PictureBox, Image, Timer, TabStrip, ListView, ProgressBar, ImageList, CommonDialog, WebBrowser, Generic
};

// What changed, for views: a view brings that part of its widget up to date.
enum class Prop {
    Caption, Text, Value, Enabled, Visible, Geometry, Font, Colors, Style, Items, ListIndex, Selection, Focus,
    Picture, ZOrder, Repaint
};

// Colours: 0x00BBGGRR, or a system colour 0x800000nn; Default leaves the toolkit's own colour.
namespace color {
inline constexpr std::int32_t Default = -1;
inline constexpr std::int32_t WindowBackground = static_cast<std::int32_t>(0x80000005u);
inline constexpr std::int32_t WindowText = static_cast<std::int32_t>(0x80000008u);
inline constexpr std::int32_t ApplicationWorkspace = static_cast<std::int32_t>(0x8000000Cu);
inline constexpr std::int32_t ButtonFace = static_cast<std::int32_t>(0x8000000Fu);
inline constexpr std::int32_t InfoBackground = static_cast<std::int32_t>(0x80000018u);
}  // namespace color

// Shift argument bits of key and mouse events, and the key codes the forms test.
namespace shift {
inline constexpr std::int16_t Shift = 1, Ctrl = 2, Alt = 4;
}
namespace key {
inline constexpr std::int16_t Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, End = 35, Home = 36,
                              Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46, F1 = 112;
}

template <typename... Args>
using Event = platform::com::EventSource<Args...>;

class Control {
public:
    // `index` is the member number within a control array, -1 when the control is not in one.
    explicit Control(ControlKind kind = ControlKind::Generic, std::string name = {}, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    void Name(std::string name) { name_ = std::move(name); }
    int Index() const { return index_; }

    // Caption: only kinds that show one have it (labels, buttons, frames, forms); setting it on
    // another kind is ignored.
    bool HasCaption() const;
    const std::string& Caption() const { return caption_; }
    void Caption(std::string caption);
    // Tag: free text; the editor's dialogs keep their locale keys in it.
    const std::string& Tag() const { return tag_; }
    void Tag(std::string tag) { tag_ = std::move(tag); }
    const std::shared_ptr<platform::ui::Font>& Font() const { return font_; }
    void Font(std::shared_ptr<platform::ui::Font> font);
    void FontChanged() { changed(Prop::Font); }

    bool Enabled() const { return enabled_; }
    virtual void Enabled(bool enabled);
    bool Visible() const { return visible_; }
    virtual void Visible(bool visible);
    // Enabled (Visible) here and in every container up to the form.
    bool EffectivelyEnabled() const;
    bool EffectivelyVisible() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Left(int v) { Move(v, top_, width_, height_); }
    void Top(int v) { Move(left_, v, width_, height_); }
    void Width(int v) { Move(left_, top_, v, height_); }
    void Height(int v) { Move(left_, top_, width_, v); }
    virtual void Move(int left, int top, int width, int height);

    const std::string& ToolTipText() const { return toolTip_; }
    void ToolTipText(std::string text);
    std::int32_t ForeColor() const { return foreColor_; }
    void ForeColor(std::int32_t c);
    std::int32_t BackColor() const { return backColor_; }
    void BackColor(std::int32_t c);

    // The control that holds this one (a frame, picture box, user control); null: the form itself.
    Control* Container() const { return container_; }
    // The form the control belongs to; null until added to one.
    Form* Parent() const { return form_; }

    // Focus. CanFocus: a kind that takes the focus, effectively enabled and visible.
    virtual bool CanFocus() const;
    bool HasFocus() const;
    // Moves the focus here; raises 5 "Invalid procedure call or argument" when the control
    // cannot take it (as the platform does), and does nothing outside a form.
    void SetFocus();
    // The control's place in its form's focus order (Form::TabOrder); -1 until a form gives it one,
    // when the control counts at its place among the form's controls.
    std::int16_t TabIndex() const { return tabIndex_; }
    void TabIndex(std::int16_t index) { tabIndex_ = index; }
    // Brings the control to the front of its siblings (position 0) or sends it to the back (1).
    void ZOrder(int position = 0);
    long ZOrderRank() const { return zRank_; }
    // Repaints the control's view at once (a status line during long work).
    void Refresh() { changed(Prop::Repaint); }

    // Events.
    Event<> OnClick;
    Event<> OnDblClick;
    Event<> OnGotFocus;
    Event<> OnLostFocus;
    Event<std::int16_t&, std::int16_t> OnKeyDown;  // KeyCode, Shift
    Event<std::int16_t&> OnKeyPress;               // KeyAscii (0 cancels the key)
    Event<std::int16_t&, std::int16_t> OnKeyUp;
    Event<std::int16_t, std::int16_t, float, float> OnMouseDown;  // Button, Shift, x, y (twips)
    Event<std::int16_t, std::int16_t, float, float> OnMouseMove;
    Event<std::int16_t, std::int16_t, float, float> OnMouseUp;
    // For views: something shown changed.
    Event<Prop> Changed;
    // The control's window is being destroyed: the control is removed from its form or the
    // object ends. Raised once, from the destructor at the latest; a handler may read only what
    // Control itself holds (Name, Index), not a derived control's members.
    Event<> OnDestroy;

    // User actions (see the file comment); each answers whether the control took it.
    bool UserClick();
    bool UserDblClick();
    bool UserFocus();
    // The key goes down, then (for keys that make a character) is pressed, then comes up; the
    // form sees each first when it has KeyPreview. A handler that sets the key to 0 cancels it.
    bool UserKeyDown(std::int16_t keyCode, std::int16_t shiftState = 0);
    bool UserKeyPress(std::int16_t keyAscii);
    bool UserKeyUp(std::int16_t keyCode, std::int16_t shiftState = 0);
    // Types the text one character at a time (KeyPress for each; characters above U+FFFF are
    // passed as U+FFFD).
    bool UserType(std::string_view text);
    bool UserMouseDown(std::int16_t button, std::int16_t shiftState, float x, float y);
    bool UserMouseMove(std::int16_t button, std::int16_t shiftState, float x, float y);
    bool UserMouseUp(std::int16_t button, std::int16_t shiftState, float x, float y);

    // Whether user input reaches the control now.
    bool Interactive() const { return EffectivelyEnabled() && EffectivelyVisible(); }

protected:
    void changed(Prop p) { Changed.raise(p); }
    // What an edit of the control's edit field did (a text box's, a combo box's): the text
    // changed (raising `onChange` too), or only the caret moved.
    void fieldEdited(EditText::Edit edit, platform::com::EventSource<>& onChange) {
        if (edit == EditText::Edit::Nothing) return;
        changed(edit == EditText::Edit::Text ? Prop::Text : Prop::Selection);
        if (edit == EditText::Edit::Text) onChange.raise();
    }
    // What a control does with a click or a key the user gave it; the default raises OnClick.
    virtual void userClicked() { OnClick.raise(); }
    virtual void keyDown(std::int16_t /*keyCode*/, std::int16_t /*shift*/) {}
    virtual void keyPressed(std::int16_t /*keyAscii*/) {}
    // The form was loaded or unloaded (timers start and stop with it).
    virtual void formLoaded(bool /*loaded*/) {}

private:
    friend class Form;
    friend class UserControl;
    void destroyed();
    bool destroyed_ = false;

    ControlKind kind_;
    std::string name_;
    int index_ = -1;
    std::int16_t tabIndex_ = -1;
    std::string caption_;
    std::string tag_;
    std::shared_ptr<platform::ui::Font> font_;
    bool enabled_ = true;
    bool visible_ = true;
    int left_ = 0, top_ = 0, width_ = 1215, height_ = 375;
    std::string toolTip_;
    std::int32_t foreColor_ = color::Default;
    std::int32_t backColor_ = color::Default;
    Control* container_ = nullptr;
    Form* form_ = nullptr;
    long zRank_ = 0;
};

}  // namespace platform::ui
