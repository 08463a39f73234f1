// frmSpellCheck.cpp - the layout of the spelling dialog and what its controls raise.
#include "editor/commands/frmSpellCheck.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"

namespace scrivane {

namespace ui = platform::ui;

// Lays out a fixed-size spelling dialog and passes its clicks, timer ticks and text changes on as
// events, leaving the spelling work to whoever listens. The dialog itself handles only cancelling:
// Cancel clears notCancelled_ and hides the form, and the close box is routed through the same
// button. Loading or activating the form sets the flag again.
frmSpellCheck::frmSpellCheck(ui::MessageLoop& loop) : Form(loop) {
    Caption("Spelling");
    Tag("spl");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::WindowsDefault);
    Move(0, 0, 6300, 3390);

    auto place = [](ui::Control& c, const char* caption, const char* tag, int left, int top, int width, int height) {
        // The text box and the list pass an empty caption, which leaves their Caption untouched.
        if (*caption) c.Caption(caption);
        c.Tag(tag);
        c.Move(left, top, width, height);
    };
    place(Label1, "Not in Dictionary&:", "splND", 240, 240, 3855, 255);
    place(txtText, "", "x", 240, 480, 4215, 375);
    place(lblSuggestions, "Sugg&estions:", "splSug", 240, 1080, 3975, 255);
    place(lstSuggestions, "", "x", 240, 1320, 4215, 1425);
    place(cmdIgnore, "&Ignore", "splIgn", 4680, 360, 1575, 375);
    place(cmdIgnoreAll, "I&gnore All", "splIgnA", 4680, 840, 1575, 375);
    place(cmdChange, "&Change", "splChg", 4680, 1440, 1575, 375);
    place(cmdChangeAll, "Change A&ll", "splChgA", 4680, 1920, 1575, 375);
    place(cmdCancel, "Cancel", "stdCancel", 4680, 2520, 1575, 375);
    // Enter presses Ignore and Escape presses Cancel.
    cmdIgnore.Default(true);
    cmdCancel.Cancel(true);
    // The timer starts switched off; nothing in this class enables it.
    tmrBackground.Enabled(false);

    cmdChange.OnClick.connect([this] { cmdChangeClick.raise(); });
    cmdChangeAll.OnClick.connect([this] { cmdChangeAllClick.raise(); });
    cmdIgnore.OnClick.connect([this] { cmdIgnoreClick.raise(); });
    cmdIgnoreAll.OnClick.connect([this] { cmdIgnoreAllClick.raise(); });
    tmrBackground.OnTimer.connect([this] { tmrBackgroundTimer.raise(); });
    txtText.OnChange.connect([this] { UpdateButtons.raise(); });
    cmdCancel.OnClick.connect([this] {
        notCancelled_ = false;
        Hide();
    });
    OnLoad.connect([this] { notCancelled_ = true; });
    // Hiding does not unload the form, so a later showing may bring no load event; activation
    // resets the flag then.
    OnActivate.connect([this] { notCancelled_ = true; });
    // The close box counts as Cancel; a close for any other reason goes ahead.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (mode != ui::unloadmode::FormControlMenu) return;
        // Refusing the unload keeps the form loaded; setting the button's value then runs its
        // click handler, which hides it.
        cancel = 1;
        cmdCancel.Value(true);
    });
}

void frmSpellCheck::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

}  // namespace scrivane
