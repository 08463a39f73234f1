// FormPrompts.h - the editing component's prompts shown as the dialogs of this folder, modally on
// the window thread's message loop.
//
// Each request makes its dialog afresh, fills it, shows it and reads it back when OK closed it.
// Shown tells the host (and tests) which dialog is up, before it shows: a test answers it there.
#pragma once

#include <functional>
#include <memory>

#include "platform/dom/EditingPrompts.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/CommonDialog.h"

namespace platform::ui {
class MessageLoop;
}

namespace platform::dom::dialogs {

class PromptDialog;

class FormPrompts : public EditingPrompts {
public:
    FormPrompts(platform::ui::MessageLoop& loop, std::shared_ptr<platform::ui::FileChooser> files,
                std::shared_ptr<platform::ui::ColorChooser> colors)
        : loop_(loop), files_(std::move(files)), colors_(std::move(colors)) {}

    bool font(FontPrompt& request) override;
    bool image(ImagePrompt& request) override;
    bool link(LinkPrompt& request) override;
    bool element(ElementPrompt& request) override;

    // Called with each dialog once it is filled, just before it shows.
    std::function<void(PromptDialog&)> Shown;

private:
    template <typename Dialog, typename Request>
    bool ask(Dialog& dialog, Request& request);

    platform::ui::MessageLoop& loop_;
    std::shared_ptr<platform::ui::FileChooser> files_;
    std::shared_ptr<platform::ui::ColorChooser> colors_;
};

}  // namespace platform::dom::dialogs
