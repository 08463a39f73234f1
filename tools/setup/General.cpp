// General.cpp - page states, buttons, the summary and the exit confirmation of the wizard.
#include "tools/setup/General.h"

#include <filesystem>

#include "platform/vb/Strings.h"
#include "tools/setup/frmSetup.h"

namespace tools::setup::General {

namespace ui = platform::ui;
using platform::vb::Len;
using platform::vb::Trim;

// Only apostrophes change, and the surrounding quotes are left to the caller: O'Brien becomes
// O''Brien, which createDatabase and setAdminPassword place between N' and '. Without the
// doubling, the literal would end at the name's own apostrophe.
std::string sqlQuote(std::string_view text) {
    std::string out;
    for (char ch : text) {
        out.push_back(ch);
        if (ch == '\'') out.push_back('\'');
    }
    return out;
}

namespace {

// `letter` must be a capital: its small form is reached by adding the distance from 'A' to 'a', so
// 'B' matches both "B" and "b".
bool has(std::string_view which, char letter) {
    for (char ch : which)
        if (ch == letter || ch == letter + ('a' - 'A')) return true;
    return false;
}

void focusIf(ui::Control& control) {
    if (control.CanFocus()) control.SetFocus();
}

}  // namespace

// Each call sets all three buttons, so an empty `which` hides them all and nothing carries over
// from the page before.
void showButtons(frmSetup& form, std::string_view which) {
    form.cmdBack->Visible(has(which, 'B'));
    form.cmdNext->Visible(has(which, 'N'));
    form.cmdExit->Visible(has(which, 'E'));
}

void enableButtons(frmSetup& form, std::string_view which) {
    form.cmdBack->Enabled(has(which, 'B'));
    form.cmdNext->Enabled(has(which, 'N'));
    form.cmdExit->Enabled(has(which, 'E'));
}

// After a step back, Back is tried first, otherwise Next; the first button that can take the focus
// gets it, so a disabled Next on page 5 is passed over.
void focusDefaultButton(frmSetup& form) {
    if (!form.focusReady) return;
    std::vector<ui::CommandButton*> order = form.lastMove == "back"
                                                ? std::vector<ui::CommandButton*>{form.cmdBack, form.cmdNext, form.cmdExit}
                                                : std::vector<ui::CommandButton*>{form.cmdNext, form.cmdBack, form.cmdExit};
    for (auto* b : order)
        if (b->CanFocus()) {
            b->SetFocus();
            return;
        }
}

void setPageState(frmSetup& form) {
    // A box holding only blanks counts as empty; one that cannot take the focus is skipped, so a
    // non-null result can be focused at once.
    auto firstEmpty = [&](std::initializer_list<ui::TextBox*> boxes) -> ui::TextBox* {
        for (auto* b : boxes)
            if (Trim(b->Text()).empty() && b->CanFocus()) return b;
        return nullptr;
    };
    switch (form.currentPage) {
    case 0:
        enableButtons(form, "NE");
        focusDefaultButton(form);
        break;
    case 1:
        // Next stays disabled until optCopyright1 is chosen.
        enableButtons(form, form.optCopyright1->Value() ? "BNE" : "BE");
        focusDefaultButton(form);
        break;
    case 2:
        enableButtons(form, "BNE");
        focusDefaultButton(form);
        break;
    case 3: {
        enableButtons(form, "BNE");
        form.txtInstallDir->Text(Trim(form.txtInstallDir->Text()));
        // An empty directory box wins here even when it cannot take the focus, which is why
        // CanFocus is asked again below; the default button then gets the focus.
        ui::TextBox* box = form.txtInstallDir->Text().empty() ? form.txtInstallDir : firstEmpty({form.txtSApassword});
        if (box && form.focusReady && box->CanFocus()) box->SetFocus();
        else focusDefaultButton(form);
        break;
    }
    case 4: {
        enableButtons(form, "BNE");
        // A negative index means nothing is selected yet; an earlier choice is kept when the user
        // returns to this page.
        if (form.ComboDB->ListIndex() < 0 && form.ComboDB->ListCount() > 0) form.ComboDB->ListIndex(0);
        ui::TextBox* box = firstEmpty({form.txtOdbc, form.txtDBusername, form.txtDBpassword});
        if (box && form.focusReady) box->SetFocus();
        else focusDefaultButton(form);
        break;
    }
    case 5:
        enableButtons(form, "BE");
        // Built anew on each entry, so changes made on earlier pages show up.
        fillSummary(form);
        if (form.focusReady) focusIf(*form.cmdStart);
        break;
    case 6:
        enableButtons(form, "");
        showButtons(form, "");
        break;
    default: break;
    }
    // Set last, so the first call moves no focus and later ones do.
    form.focusReady = true;
}

// The caller has already advanced currentPage: moving from 2 to 3 hides frame 2 and shows frame 3.
void showNextPage(frmSetup& form) {
    if (form.currentPage > 0) form.Frame[form.currentPage - 1]->Visible(false);
    form.Frame[form.currentPage]->Visible(true);
    setPageState(form);
}

void showPreviousPage(frmSetup& form) {
    // The bound keeps the index inside the frames when the current page is the last one.
    if (form.currentPage + 1 < kPageCount) form.Frame[form.currentPage + 1]->Visible(false);
    form.Frame[form.currentPage]->Visible(true);
    setPageState(form);
}

void confirmExit(frmSetup& form) {
    if (form.state.setupDone) {
        form.endProgram();
        return;
    }
    if (form.prompt().messageBox("Are you sure you want to exit the Vorpix Setup wizard ?", ui::mb::YesNo | ui::mb::IconQuestion,
                                 kWizardTitle) == ui::button::Yes) {
        form.endProgram();
        return;
    }
    // Page 6 has its buttons hidden, and setPageState would hide them again, so a refused exit
    // brings them back here, with Next visible but disabled.
    if (form.currentPage == 6) {
        showButtons(form, "BNE");
        enableButtons(form, "BE");
        focusIf(*form.cmdBack);
    } else {
        setPageState(form);
    }
}

std::string mailPickupFolder(std::string installDir) {
    while (installDir.size() > 1 && installDir.back() == '/') installDir.pop_back();
    return installDir + "/mail/pickup";
}

// Trailing slashes must go first: the parent of "/srv/vorpix/site/" is "/srv/vorpix/site", which
// would put bin inside the installation.
std::string componentsFolder(std::string installDir) {
    while (installDir.size() > 1 && installDir.back() == '/') installDir.pop_back();
    return (std::filesystem::path(installDir).parent_path() / "bin").generic_string();
}

void fillSummary(frmSetup& form) {
    const std::string crlf = "\r\n";
    // One star for each character left after trimming, so the summary shows a password's length
    // but not its text.
    auto stars = [](const std::string& text) { return std::string(static_cast<std::size_t>(Len(Trim(text))), '*'); };
    std::string s;
    s += std::string(form.optSite1->Value() ? "Install Vorpix demo site" : "Install new Vorpix site") +
         (form.optSite3->Value() ? ", frameless" : ", frame based") + crlf;
    s += crlf;
    const std::string place = form.installPlace();
    s += "Install directory: " + place + crlf;
    s += "Notification mails: " + mailPickupFolder(place) + crlf;
    s += crlf;
    s += "Admin username: " + Trim(form.txtSAusername->Text()) + crlf;
    s += "Admin password: " + stars(form.txtSApassword->Text()) + crlf;
    s += crlf;
    s += std::string("Install Vorpix components: ") + (form.optComponents1->Value() ? "yes" : "no") + crlf;
    if (form.optComponents1->Value()) s += "Components folder: " + componentsFolder(place) + crlf;
    s += crlf;
    s += "SQL database: " + form.ComboDB->Text() + crlf;
    // A server database is described by its connection and login, a file database by its path in
    // the installation folder, the same vorpix.db that createDatabase makes.
    if (form.postgresChosen()) {
        s += "Connection: " + Trim(form.txtOdbc->Text()) + crlf;
        s += "DB username: " + Trim(form.txtDBusername->Text()) + crlf;
        s += "DB password: " + stars(form.txtDBpassword->Text());
    } else {
        s += "Database file: " + place + "/vorpix.db";
    }
    form.lblSummary->Caption("");
    form.lblSummary->Caption(s);
}

}  // namespace tools::setup::General
