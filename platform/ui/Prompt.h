// Prompt.h - message boxes and input boxes: the one face through which the editor asks the user
// or tells them.
//
// A message box has a prompt, a title and a style (the platform's flags: buttons in the lowest
// four bits, icon in the next four, modality in bits 12-13) and answers the button pressed. An
// input box asks for one line of text with a proposed value and answers the text entered, or ""
// when the user cancels (as the runtime's InputBox does). Code shows boxes only through a Prompt
// it is given; there is no display here, so programs use the HeadlessPrompt and tests the
// ScriptedPrompt, which answers from a script and records every box.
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
    // Asks for a text; "" when cancelled. Without a way to ask, every input box is cancelled.
    virtual std::string inputBox(const std::string& /*prompt*/, const std::string& /*title*/,
                                 const std::string& /*defaultText*/) {
        return {};
    }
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

    struct Asked {
        std::string prompt;
        std::string title;
        std::string defaultText;
    };

    void answer(std::int32_t button) { script_.push_back(button); }
    const std::vector<Shown>& shown() const { return shown_; }
    // Input boxes: the texts answered in order (cancelled once the script is used up).
    void answerInput(std::string text) { inputs_.push_back(std::move(text)); }
    const std::vector<Asked>& asked() const { return asked_; }

    std::int32_t messageBox(const std::string& prompt, std::int32_t style, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;

private:
    std::deque<std::int32_t> script_;
    std::vector<Shown> shown_;
    std::deque<std::string> inputs_;
    std::vector<Asked> asked_;
};

}  // namespace platform::ui
