// frmSetup_run.cpp - Start and the timer that runs the installation one step a tick.
#include "tools/setup/frmSetup.h"

#include "platform/vb/Strings.h"
#include "tools/setup/General.h"

namespace tools::setup {

using platform::vb::Trim;

namespace {
// Runs the installation from the window's timer. Start copies the page entries into the shared run
// state and arms the timer; each tick then switches it off, does one step and arms it again, so
// the window can repaint between steps. Steps 0 to 5 take a tick each, and the tick after them
// shows the result. A failed step is reported on the tick that follows it.
constexpr std::int32_t kStepInterval = 1000;
const char* const kCrLf = "\r\n";
}  // namespace

void frmSetup::onStart() {
    ++currentPage;
    Frame[6]->Caption(" Installing... ");
    General::showNextPage(*this);
    state.resetFailure();
    state.installDir = installPlace();
    // Drops one closing slash, so "/srv/www/" becomes "/srv/www"; the size test keeps the root "/"
    // from becoming empty.
    if (state.installDir.size() > 1 && state.installDir.back() == '/') state.installDir.pop_back();
    state.adminUser = Trim(txtSAusername->Text());
    state.adminPassword = Trim(txtSApassword->Text());
    const bool pg = postgresChosen();
    state.engine = pg ? platform::ado::Engine::PostgreSQL : platform::ado::Engine::SQLite;
    // With SQLite the three database entries are emptied, so text left in those boxes does not
    // reach the run.
    state.dbConnection = pg ? Trim(txtOdbc->Text()) : std::string();
    state.dbLogin = pg ? Trim(txtDBusername->Text()) : std::string();
    state.dbPassword = pg ? Trim(txtDBpassword->Text()) : std::string();
    runStep = 0;
    lblTheEnd->Caption("Preparing the installation...");
    Timer->Interval(kStepInterval);
    Timer->Enabled(true);
}

void frmSetup::onTimer() {
    Timer->Enabled(false);
    // Tested before the step number, so a failure in step 5 ends here and not in the completion
    // below. The timer stays off; Start clears the failure and begins again at step 0.
    if (state.setupFailed) {
        std::string notice = "(error: " + state.failMessage;
        if (!state.failDetail.empty()) notice += std::string(" - ") + kCrLf + state.failDetail;
        notice += ")";
        Frame[6]->Caption(" Failure notice ");
        lblTheEnd->Caption(std::string("An error occured during the Vorpix installation !  The setup procedure has been aborted.") +
                           kCrLf + kCrLf + "Please review the Vorpix Installation Guide." + kCrLf + kCrLf + kCrLf + notice);
        lblTheEnd->Visible(true);
        General::showButtons(*this, "BNE");
        General::enableButtons(*this, "BE");
        if (cmdBack->CanFocus()) cmdBack->SetFocus();
        return;
    }
    const SiteChoice choice = siteChoice();
    InstallRun run(state, choice, sources_);
    const char* next = nullptr;
    switch (runStep) {
    case 0: next = "Creating Vorpix install directory..."; break;
    case 1: next = choice.demoSite ? "Configuring Vorpix database..." : "Creating Vorpix database..."; break;
    case 2: next = "Creating Vorpix directory structure..."; break;
    case 3: next = "Configuring global.asa..."; break;
    case 4: next = choice.installComponents ? "Installing Vorpix components..." : nullptr; break;
    default: break;
    }
    if (runStep <= 5) {
        run.runStep(runStep);
        // Set after the step has run, so the text stays up through the wait and the next tick's
        // step.
        if (next && !state.setupFailed) lblTheEnd->Caption(next);
        ++runStep;
        Timer->Enabled(true);
        return;
    }
    // Completion.
    ++runStep;
    state.setupDone = true;
    Frame[6]->Caption(" Congratulations");
    lblTheEnd->Caption(std::string("The Vorpix Setup wizard has completed succesfully !") + kCrLf + kCrLf +
                       "Please follow the Vorpix Installation Guide to finalize the setup procedure.");
    lblTheEnd->Visible(true);
    General::showButtons(*this, "BNE");
    General::enableButtons(*this, "E");
    if (cmdExit->CanFocus()) cmdExit->SetFocus();
}

}  // namespace tools::setup
