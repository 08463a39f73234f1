// frmSpellCheck.h - frmSpellCheck, the modal dialog "Spelling" of the dialog check: the word the
// dictionary rejected (which the user may edit), its suggestions and the buttons Ignore, Ignore
// All, Change, Change All and Cancel.
//
// The form holds no spelling logic: each button except Cancel, every change of the text box and
// the timer only raise an event that the owning CSpellCheck handles. Cancel, Esc and the close
// box mark the form cancelled and hide it. The same form carries the timer of check as you type,
// so it exists, hidden, whenever that is on. Hidden between checks, unloaded only by its owner.
#pragma once

#include "editor/foundation/FrameworkForm.h"
#include "platform/com/EventSource.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"

namespace scrivane {

class frmSpellCheck : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmSpellCheck(platform::ui::MessageLoop& loop);

    // Events, in their order; the owner handles them.
    platform::com::EventSource<> cmdChangeClick;
    platform::com::EventSource<> cmdChangeAllClick;
    platform::com::EventSource<> cmdIgnoreClick;
    platform::com::EventSource<> cmdIgnoreAllClick;
    platform::com::EventSource<> tmrBackgroundTimer;
    platform::com::EventSource<> UpdateButtons;

    void Init() { notCancelled_ = true; }
    bool Cancelled() const { return !notCancelled_; }
    void Localize(CFramework& framework) override;

    platform::ui::Label& Label1 = Add<platform::ui::Label>("Label1");
    platform::ui::TextBox& txtText = Add<platform::ui::TextBox>("txtText");
    platform::ui::Label& lblSuggestions = Add<platform::ui::Label>("lblSuggestions");
    platform::ui::ListBox& lstSuggestions = Add<platform::ui::ListBox>("lstSuggestions");
    platform::ui::CommandButton& cmdIgnore = Add<platform::ui::CommandButton>("cmdIgnore");
    platform::ui::CommandButton& cmdIgnoreAll = Add<platform::ui::CommandButton>("cmdIgnoreAll");
    platform::ui::CommandButton& cmdChange = Add<platform::ui::CommandButton>("cmdChange");
    platform::ui::CommandButton& cmdChangeAll = Add<platform::ui::CommandButton>("cmdChangeAll");
    platform::ui::CommandButton& cmdCancel = Add<platform::ui::CommandButton>("cmdCancel");
    platform::ui::Timer& tmrBackground = Add<platform::ui::Timer>("tmrBackground");

private:
    bool notCancelled_ = true;
};

}  // namespace scrivane
