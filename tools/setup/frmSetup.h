// frmSetup.h - the installation wizard's window: seven pages, Back, Next and Exit, the checks
// made on Next, the summary, the exit confirmation and the run of the installation, one step
// per timer tick.
//
// The window is a form model of platform/ui: tests drive it headless on a TestMessageLoop with a
// ScriptedPrompt, the program shows it in Qt. The run itself is InstallRun; the window takes the
// run settings from its boxes when Start is pressed and reads the site choices when each step
// runs. Message boxes go through the Prompt given; the database page offers the engines of the
// data layer (SQLite, a file inside the installation; PostgreSQL, a connection text, user and
// password).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "tools/setup/InstallRun.h"
#include "tools/setup/WizardRunState.h"

namespace tools::setup {

inline constexpr const char* kWizardTitle = "Vorpix Setup wizard";
inline constexpr int kPageCount = 7;
// The entries of ComboDB, in order.
inline constexpr const char* kEngineSQLite = "SQLite (a database file inside the install directory)";
inline constexpr const char* kEnginePostgreSQL = "PostgreSQL (libpq connection)";

class frmSetup : public platform::ui::Form {
public:
    frmSetup(platform::ui::MessageLoop& loop, std::shared_ptr<platform::ui::Prompt> prompt,
             SetupSources sources = defaultSources());

    // False for a text holding one of / \ , : ? * " < > |; true otherwise (also for "").
    static bool isValidName(const std::string& text);

    // Wizard state.
    std::int16_t currentPage = 0;
    std::string lastMove = "next";
    bool focusReady = false;
    int runStep = 0;
    WizardRunState state;
    // Set when the user left the program (Exit confirmed, or Exit after the run).
    bool programEnded = false;

    platform::ui::Prompt& prompt() { return *prompt_; }
    SiteChoice siteChoice() const;
    void endProgram();

    // Controls.
    platform::ui::PictureBox& imgMain;
    platform::ui::Label& lblBrand;
    platform::ui::Frame* Frame[kPageCount] = {};
    platform::ui::PictureBox* img_frm0 = nullptr;
    platform::ui::Label* lblWelcome = nullptr;
    platform::ui::Label* lblVersion = nullptr;
    // What the window found of earlier runs that stopped before their end, and did about them.
    platform::ui::Label* lblStoppedRuns = nullptr;
    platform::ui::TextBox* txtCopyright = nullptr;
    platform::ui::OptionButton *optCopyright1 = nullptr, *optCopyright2 = nullptr;
    platform::ui::OptionButton *optSite1 = nullptr, *optSite2 = nullptr, *optSite3 = nullptr, *optSite4 = nullptr;
    platform::ui::TextBox *txtInstallDir = nullptr, *txtSAusername = nullptr, *txtSApassword = nullptr;
    platform::ui::OptionButton *optComponents1 = nullptr, *optComponents2 = nullptr;
    platform::ui::ComboBox* ComboDB = nullptr;
    platform::ui::TextBox *txtOdbc = nullptr, *txtDBusername = nullptr, *txtDBpassword = nullptr;
    platform::ui::Label* lblSummary = nullptr;
    platform::ui::CommandButton* cmdStart = nullptr;
    platform::ui::Label* lblTheEnd = nullptr;
    platform::ui::Timer* Timer = nullptr;
    platform::ui::CommandButton *cmdBack = nullptr, *cmdNext = nullptr, *cmdExit = nullptr;

    bool postgresChosen() const;
    // The installation folder the text of txtInstallDir names, trimmed, as the system reads it
    // (FileSystem::realPlace): what the checks look at and the run installs into.
    std::string installPlace() const;

private:
    void build();
    void onLoad();
    void onNext();
    void onBack();
    void onStart();
    void onTimer();
    void engineChanged();
    // The first failing check of the page, shown, with the focus moved; true when all pass.
    bool checkPage();
    bool refuse(const std::string& message, platform::ui::TextBox& box);
    // Refuses (false) a folder of the user's holding files that an installation on `engine` would
    // write over, naming them; true when there are none.
    bool keepsUsersFiles(platform::ado::Engine engine, platform::ui::TextBox& box);

    std::shared_ptr<platform::ui::Prompt> prompt_;
    SetupSources sources_;
};

}  // namespace tools::setup
