// frmHtml.cpp - the HTML dialog's controls and buttons.
#include "editor/commands/frmHtml.h"

#include "editor/commands/DialogForm.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"

namespace scrivane {

namespace ui = platform::ui;

// Builds a box for markup with OK and Cancel beside it, each control tagged with a key for its
// caption. ConfirmAndCancel ties the two buttons to confirmed_, which Cancelled() reads inverted.
// The captions set here are English, and Localize runs later over the finished form.
frmHtml::frmHtml(ui::MessageLoop* loop)
    : ui::Form(loop),
      lblHtml(Add<ui::Label>("lblHtml")),
      TextHTML(Add<ui::TextBox>("TextHTML")),
      cmdOk(Add<ui::CommandButton>("cmdOk")),
      cmdCancel(Add<ui::CommandButton>("cmdCancel")) {
    MakeDialogForm(*this, "HTML", "htm", ui::StartUpPosition::CenterOwner, 0, 0, 6855, 2790);
    lblHtml.Caption("&HTML:");
    lblHtml.Tag("htmlbl");
    lblHtml.Move(120, 240, 2175, 255);
    TextHTML.Tag("x");
    TextHTML.MultiLine(true);
    TextHTML.ScrollBars(2);
    TextHTML.Move(120, 600, 5175, 2055);
    PlaceButton(cmdOk, "OK", "stdOK", 5520, 240, 1215);
    PlaceButton(cmdCancel, "Cancel", "stdCancel", 5520, 720, 1215);
    ConfirmAndCancel(*this, cmdOk, cmdCancel, confirmed_);
}

// Without a locale the form keeps the English captions from the constructor.
void frmHtml::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

}  // namespace scrivane
