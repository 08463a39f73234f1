// PromptDialog.cpp - the frame, the buttons and the rows of the component's dialogs.
#include "platform/dom/dialogs/PromptDialog.h"

namespace platform::dom::dialogs {

namespace ui = platform::ui;

PromptDialog::PromptDialog(ui::MessageLoop& loop, const std::string& caption, int width, int height)
    : Form(loop), cmdOK(Add<ui::CommandButton>("cmdOK")), cmdCancel(Add<ui::CommandButton>("cmdCancel")) {
    Caption(caption);
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterOwner);
    Move(0, 0, width, height);
    cmdOK.Caption("OK");
    cmdOK.Default(true);
    cmdOK.Move(width - 2 * 1200 - 2 * 120, height - 345 - 180, 1200, 345);
    cmdCancel.Caption("Cancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(width - 1200 - 120, height - 345 - 180, 1200, 345);
    // Made before the fields of each dialog, they come after them in the focus order.
    cmdOK.TabIndex(kButtonsTabIndex);
    cmdCancel.TabIndex(kButtonsTabIndex + 1);
    cmdOK.OnClick.connect([this] {
        Cancelled = false;
        Hide();
    });
    cmdCancel.OnClick.connect([this] { Hide(); });
    // The close box hides the dialog as Cancel does, so its answers can still be read.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (mode == ui::unloadmode::FormCode) return;
        cancel = 1;
        Hide();
    });
}

void PromptDialog::Ask() {
    Cancelled = true;
    // The keys go into the first field, unless the dialog chose another.
    if (!ActiveControl())
        for (ui::Control* c : TabOrder())
            if (c->CanFocus()) {
                c->SetFocus();
                break;
            }
    Show(ui::Modality::Modal);
}

ui::Label& PromptDialog::RowLabel(const std::string& name, const std::string& caption, int top) {
    ui::Label& label = Add<ui::Label>(name);
    label.Caption(caption);
    label.Move(120, top + 45, kLabelWidth, 255);
    return label;
}

std::int32_t PromptDialog::NumberOf(const std::string& text) {
    if (text.empty() || text.size() > 6) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    return std::stoi(text);
}

}  // namespace platform::dom::dialogs
