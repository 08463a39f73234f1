// frmSetup.cpp - the wizard window: its controls, Load, Next with its checks, Back.
#include "tools/setup/frmSetup.h"

#include <system_error>

#include "cms/core/GlobalAsa.h"
#include "platform/vb/Strings.h"
#include "tools/setup/FileSystem.h"
#include "tools/setup/General.h"

namespace tools::setup {

namespace ui = platform::ui;
using platform::vb::Trim;

namespace {

// Geometry in twips (15 a pixel): the picture on the left, the pages on the right, the buttons
// along the bottom right.
constexpr int kPageLeft = 2520, kPageTop = 120, kPageWidth = 6600, kPageHeight = 4680;
// This comes to 2520 + 6600 + 120 = 9240 by 120 + 4680 + 720 = 5520 twips, or 616 by 368 pixels.
// The 720 below the pages is the strip for Back, Next and Exit, so a change to it has to go with
// buttonTop in build.
constexpr int kFormWidth = kPageLeft + kPageWidth + 120, kFormHeight = kPageTop + kPageHeight + 720;

std::shared_ptr<ui::Font> boldFont() {
    auto f = std::make_shared<ui::Font>();
    f->bold = true;
    return f;
}

const char* const kAgreement =
    "Vorpix Site & Content Management - terms of use\r\n"
    "---------------------------------------------------\r\n"
    "\r\n"
    "Please read these terms before you install the software. By choosing \"I agree\" you accept them; "
    "if you do not accept them, choose \"I do not agree\" and leave the wizard.\r\n"
    "\r\n"
    "The software is licensed, not sold. These terms cover the programs, the server components, the "
    "sample site and the documentation that come with it.\r\n"
    "\r\n"
    "1. You may install the software on the servers of your organisation and use it to manage your own sites.\r\n"
    "\r\n"
    "2. You may make copies of the software for backup purposes.\r\n"
    "\r\n"
    "3. You may not sell, rent or lend the software to others.\r\n"
    "\r\n"
    "4. You may not remove notices of ownership from the software or its documentation.\r\n"
    "\r\n"
    "5. The sample site may be changed freely and used as the start of your own site.\r\n"
    "\r\n"
    "6. You are responsible for the content you publish with the software.\r\n"
    "\r\n"
    "7. You keep the passwords of your installation secret and change them when they may be known.\r\n"
    "\r\n"
    "8. The software is provided as it is, without warranty of any kind.\r\n"
    "\r\n"
    "9. The maker is not liable for any loss arising from the use of the software.\r\n"
    "\r\n"
    "10. These terms end when you fail to comply with them; you then remove every copy.\r\n"
    "\r\n"
    "11. These terms are the whole agreement about the software.\r\n";

// The cause shown after a message that refuses what was typed into a box: which characters such a
// value may not hold. A password box shows only asterisks, so the rule is named rather than what
// was typed.
std::string refusedCharacters(const char* what) {
    // The ten characters named here are the ones isValidName searches for. The two lists are kept
    // by hand, so a character added to one has to be added to the other, or the message names the
    // wrong rule.
    return std::string("\r\nThe ") + what + " may not hold any of these characters: / \\ , : ? * \" < > |";
}
// The start-up file holds a value between double quotes, on one line of its start event.
std::string unwritable(const char* what) {
    // Goes with a refusal by vorpix::startupValueWritable, as refusedCharacters goes with one by
    // isValidName. The two rules differ, so a caller has to pair each check with its own text.
    return std::string("\r\nThe ") + what +
           " may not hold a double quote, a line break or another control character, or the words End Sub: the start-up "
           "file holds it between double quotes";
}

}  // namespace

// lblBrand is made with imgMain as its parent, so imgMain has to be initialised first. C++
// initialises members in the order the class declares them, not in the order of this list. build
// runs before the Load handler is connected, so onLoad finds the controls it fills already made.
frmSetup::frmSetup(ui::MessageLoop& loop, std::shared_ptr<ui::Prompt> prompt, SetupSources sources)
    : ui::Form(loop),
      imgMain(Add<ui::PictureBox>("imgMain")),
      lblBrand(Add<ui::Label>("lblBrand", &imgMain)),
      prompt_(std::move(prompt)),
      sources_(std::move(sources)) {
    build();
    OnLoad.connect([this] { onLoad(); });
    // Only a close from the window's own menu is questioned. confirmExit gets the form, and
    // programEnded tells afterwards how it went: still false means the user stays, and cancel = 1
    // keeps the window open. The test of programEnded at the top lets the Unload in endProgram
    // through without a second question.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        // The close box asks as Exit does.
        if (mode == ui::unloadmode::FormControlMenu && !programEnded) {
            lastMove = "exit";
            General::confirmExit(*this);
            if (!programEnded) cancel = 1;
        }
    });
}

