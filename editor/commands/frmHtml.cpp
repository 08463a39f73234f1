// frmHtml.cpp - the HTML dialog's controls and buttons.
#include "editor/commands/frmHtml.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"

namespace scrivane {

namespace ui = platform::ui;

frmHtml::frmHtml(ui::MessageLoop* loop)
    : ui::Form(loop),
      lblHtml(Add<ui::Label>("lblHtml")),
      TextHTML(Add<ui::TextBox>("TextHTML")),
      cmdOk(Add<ui::CommandButton>("cmdOk")),
      cmdCancel(Add<ui::CommandButton>("cmdCancel")) {
    Caption("HTML");
    Tag("htm");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterOwner);
    Move(0, 0, 6855, 2790);
    lblHtml.Caption("&HTML:");
    lblHtml.Tag("htmlbl");
    lblHtml.Move(120, 240, 2175, 255);
    TextHTML.Tag("x");
    TextHTML.MultiLine(true);
    TextHTML.ScrollBars(2);
    TextHTML.Move(120, 600, 5175, 2055);
    cmdOk.Caption("OK");
    cmdOk.Tag("stdOK");
    cmdOk.Default(true);
    cmdOk.Move(5520, 240, 1215, 375);
    cmdCancel.Caption("Cancel");
    cmdCancel.Tag("stdCancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(5520, 720, 1215, 375);

    OnLoad.connect([this] { confirmed_ = false; });
    cmdOk.OnClick.connect([this] {
        confirmed_ = true;
        Hide();
    });
    cmdCancel.OnClick.connect([this] {
        confirmed_ = false;
        Hide();
    });
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (mode != ui::unloadmode::FormControlMenu) return;
        cancel = 1;
        cmdCancel.Value(true);
    });
}

void frmHtml::Localize(CFramework& framework) {
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

}  // namespace scrivane
