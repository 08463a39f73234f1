// frmMediaFileOptionsSimple.cpp - the login dialog's layout, Init and buttons.
#include "editor/media/frmMediaFileOptionsSimple.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;

// Fills three text boxes from a media record and copies them back to it only on OK or Advanced.
// Each button sets its flag and hides the form instead of unloading it, so the caller can still
// read the flags once the modal showing ends. Init must come before the showing, because it resets
// those flags and supplies the record that StoreValues writes to.
void SelectAllOnFocus(ui::TextBox& box) {
    box.OnGotFocus.connect([&box] {
        box.SelStart(0);
        box.SelLength(platform::vb::Len(box.Text()));
    });
}

frmMediaFileOptionsSimple::frmMediaFileOptionsSimple(ui::MessageLoop& loop) : ui::Form(loop) {
    Name("frmMediaFileOptionsSimple");
    Caption("Upload Login Information");
    Tag("picoptdlgsimple");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 5160, 2340);

    struct Row {
        ui::Label& label;
        ui::TextBox& box;
        const char* caption;
        const char* key;
    } rows[] = {{lblUserName, txtUserName, "&User Name:", "mfoName"},
                {lblPassword, txtPassword, "&Password:", "mfoPwd"},
                {lblDomain, txtDomain, "&Domain:", "mfoDom"}};
    // Rows step by 420, so the boxes start at 180, 600 and 1020; the last ends at 1335, clear of
    // the buttons at 1500.
    int top = 180;
    for (auto& r : rows) {
        r.label.Caption(r.caption);
        r.label.Tag(r.key);
        r.label.Move(180, top + 45, 1260, 255);
        r.box.Move(1500, top, 3420, 315);
        SelectAllOnFocus(r.box);
        top += 420;
    }
    txtPassword.PasswordChar("*");
    cmdOK.Caption("OK");
    cmdOK.Tag("stdOK");
    cmdOK.Default(true);
    cmdOK.Move(1080, 1500, 1155, 375);
    cmdCancel.Caption("Cancel");
    cmdCancel.Tag("stdCancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(2400, 1500, 1155, 375);
    AdvancedBtn.Caption("&Advanced");
    AdvancedBtn.Tag("stdAdvanced");
    AdvancedBtn.Move(3720, 1500, 1200, 375);

    cmdOK.OnClick.connect([this] {
        okClicked_ = true;
        StoreValues();
        Hide();
    });
    AdvancedBtn.OnClick.connect([this] {
        advancedClicked_ = true;
        StoreValues();
        Hide();
    });
    cmdCancel.OnClick.connect([this] { Cancel(); });
    // A nonzero cancel stops the unload, so the close box only hides the form, as the Cancel
    // button does. Other unload modes go through.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (mode != ui::unloadmode::FormControlMenu) return;
        cancel = 1;
        Cancel();
    });
    // After an unload StoreValues finds no record and does nothing.
    OnUnload.connect([this](std::int16_t&) { record_ = nullptr; });
}

void frmMediaFileOptionsSimple::Init(CMediaFileInfo& record, bool allowAdvanced) {
    okClicked_ = cancelClicked_ = advancedClicked_ = false;
    // The form keeps only the address and does not own the record, which must outlive the showing.
    record_ = &record;
    txtUserName.Text(record.LoginName());
    txtPassword.Text(record.Password());
    txtDomain.Text(record.Domain());
    if (!allowAdvanced) {
        AdvancedBtn.Visible(false);
        AdvancedBtn.Enabled(false);
        // Cancel moves from left 2400 to 3720 but keeps its own width of 1155.
        cmdCancel.Move(AdvancedBtn.Left(), AdvancedBtn.Top(), cmdCancel.Width(), cmdCancel.Height());
    }
}

void frmMediaFileOptionsSimple::StoreValues() {
    if (!record_) return;
    record_->LoginName(txtUserName.Text());
    record_->Password(txtPassword.Text());
    record_->Domain(txtDomain.Text());
}

void frmMediaFileOptionsSimple::Cancel() {
    cancelClicked_ = true;
    Hide();
}

void frmMediaFileOptionsSimple::Localize(CFramework& framework) {
    CLocale* locale = framework.Locale();
    // Without a locale the captions set in the constructor stay.
    if (!locale) return;
    Caption(locale->LocalizeString("picoptdlgsimple", "Upload Login Information"));
    locale->LocalizeForm(*this);
}

}  // namespace scrivane