// Makes every control and connects its events, each parent before its children because Add takes
// the parent's address. The pointers set here are what checkPage, siteChoice and the handlers read
// later. Texts that depend on the start of the program, such as the engine list and the agreement,
// are left to onLoad.
void frmSetup::build() {
    Caption("Vorpix - your sites, your content: Site & Content Management");
    BorderStyle(ui::FormBorder::FixedDialog);
    StartUp(ui::StartUpPosition::CenterScreen);
    MaxButton(false);
    MinButton(false);
    Move(0, 0, kFormWidth, kFormHeight);

    imgMain.Move(120, kPageTop, 2280, kPageHeight);
    imgMain.BackColor(0x00804020);
    // "&&": a single "&" would mark a shortcut letter.
    lblBrand.Caption("Vorpix\r\nSite && Content\r\nManagement");
    lblBrand.Move(120, 240, 2040, 1200);
    lblBrand.ForeColor(0x00FFFFFF);
    lblBrand.WordWrap(true);
    lblBrand.Font(boldFont());

    // The index is the page number that currentPage holds, so the order here has to match the page
    // blocks below. A new page needs a caption as well: if kPageCount grows without one, the extra
    // array element is a null pointer.
    const char* captions[kPageCount] = {"", " Copyright ", " Site selection ", " Vorpix setup ", " Database setup ", " Summary",
                                        " Installing... "};
    for (int i = 0; i < kPageCount; ++i) {
        Frame[i] = &AddAt<ui::Frame>("Frame", i);
        Frame[i]->Move(kPageLeft, kPageTop, kPageWidth, kPageHeight);
        Frame[i]->Caption(captions[i]);
        Frame[i]->BoldCaption(true);
        // The page frames all stand at the same place, one over the other, so just page 0 starts
        // visible.
        Frame[i]->Visible(i == 0);
    }
    Frame[0]->BorderStyle(0);

    // Page 0: the welcome picture with the version on it.
    img_frm0 = &Add<ui::PictureBox>("img_frm0", Frame[0]);
    img_frm0->Move(0, 0, kPageWidth, kPageHeight);
    img_frm0->BackColor(0x00F0E0D0);
    lblWelcome = &Add<ui::Label>("lblWelcome", img_frm0);
    lblWelcome->Move(240, 1320, kPageWidth - 480, 1200);
    lblWelcome->TextAlign(ui::Alignment::Center);
    lblWelcome->WordWrap(true);
    lblWelcome->Caption("Welcome to the Vorpix Setup wizard.\r\n\r\nThe wizard installs a Vorpix site: its folders, "
                        "its database and its start-up file. Press Next to begin.");
    lblVersion = &Add<ui::Label>("lblVersion", img_frm0);
    lblVersion->Move(0, 2760, kPageWidth, 300);
    lblVersion->TextAlign(ui::Alignment::Center);
    lblVersion->Font(boldFont());
    // Hidden until onLoad has something to report. It runs from 3180 to 3180 + 1380 = 4560, which
    // leaves 120 twips free above the lower edge of the page.
    lblStoppedRuns = &Add<ui::Label>("lblStoppedRuns", img_frm0);
    lblStoppedRuns->Move(240, 3180, kPageWidth - 480, kPageHeight - 3300);
    lblStoppedRuns->WordWrap(true);
    lblStoppedRuns->Visible(false);

    // Page 1: the agreement.
    txtCopyright = &Add<ui::TextBox>("txtCopyright", Frame[1]);
    txtCopyright->MultiLine(true);
    txtCopyright->ScrollBars(2);
    txtCopyright->Locked(true);
    txtCopyright->Move(240, 360, kPageWidth - 480, 3360);
    optCopyright1 = &Add<ui::OptionButton>("optCopyright1", Frame[1]);
    optCopyright1->Caption("I agree");
    optCopyright1->Move(240, 3840, 3000, 300);
    optCopyright2 = &Add<ui::OptionButton>("optCopyright2", Frame[1]);
    optCopyright2->Caption("I do not agree");
    optCopyright2->Move(240, 4200, 3000, 300);
    // Refusal is the starting choice, so agreeing takes an act of the user. It is set before the
    // two handlers below are connected, so it cannot call setPageState while cmdNext and the
    // controls of the later pages are not made yet.
    optCopyright2->Value(true);
    optCopyright1->OnClick.connect([this] { General::setPageState(*this); });
    optCopyright2->OnClick.connect([this] { General::setPageState(*this); });

    // Page 2: demo or new, frames or none.
    auto& kind = Add<ui::Frame>("fraSiteKind", Frame[2]);
    kind.Caption("new site / demo site");
    kind.Move(240, 360, kPageWidth - 480, 1200);
    optSite1 = &Add<ui::OptionButton>("optSite1", &kind);
    optSite1->Caption("Install Vorpix demo site");
    optSite1->Move(240, 300, 4800, 300);
    optSite2 = &Add<ui::OptionButton>("optSite2", &kind);
    optSite2->Caption("Install new Vorpix site");
    optSite2->Move(240, 700, 4800, 300);
    // Each pair of choices has a frame of its own, so this one and optSite3 can be on at the same
    // time. siteChoice reads the first button of each pair; the second is simply its opposite.
    optSite1->Value(true);
    auto& frames = Add<ui::Frame>("fraFrames", Frame[2]);
    frames.Caption("frames / no frames");
    frames.Move(240, 1800, kPageWidth - 480, 1200);
    optSite3 = &Add<ui::OptionButton>("optSite3", &frames);
    optSite3->Caption("Install frameless site");
    optSite3->Move(240, 300, 4800, 300);
    optSite4 = &Add<ui::OptionButton>("optSite4", &frames);
    optSite4->Caption("Install frame based site");
    optSite4->Move(240, 700, 4800, 300);
    optSite3->Value(true);

    // Page 3: folder, administrator, components.
    auto& dir = Add<ui::Frame>("fraInstallDir", Frame[3]);
    dir.Caption("Vorpix install directory");
    dir.Move(240, 300, kPageWidth - 480, 1080);
    txtInstallDir = &Add<ui::TextBox>("txtInstallDir", &dir);
    txtInstallDir->MaxLength(200);
    txtInstallDir->Move(240, 300, kPageWidth - 960, 315);
    auto& hint = Add<ui::Label>("lblInstallDirHint", &dir);
    hint.Caption(" (ex. /srv/vorpix/demo_site )");
    hint.TextAlign(ui::Alignment::Center);
    hint.ForeColor(ui::color::ApplicationWorkspace);
    hint.Move(240, 690, kPageWidth - 960, 255);
    auto& auth = Add<ui::Frame>("fraAuth", Frame[3]);
    auth.Caption("Vorpix authentication (superadmin)");
    auth.Move(240, 1500, kPageWidth - 480, 1200);
    auto& lblUser = Add<ui::Label>("lblSAusername", &auth);
    lblUser.Caption("username");
    lblUser.Move(240, 330, 1200, 255);
    txtSAusername = &Add<ui::TextBox>("txtSAusername", &auth);
    // The administrator's name is fixed: the box is filled here, then locked and disabled.
    // checkPage still reads it, to refuse a password equal to it.
    txtSAusername->Text("sa");
    txtSAusername->MaxLength(2);
    txtSAusername->Locked(true);
    txtSAusername->Enabled(false);
    txtSAusername->Move(1560, 300, 2400, 315);
    auto& lblPw = Add<ui::Label>("lblSApassword", &auth);
    lblPw.Caption("password");
    lblPw.Move(240, 750, 1200, 255);
    txtSApassword = &Add<ui::TextBox>("txtSApassword", &auth);
    txtSApassword->MaxLength(20);
    txtSApassword->PasswordChar("*");
    txtSApassword->Move(1560, 720, 2400, 315);
    auto& comps = Add<ui::Frame>("fraComponents", Frame[3]);
    comps.Caption("Vorpix components");
    comps.Move(240, 2820, kPageWidth - 480, 1080);
    optComponents1 = &Add<ui::OptionButton>("optComponents1", &comps);
    optComponents1->Caption("Install Vorpix components");
    optComponents1->Move(240, 300, 4800, 300);
    optComponents2 = &Add<ui::OptionButton>("optComponents2", &comps);
    optComponents2->Caption("Do not install Vorpix components");
    optComponents2->Move(240, 660, 4800, 300);
    optComponents1->Value(true);

    // Page 4: the database.
    auto& db = Add<ui::Frame>("fraDatabase", Frame[4]);
    db.Caption("SQL Database");
    db.Move(240, 300, kPageWidth - 480, 780);
    ComboDB = &Add<ui::ComboBox>("ComboDB", &db);
    ComboDB->Style(ui::ComboStyle::DropdownList);
    ComboDB->Move(240, 300, kPageWidth - 960, 315);
    // engineChanged uses the three boxes made further down. Connecting it this early works because
    // the list stays empty until onLoad, when those boxes exist.
    ComboDB->OnClick.connect([this] { engineChanged(); });
    auto& conn = Add<ui::Frame>("fraConnection", Frame[4]);
    conn.Caption("Connection (PostgreSQL)");
    conn.Move(240, 1200, kPageWidth - 480, 780);
    auto& lblConn = Add<ui::Label>("lblOdbc", &conn);
    lblConn.Caption("connection");
    lblConn.Move(240, 330, 1200, 255);
    txtOdbc = &Add<ui::TextBox>("txtOdbc", &conn);
    txtOdbc->MaxLength(200);
    // The box starts at 1560 to clear its label and is 6600 - 2280 = 4320 wide, so it ends at
    // 5880, 240 short of the right edge of its 6120 wide frame.
    txtOdbc->Move(1560, 300, kPageWidth - 2280, 315);
    auto& owner = Add<ui::Frame>("fraOwner", Frame[4]);
    owner.Caption("Database owner");
    owner.Move(240, 2100, kPageWidth - 480, 1200);
    auto& lblDbUser = Add<ui::Label>("lblDBusername", &owner);
    lblDbUser.Caption("username");
    lblDbUser.Move(240, 330, 1200, 255);
    txtDBusername = &Add<ui::TextBox>("txtDBusername", &owner);
    txtDBusername->MaxLength(30);
    txtDBusername->Move(1560, 300, 2400, 315);
    auto& lblDbPw = Add<ui::Label>("lblDBpassword", &owner);
    lblDbPw.Caption("password");
    lblDbPw.Move(240, 750, 1200, 255);
    txtDBpassword = &Add<ui::TextBox>("txtDBpassword", &owner);
    txtDBpassword->MaxLength(30);
    txtDBpassword->PasswordChar("*");
    txtDBpassword->Move(1560, 720, 2400, 315);

    // Page 5: the summary.
    lblSummary = &Add<ui::Label>("lblSummary", Frame[5]);
    lblSummary->WordWrap(true);
    lblSummary->Move(240, 360, kPageWidth - 480, 3600);
    cmdStart = &Add<ui::CommandButton>("cmdStart", Frame[5]);
    cmdStart->Caption("Start");
    cmdStart->Move(kPageWidth - 1560, kPageHeight - 600, 1320, 375);
    cmdStart->OnClick.connect([this] { onStart(); });

    // Page 6: progress.
    lblTheEnd = &Add<ui::Label>("lblTheEnd", Frame[6]);
    lblTheEnd->WordWrap(true);
    lblTheEnd->Move(240, 480, kPageWidth - 480, 3840);
    Timer = &Add<ui::Timer>("Timer", Frame[6]);
    // No tick may come before there is a run to carry on, so the timer starts switched off.
    // endProgram switches it off again before the window goes.
    Timer->Enabled(false);
    Timer->OnTimer.connect([this] { onTimer(); });

    // The top is 120 + 4680 + 180 = 4980. With a form width of 9240 the buttons start at 4920,
    // 6360 and 7800; each is 1200 wide, which leaves 240 between them and 240 to the right of
    // Exit.
    const int buttonTop = kPageTop + kPageHeight + 180;
    cmdBack = &Add<ui::CommandButton>("cmdBack");
    cmdBack->Caption("&Back");
    cmdBack->Move(kFormWidth - 3 * 1320 - 360, buttonTop, 1200, 375);
    cmdNext = &Add<ui::CommandButton>("cmdNext");
    cmdNext->Caption("&Next");
    cmdNext->Move(kFormWidth - 2 * 1320 - 240, buttonTop, 1200, 375);
    cmdExit = &Add<ui::CommandButton>("cmdExit");
    cmdExit->Caption("&Exit");
    cmdExit->Move(kFormWidth - 1320 - 120, buttonTop, 1200, 375);
    for (auto* b : {cmdBack, cmdNext, cmdExit}) b->Enabled(false);
    cmdNext->OnClick.connect([this] { onNext(); });
    cmdBack->OnClick.connect([this] { onBack(); });
    cmdExit->OnClick.connect([this] {
        lastMove = "exit";
        General::confirmExit(*this);
    });
}

