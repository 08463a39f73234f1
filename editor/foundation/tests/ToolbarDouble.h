// ToolbarDouble.h - a real toolbar control behind a recording face, for the tests of the builder,
// the context menu and the customization dialog: every call that builds or changes the bars is
// written down as one line of text, then carried out by the control.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <string>
#include <vector>

#include "editor/foundation/ToolbarControl.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"
#include "toolbar/eToolbarCtl.h"

namespace scrivane::testing {

// The calls a recording face wrote down, in order.
using Calls = std::vector<std::string>;

class RecordingToolbar : public CHostedToolbar {
public:
    using CHostedToolbar::CHostedToolbar;

    Calls calls;

    std::int16_t ToolbarAdd(const std::string& name, const std::string& caption, std::int32_t captionAlignment,
                            std::int32_t style, std::int32_t options, std::int32_t position,
                            const std::string& parent) override {
        calls.push_back("ToolbarAdd " + name + " '" + caption + "' align=" + std::to_string(captionAlignment) +
                        " style=" + std::to_string(style) + " options=" + std::to_string(options) +
                        " position=" + std::to_string(position) + (parent.empty() ? "" : " parent=" + parent));
        return CHostedToolbar::ToolbarAdd(name, caption, captionAlignment, style, options, position, parent);
    }
    std::int16_t ToolbarModify(const std::string& name, std::int32_t modification) override {
        calls.push_back("ToolbarModify " + name + " " + std::to_string(modification));
        return CHostedToolbar::ToolbarModify(name, modification);
    }
    std::int16_t CommandAdd(const std::string& name, const std::string& caption, const std::string& tip,
                            const std::string& image, std::int32_t options, std::int32_t style,
                            const std::string& toolbar, const std::string& popup, std::int32_t width,
                            std::int16_t position) override {
        std::string line = "CommandAdd " + name + " on " + toolbar;
        if (!caption.empty()) line += " '" + caption + "'";
        if (!tip.empty()) line += " tip='" + tip + "'";
        if (!image.empty()) line += " image=" + image;
        if (options) line += " options=" + std::to_string(options);
        if (style) line += " style=" + std::to_string(style);
        if (!popup.empty()) line += " popup=" + popup;
        if (width) line += " width=" + std::to_string(width);
        if (position) line += " at=" + std::to_string(position);
        calls.push_back(line);
        return CHostedToolbar::CommandAdd(name, caption, tip, image, options, style, toolbar, popup, width, position);
    }
    std::int16_t CommandModify(const std::string& name, std::int32_t modification, const std::string& toolbar,
                               std::int16_t index) override {
        calls.push_back("CommandModify " + name + " " + std::to_string(modification) + " on " + toolbar + " index=" +
                        std::to_string(index));
        return CHostedToolbar::CommandModify(name, modification, toolbar, index);
    }
    std::int16_t PopupMenu(const std::string& menu, std::int16_t flags, float x, float y,
                           const std::string& relativeCommand) override {
        calls.push_back("PopupMenu " + menu + (relativeCommand.empty() ? "" : " relative=" + relativeCommand));
        return CHostedToolbar::PopupMenu(menu, flags, x, y, relativeCommand);
    }
    std::int16_t SaveCustomize(const std::string& name) override {
        calls.push_back("SaveCustomize " + name);
        return CHostedToolbar::SaveCustomize(name);
    }
    std::int16_t RestoreCustomize(const std::string& name) override {
        calls.push_back("RestoreCustomize " + name);
        return CHostedToolbar::RestoreCustomize(name);
    }
    std::string LocalizeItem(const std::string& item, const std::string& text) override {
        calls.push_back("LocalizeItem " + item + " '" + text + "'");
        return CHostedToolbar::LocalizeItem(item, text);
    }
    void Visible(bool visible) override {
        calls.push_back(std::string("Visible ") + (visible ? "true" : "false"));
        CHostedToolbar::Visible(visible);
    }

    // The calls that match a prefix, in order.
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};

// A toolbar control with its recording face; customization files go to a folder of the test's own.
struct ToolbarRig {
    // A fresh rig empties the process's folder (and removes it at the end); another rig of the same
    // test shares what the first one saved.
    explicit ToolbarRig(bool fresh = true) : fresh_(fresh) {
        const char* base = std::getenv("TMPDIR");
        folder = std::filesystem::path(base && *base ? base : "/tmp") /
                 ("scrivane-menus-" + std::to_string(::getpid()));
        if (fresh_) std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (const char* before = std::getenv("TEMP")) oldTemp_ = before;
        ::setenv("TEMP", folder.c_str(), 1);
        face = std::make_shared<RecordingToolbar>(control);
    }
    // TEMP is given back, so later tests of the same process find their temporary folder.
    ~ToolbarRig() {
        std::error_code ec;
        if (fresh_) std::filesystem::remove_all(folder, ec);
        if (oldTemp_) ::setenv("TEMP", oldTemp_->c_str(), 1);
        else ::unsetenv("TEMP");
    }
    platform::ui::TestMessageLoop loop;
    platform::ui::ScriptedPrompt prompt;
    eToolbarCtl control{"tb", &loop, {}, &prompt};
    std::shared_ptr<RecordingToolbar> face;
    std::filesystem::path folder;

private:
    bool fresh_;
    std::optional<std::string> oldTemp_;
};

}  // namespace scrivane::testing
