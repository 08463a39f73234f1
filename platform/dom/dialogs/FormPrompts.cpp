// FormPrompts.cpp - each prompt as its dialog, shown modally.
#include "platform/dom/dialogs/FormPrompts.h"

#include "platform/dom/dialogs/ElementDialog.h"
#include "platform/dom/dialogs/FontDialog.h"
#include "platform/dom/dialogs/ImageDialog.h"
#include "platform/dom/dialogs/LinkDialog.h"

namespace platform::dom::dialogs {

// Runs an editing prompt as a modal dialog made for that one call and destroyed when it returns.
// The public methods supply the loop and any chooser, and ask carries the request in and the
// answer out. A cancelled dialog leaves the request untouched. Read must come before Unload, since
// the answer is taken from the dialog's controls.
template <typename Dialog, typename Request>
bool FormPrompts::ask(Dialog& dialog, Request& request) {
    dialog.Fill(request);
    if (Shown) Shown(dialog);
    dialog.Ask();
    const bool accepted = !dialog.Cancelled;
    if (accepted) request = dialog.Read();
    dialog.Unload();
    return accepted;
}

bool FormPrompts::font(FontPrompt& request) {
    FontDialog dialog(loop_, colors_);
    return ask(dialog, request);
}

bool FormPrompts::image(ImagePrompt& request) {
    ImageDialog dialog(loop_, files_);
    return ask(dialog, request);
}

bool FormPrompts::link(LinkPrompt& request) {
    LinkDialog dialog(loop_);
    return ask(dialog, request);
}

bool FormPrompts::element(ElementPrompt& request) {
    ElementDialog dialog(loop_);
    return ask(dialog, request);
}

}  // namespace platform::dom::dialogs