// One character from the list is enough to refuse the text: "a,b" fails, "a b" passes. An empty
// text passes too, so callers test for that first, with a message of its own.
bool frmSetup::isValidName(const std::string& text) { return text.find_first_of("/\\,:?*\"<>|") == std::string::npos; }

// Index 1 is the second item onLoad adds to the list, so the order of the two AddItem calls there
// decides the meaning. Any other index, also that of an empty selection, counts as SQLite.
bool frmSetup::postgresChosen() const { return ComboDB->ListIndex() == 1; }

// The folder as the file system resolves it, not as typed. checkPage and keepsUsersFiles both take
// it from here, so they judge the same place even when the typed path leads there by another way.
std::string frmSetup::installPlace() const { return FileSystem::realPlace(Trim(txtInstallDir->Text())).string(); }

// The values fill SiteChoice by position: demoSite, frameless, installComponents. All three are
// bool, so the compiler would not notice two of them swapped or a field moved in the struct.
SiteChoice frmSetup::siteChoice() const {
    return {optSite1->Value(), optSite3->Value(), optComponents1->Value()};
}

// The way out of the program. The order matters: the journal is undone while the form and its
// state still stand, and a completed run (setupDone) is left as it is. The text undo answers is
// not shown, since the window is closing; what could not be taken back stays in the journal's
// file, and onLoad tries it again at the next start.
void frmSetup::endProgram() {
    // Leaving during a run takes back what the run did so far.
    if (!state.setupDone) state.journal.undo();
    // Set before Unload, because the OnQueryUnload handler reads it to tell this close from one
    // the user still has to confirm.
    programEnded = true;
    Timer->Enabled(false);
    Unload();
}

