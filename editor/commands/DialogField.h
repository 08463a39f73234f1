// DialogField.h - what the editor's dialogs bind their fields with: IDialogField, the face of
// anything that can stand where a text box could (a name and a text), ControlEvents, the
// handlers a field helper keeps on one control, and the rule of the boxes that hold a name.
//
// The field helpers (CNumBox, COptionBox, CColorBox) are IDialogFields; CVisualAttribute binds an
// HTML attribute to any of them, or to a plain text box or check box. A helper holds plain
// references to its dialog's controls: ControlEvents drops its handlers when the helper lets go,
// and tells the helper when the control itself goes first, so neither outlives the other's use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/com/EventSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

class IDialogField {
public:
    virtual ~IDialogField() = default;
    virtual std::string Name() const = 0;
    virtual std::string Text() const = 0;
    virtual void Text(const std::string& text) = 0;
};

class ControlEvents {
public:
    ControlEvents() = default;
    ControlEvents(const ControlEvents&) = delete;
    ControlEvents& operator=(const ControlEvents&) = delete;
    ~ControlEvents() { Release(); }

    // Starts watching the control: when it is destroyed the handlers are forgotten (not
    // disconnected: their source is gone) and `gone` runs.
    void Watch(platform::ui::Control& control, std::function<void()> gone) {
        Release();
        Connect(control.OnDestroy, [this, gone = std::move(gone)] {
            undo_.clear();
            if (gone) gone();
        });
    }
    template <typename... Args, typename Handler>
    void Connect(platform::com::EventSource<Args...>& source, Handler handler) {
        const auto token = source.connect(std::move(handler));
        undo_.push_back([&source, token] { source.disconnect(token); });
    }
    void Release() {
        auto undo = std::move(undo_);
        undo_.clear();
        for (auto& u : undo) u();
    }

private:
    std::vector<std::function<void()>> undo_;
};

// Keeps a text box's text a name (a bookmark): every character but A-Z, a-z and 0-9 becomes "_",
// and the caret stays where it was. For the box's Change handler; returns the name.
std::string KeepIdentifier(platform::ui::TextBox& box);

}  // namespace scrivane
