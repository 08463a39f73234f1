// ColorDialog.h - the common colour dialog: a chosen colour and the 16 custom colours the user
// keeps, run through a ColorChooser (Qt's colour dialog for people, ScriptedColorChooser in
// tests; without a chooser the dialog counts as cancelled).
//
// Colours are OLE colours, 0x00BBGGRR (red in the low byte). The custom colours go in with the
// request and come back with the choice as the user left them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

using CustomColors = std::array<std::int32_t, 16>;

struct ColorRequest {
    std::string title;
    std::int32_t initial = 0;
    CustomColors custom{};
};

struct ColorChoice {
    std::int32_t color = 0;
    CustomColors custom{};
};

class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    // The user's colour; nullopt when cancelled.
    virtual std::optional<ColorChoice> choose(const ColorRequest& request) = 0;
};

// The test double: answers the scripted choices in order (cancel once used up) and records every
// request. A choice given without custom colours leaves those of the request.
class ScriptedColorChooser : public ColorChooser {
public:
    void answer(std::int32_t color) { script_.push_back(Step{color, std::nullopt}); }
    void answer(std::int32_t color, CustomColors custom) { script_.push_back(Step{color, custom}); }
    void cancel() { script_.push_back(std::nullopt); }
    const std::vector<ColorRequest>& shown() const { return shown_; }
    std::optional<ColorChoice> choose(const ColorRequest& request) override {
        shown_.push_back(request);
        if (script_.empty() || !script_.front()) {
            if (!script_.empty()) script_.pop_front();
            return std::nullopt;
        }
        Step step = *script_.front();
        script_.pop_front();
        return ColorChoice{step.color, step.custom ? *step.custom : request.custom};
    }

private:
    struct Step {
        std::int32_t color;
        std::optional<CustomColors> custom;
    };
    std::deque<std::optional<Step>> script_;
    std::vector<ColorRequest> shown_;
};

}  // namespace platform::ui