// Brings the window to its first page. takeBackStopped is called here without a folder or a login,
// since nothing has been typed yet: it covers stopped runs into every folder, and drops a run's
// tables with that run's user and no password. A run that needs the password can be taken back
// later, by a new run into the same folder that names the same database.
void frmSetup::onLoad() {
    currentPage = 0;
    focusReady = false;
    lastMove = "next";
    state.setupDone = false;
    lblVersion->Caption("version 3.1.0");
    // A run that a killed program left half done is taken back before anything else is asked.
    const std::string stopped = stoppedRunsText(RunJournal::takeBackStopped(runsFolder(sources_)));
    lblStoppedRuns->Caption(stopped);
    lblStoppedRuns->Visible(!stopped.empty());
    txtCopyright->Text(kAgreement);
    // Emptied first, so that a second Load would not list the engines twice. SQLite has to be
    // added before PostgreSQL, because postgresChosen goes by the index.
    ComboDB->Clear();
    ComboDB->AddItem(kEngineSQLite);
    ComboDB->AddItem(kEnginePostgreSQL);
    // Comes last, when currentPage and the contents of the controls are set.
    General::setPageState(*this);
}

// SQLite needs no connection, user or password: the database is a file of the installation.
void frmSetup::engineChanged() {
    // The boxes are only switched on or off; text typed for PostgreSQL is not cleared here when
    // the user changes to SQLite. It does no harm to the checks, as checkPage reads these boxes
    // only while PostgreSQL is chosen.
    bool pg = postgresChosen();
    for (auto* box : {txtOdbc, txtDBusername, txtDBpassword}) box->Enabled(pg);
}

