// Prompt.cpp - the headless and the scripted message box.
#include "platform/ui/Prompt.h"

#include <iostream>

namespace platform::ui {

// Answers boxes without a display: the headless prompt writes to standard error, while the
// scripted one records the call and then takes the front of its queue. Both fall back on
// defaultButton, which looks only at the low four bits of the style, so YesNo with IconQuestion
// (0x24) is read as 4 and answers Yes.
std::int32_t defaultButton(std::int32_t style) {
    switch (style & 0xF) {
        case mb::AbortRetryIgnore: return button::Abort;
        case mb::YesNoCancel:
        case mb::YesNo: return button::Yes;
        case mb::RetryCancel: return button::Retry;
        default: return button::OK;
    }
}

std::int32_t HeadlessPrompt::messageBox(const std::string& prompt, std::int32_t style, const std::string& title) {
    std::cerr << title << ": " << prompt << '\n';
    return defaultButton(style);
}

std::int32_t ScriptedPrompt::messageBox(const std::string& prompt, std::int32_t style, const std::string& title) {
    // Recorded before the script is consulted, so a box answered by default is listed too.
    shown_.push_back({prompt, style, title});
    if (script_.empty()) return defaultButton(style);
    std::int32_t b = script_.front();
    script_.pop_front();
    return b;
}

std::string ScriptedPrompt::inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    asked_.push_back({prompt, title, defaultText});
    if (inputs_.empty()) return {};
    std::string text = std::move(inputs_.front());
    inputs_.pop_front();
    return text;
}

}  // namespace platform::ui
