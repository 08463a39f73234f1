// WizardRunState.h - the installation run's settings and outcome, shared by the wizard window and
// every step of the run.
//
// The window takes the settings from its boxes when Start is pressed; the steps read them and
// report a failure by setting setupFailed, failMessage and failDetail, never by raising. While
// setupFailed is set every step and folder operation returns at once. Passwords live here only
// for the run: nothing writes this state to a log. The journal notes what the run changes, so that
// a run that fails at any step is taken back whole.
#pragma once

#include <string>

#include "platform/ado/Engine.h"
#include "tools/setup/RunJournal.h"

namespace tools::setup {

struct WizardRunState {
    std::string installDir;     // absolute, "/" separators, no trailing "/"
    std::string adminUser;      // always "sa"
    std::string adminPassword;  // trimmed
    platform::ado::Engine engine = platform::ado::Engine::SQLite;
    std::string dbConnection;  // PostgreSQL connection text; SQLite: empty (the file inside installDir)
    std::string dbLogin;
    std::string dbPassword;

    bool setupFailed = false;
    std::string failMessage;
    std::string failDetail;
    bool setupDone = false;
    RunJournal journal;

    void fail(std::string message, std::string detail = {}) {
        setupFailed = true;
        failMessage = std::move(message);
        failDetail = std::move(detail);
    }
    void resetFailure() {
        setupFailed = false;
        failMessage.clear();
        failDetail.clear();
    }
};

// What the site page chose; the steps read it when they run.
struct SiteChoice {
    bool demoSite = true;
    bool frameless = true;
    bool installComponents = true;
};

}  // namespace tools::setup