// Answers false in every case, so that a check can show its message and fail in one return
// statement. The box may be unable to take the focus, as when the SQLite check on page 4 names
// txtInstallDir, which stands on page 3; the message is shown all the same.
bool frmSetup::refuse(const std::string& message, ui::TextBox& box) {
    prompt_->messageBox(message, ui::mb::OK, kWizardTitle);
    if (box.CanFocus()) box.SetFocus();
    return false;
}

// True when the installation would write over none of the files in the folder; otherwise the user
// is told which are in the way and the answer is false. The list comes from InstallRun itself, so
// the check and the run share one idea of what gets written. It works on a throwaway state holding
// just the folder and the engine, and leaves the window's own state alone.
bool frmSetup::keepsUsersFiles(platform::ado::Engine engine, ui::TextBox& box) {
    const std::string dir = installPlace();
    WizardRunState probe;
    // Brings the path to the form WizardRunState asks for. lexically_normal resolves "." and ".."
    // but keeps a slash at the end, which the loop then removes: "/srv/a/../site/" becomes
    // "/srv/site/" and then "/srv/site". The loop stops at one character, so "/" does not turn
    // into an empty path.
    probe.installDir = std::filesystem::path(dir).lexically_normal().string();
    while (probe.installDir.size() > 1 && probe.installDir.back() == '/') probe.installDir.pop_back();
    probe.engine = engine;
    const auto inTheWay = InstallRun(probe, siteChoice(), sources_).filesInTheWay();
    if (inTheWay.empty()) return true;
    return refuse("The folder " + dir + " is not empty and was not made by the Vorpix Setup wizard. " + inTheWayText(dir, inTheWay) + ".",
                  box);
}

