// Prompt.h - message boxes: the one face through which the editor asks the user or tells them.
//
// A message box has a prompt, a title and a style (the platform's flags: buttons in the lowest
// four bits, icon in the next four, modality in bits 12-13) and answers the button pressed. Code
// shows boxes only through a Prompt it is given; there is no display here, so programs use the
// HeadlessPrompt and tests the ScriptedPrompt, which answers from a script and records every box.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform::ui {

// Styles (buttons, icons, modality) and the buttons' answers, with the platform's values.
namespace mb {
inline constexpr std::int32_t OK = 0;
inline constexpr std::int32_t OKCancel = 1;
inline constexpr std::int32_t AbortRetryIgnore = 2;
inline constexpr std::int32_t YesNoCancel = 3;
inline constexpr std::int32_t YesNo = 4;
inline constexpr std::int32_t RetryCancel = 5;
inline constexpr std::int32_t IconStop = 0x10;
inline constexpr std::int32_t IconQuestion = 0x20;
inline constexpr std::int32_t IconExclamation = 0x30;
inline constexpr std::int32_t IconInformation = 0x40;
inline constexpr std::int32_t SystemModal = 0x1000;
}  // namespace mb
namespace button {
inline constexpr std::int32_t OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}

// The button a box answers when nobody chooses: the first button of its style.
std::int32_t defaultButton(std::int32_t style);

class Prompt {
public:
    virtual ~Prompt() = default;
    // Shows the box and answers the button pressed (button::OK ... button::No).
    virtual std::int32_t messageBox(const std::string& prompt, std::int32_t style, const std::string& title) = 0;
};

// For programs without a display: writes "title: prompt" to standard error and answers the
// style's default button.
class HeadlessPrompt : public Prompt {
public:
    std::int32_t messageBox(const std::string& prompt, std::int32_t style, const std::string& title) override;
};

// The test double: answers the scripted buttons in order (the style's default button once the
// script is used up) and records every box shown.
class ScriptedPrompt : public Prompt {
public:
    struct Shown {
        std::string prompt;
        std::int32_t style = 0;
        std::string title;
    };

    void answer(std::int32_t button) { script_.push_back(button); }
    const std::vector<Shown>& shown() const { return shown_; }

    std::int32_t messageBox(const std::string& prompt, std::int32_t style, const std::string& title) override;

private:
    std::deque<std::int32_t> script_;
    std::vector<Shown> shown_;
};

}  // namespace platform::ui