// Decides whether Next may leave the current page. Pages 3 and 4 have checks, the others pass. The
// first check that fails shows its message and ends the function, so the user mends one thing at a
// time, and later checks can rely on earlier ones.
bool frmSetup::checkPage() {
    if (currentPage == 3) {
        std::string dir = Trim(txtInstallDir->Text());
        // The trimmed text goes back into the box, so the user sees the path that is checked.
        txtInstallDir->Text(dir);
        if (dir.empty()) return refuse("Please fill in the Vorpix install directory !", *txtInstallDir);
        // An absolute folder below the root, never the root itself; one the file system takes, and
        // whose name the start-up file holds as written. The refusal says which it is not.
        std::string why;
        // dir is known to hold at least one character here, which front needs. The slash is tested
        // on what was typed; only an absolute path goes on to the next branch, whose condition
        // replaces dir with the resolved place. The branches after it, the message and the folder
        // tests below all use that resolved value. A path of slashes alone, such as "//", counts
        // as the root.
        if (dir.front() != '/') why = dir + " is not an absolute path (one that begins with /)";
        // Checked from here on as the system reads it, which the run installs into.
        else if (dir = installPlace(); dir.find_first_not_of('/') == std::string::npos)
            why = dir + " is the root folder, not an installation's";
        else if (!vorpix::startupValueWritable(dir)) why = "the start-up file cannot hold this folder's name as it is written";
        else why = FileSystem::folderRefusal(dir);
        if (!why.empty()) return refuse("Invalid Vorpix install directory !\r\n" + why, *txtInstallDir);
        std::string pw = Trim(txtSApassword->Text());
        if (pw.empty()) return refuse("Please fill in the Vorpix password !", *txtSApassword);
        if (Trim(txtSAusername->Text()) == pw) return refuse("Password equals username !", *txtSApassword);
        if (pw == "sa") return refuse("Invalid Vorpix password !\r\nThe password may not be sa", *txtSApassword);
        // Tests the text as typed, not pw. The result is the same, since a space is not among the
        // refused characters.
        if (!isValidName(txtSApassword->Text()))
            return refuse("Invalid Vorpix password !" + refusedCharacters("password"), *txtSApassword);
        // What is in the folder already: a file is no folder; anything not made by this wizard is
        // written into only when the user agrees, and an earlier installation is replaced only when
        // the user agrees.
        std::error_code ec;
        // A path that does not exist yet passes both tests below without a question. The error
        // code overloads are used so that a file system error does not raise out of the handler.
        std::filesystem::path path(dir);
        if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec))
            return refuse("Invalid Vorpix install directory !\r\n" + dir + " is not a folder", *txtInstallDir);
        // is_empty answers false when it fails, so a folder that cannot be read is treated as one
        // with something in it, and the user is asked rather than passed over.
        if (std::filesystem::is_directory(path, ec) && !std::filesystem::is_empty(path, ec)) {
            // Decides between two outcomes: an earlier installation is replaced whole, so its
            // files are not looked at one by one, while any other folder is only added to and must
            // have none of its files in the way.
            bool ours = FileSystem::safeToReplace(path);
            // A file of the user's that the installation would write over is named now, and the
            // folder refused, so that what the question says is what happens; the database file
            // once the database is chosen (on the next page).
            if (!ours && !keepsUsersFiles(platform::ado::Engine::PostgreSQL, *txtInstallDir)) return false;
            std::string question =
                ours ? "The folder " + dir + " holds an earlier Vorpix installation. Installing replaces it with everything in it. Continue ?"
                     : "The folder " + dir + " is not empty and was not made by the Vorpix Setup wizard. The installation adds its files "
                       "to it and deletes nothing. Continue ?";
            // Anything but Yes keeps the user on the page.
            if (prompt_->messageBox(question, ui::mb::YesNo | ui::mb::IconQuestion, kWizardTitle) != ui::button::Yes) {
                if (txtInstallDir->CanFocus()) txtInstallDir->SetFocus();
                return false;
            }
        }
    }
    // Asked again now that the engine is known: with SQLite the database is a file inside the
    // installation folder, which the check on page 3 left out.
    if (currentPage == 4 && !postgresChosen() && !keepsUsersFiles(platform::ado::Engine::SQLite, *txtInstallDir)) return false;
    if (currentPage == 4 && postgresChosen()) {
        // The connection has to be writable but does not go through isValidName, which would
        // refuse ordinary connection texts: "host=/run/postgresql" fails it for the slash.
        std::string conn = Trim(txtOdbc->Text());
        if (conn.empty()) return refuse("Please fill in the database connection !", *txtOdbc);
        // The connection text, user and password are written between double quotes on one line
        // of the start-up file, and must read back as written.
        if (!vorpix::startupValueWritable(conn)) return refuse("Invalid database connection !" + unwritable("connection"), *txtOdbc);
        if (Trim(txtDBusername->Text()).empty()) return refuse("Please fill in the database username !", *txtDBusername);
        if (!isValidName(txtDBusername->Text()))
            return refuse("Invalid database username !" + refusedCharacters("user name"), *txtDBusername);
        // isValidName has already refused a double quote. What this adds are the line break, the
        // other control characters and the words End Sub. It tests the trimmed text, whereas
        // isValidName looks at all that was typed.
        if (!vorpix::startupValueWritable(Trim(txtDBusername->Text())))
            return refuse("Invalid database username !" + unwritable("user name"), *txtDBusername);
        if (Trim(txtDBpassword->Text()).empty()) return refuse("Please fill in the database password !", *txtDBpassword);
        if (!isValidName(txtDBpassword->Text()))
            return refuse("Invalid database password !" + refusedCharacters("password"), *txtDBpassword);
        if (!vorpix::startupValueWritable(Trim(txtDBpassword->Text())))
            return refuse("Invalid database password !" + unwritable("password"), *txtDBpassword);
    }
    return true;
}

// Nothing changes until checkPage has passed. lastMove and currentPage are set before
// showNextPage, which is handed nothing but the form, so currentPage is by then the page to be
// shown: from page 3 it is called with 4.
void frmSetup::onNext() {
    if (!checkPage()) return;
    lastMove = "next";
    ++currentPage;
    General::showNextPage(*this);
}

void frmSetup::onBack() {
    // Going back runs no checks, so a half-filled page can be left. What was typed is checked when
    // Next is pressed on that page again.
    if (currentPage <= 0) return;
    lastMove = "back";
    --currentPage;
    General::showPreviousPage(*this);
}

}  // namespace tools::setup
