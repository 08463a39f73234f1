// Wizard_test.cpp - the wizard window headless: the checks on Next page by page, the summary,
// the exit confirmation, Back after a failed run and a second run.
#include <gtest/gtest.h>

#include <fstream>

#include "tools/setup/General.h"
#include "tools/setup/tests/WizardDriver.h"

namespace tools::setup::testing {
namespace {

namespace ui = platform::ui;

// Gives an empty name when no control has the focus, so a comparison fails with a readable message
// and no null pointer is followed.
std::string focused(const frmSetup& form) { return form.ActiveControl() ? form.ActiveControl()->Name() : ""; }

// The two options are clicked in turn, because Next has to follow the current choice: a wizard
// that merely unlocked it at the first agreement would pass the first check and fail the second.
TEST(Wizard, AgreementPageEnablesNextOnlyWhileAgreed) {
    TempFolder t;
    WizardDriver w(testSources(t.path()));
    EXPECT_FALSE(w.form.cmdBack->Enabled());
    EXPECT_TRUE(w.form.cmdNext->Enabled());
    w.form.cmdNext->UserClick();
    ASSERT_EQ(w.form.currentPage, 1);
    EXPECT_FALSE(w.form.cmdNext->Enabled());
    w.form.optCopyright1->UserClick();
    EXPECT_TRUE(w.form.cmdNext->Enabled());
    w.form.optCopyright2->UserClick();
    EXPECT_FALSE(w.form.cmdNext->Enabled());
    EXPECT_TRUE(w.form.Frame[1]->Visible());
    EXPECT_FALSE(w.form.Frame[0]->Visible());
}

// Each row of the table gets a wizard of its own, which is walked to the row's page with the row's
// entries and has Next pressed there. A row for page 4 must therefore carry a folder and a
// password that page 3 accepts. The folder `dir` is never created here, so no question about
// existing content comes between.
TEST(Wizard, NextChecksEachPageInOrder) {
    TempFolder t;
    const std::string dir = (t.path() / "site").string();
    std::ofstream(t.path() / "afile") << "x";
    // The link points to itself, so looking up anything below it fails with too many levels of
    // links. Unlike a folder with its permissions taken away, this also stops a test run as root.
    fs::create_directory_symlink("loop", t.path() / "loop");  // a folder that cannot be searched
    // Each round adds 17 characters, a slash and 16 letters, until the path has at least 4096.
    // Every added name stays far below the usual limit of 255 for one name, so it is the whole
    // length that is refused here, while the row with 300 letters tests a single name.
    std::string deep = t.path().string();
    while (deep.size() < 4096) deep += "/abcdefghijklmnop";
    // The rows also pin down how values are compared: " sa " is refused as equal to the user name,
    // so blanks around it do not count, while "SA" passes, so case does. The words End Sub are
    // refused in any case, as "x end SUB" shows.
    struct Case {
        const char* name;
        int page;  // the page whose Next is checked
        Entries entries;
        const char* message;  // "" when Next passes
        const char* focus;
        // Left empty, the wording of the cause is not compared. A message that begins with
        // "Invalid" must still carry some cause, which the loop checks separately.
        std::string why = "";  // the cause a refusal names after its message
    } cases[] = {
        {"empty folder", 3, {.installDir = "  "}, "Please fill in the Vorpix install directory !", "txtInstallDir"},
        {"relative folder", 3, {.installDir = "srv/site"}, "Invalid Vorpix install directory !", "txtInstallDir",
         "srv/site is not an absolute path (one that begins with /)"},
        {"root folder", 3, {.installDir = "//"}, "Invalid Vorpix install directory !", "txtInstallDir",
         "// is the root folder, not an installation's"},
        {"a file", 3, {.installDir = (t.path() / "afile").string()}, "Invalid Vorpix install directory !", "txtInstallDir",
         (t.path() / "afile").string() + " is not a folder"},
        // What the file system refuses, and what the start-up file cannot hold as written.
        {"below a file", 3, {.installDir = (t.path() / "afile" / "www").string()}, "Invalid Vorpix install directory !",
         "txtInstallDir", (t.path() / "afile").string() + " is not a folder"},
        {"below a folder that cannot be searched", 3, {.installDir = (t.path() / "loop" / "www").string()},
         "Invalid Vorpix install directory !", "txtInstallDir"},
        {"a name too long", 3, {.installDir = (t.path() / std::string(300, 'n')).string()}, "Invalid Vorpix install directory !",
         "txtInstallDir"},
        {"a path too long", 3, {.installDir = deep}, "Invalid Vorpix install directory !", "txtInstallDir"},
        {"a double quote", 3, {.installDir = dir + "\"x"}, "Invalid Vorpix install directory !", "txtInstallDir",
         "the start-up file cannot hold this folder's name as it is written"},
        {"a line break", 3, {.installDir = dir + "\nx"}, "Invalid Vorpix install directory !", "txtInstallDir"},
        {"the end of the start event", 3, {.installDir = dir + " End Sub"}, "Invalid Vorpix install directory !",
         "txtInstallDir"},
        {"no password", 3, {.installDir = dir, .adminPassword = "   "}, "Please fill in the Vorpix password !", "txtSApassword"},
        {"password is the user", 3, {.installDir = dir, .adminPassword = " sa "}, "Password equals username !", "txtSApassword"},
        {"password with a colon", 3, {.installDir = dir, .adminPassword = "Secret:42"}, "Invalid Vorpix password !", "txtSApassword",
         "The password may not hold any of these characters: / \\ , : ? * \" < > |"},
        {"password in capitals", 3, {.installDir = dir, .adminPassword = "SA"}, "", ""},
        {"password with blanks", 3, {.installDir = dir, .adminPassword = " it's mine "}, "", ""},
        {"SQLite needs nothing", 4, {.installDir = dir}, "", ""},
        {"no connection", 4, {.installDir = dir, .postgres = true}, "Please fill in the database connection !", "txtOdbc"},
        {"quote in connection", 4, {.installDir = dir, .postgres = true, .connection = "host=\"x\""}, "Invalid database connection !",
         "txtOdbc", "The connection may not hold a double quote, a line break or another control character, or the words End Sub: the "
         "start-up file holds it between double quotes"},
        {"no user", 4, {.installDir = dir, .postgres = true, .connection = "host=db"}, "Please fill in the database username !",
         "txtDBusername"},
        {"comma in user", 4, {.installDir = dir, .postgres = true, .connection = "host=db", .dbUser = "a,b"},
         "Invalid database username !", "txtDBusername",
         "The user name may not hold any of these characters: / \\ , : ? * \" < > |"},
        {"line break in user", 4, {.installDir = dir, .postgres = true, .connection = "host=db", .dbUser = "a\rb"},
         "Invalid database username !", "txtDBusername", "The user name may not hold a double quote, a line break or another control character, or the words End Sub: the "
         "start-up file holds it between double quotes"},
        {"line break in connection", 4, {.installDir = dir, .postgres = true, .connection = "host=db\ndbname=x"},
         "Invalid database connection !", "txtOdbc"},
        {"no db password", 4, {.installDir = dir, .postgres = true, .connection = "host=db", .dbUser = "web"},
         "Please fill in the database password !", "txtDBpassword"},
        {"backslash in db password", 4,
         {.installDir = dir, .postgres = true, .connection = "host=db", .dbUser = "web", .dbPassword = "a\\b"},
         "Invalid database password !", "txtDBpassword", "The password may not hold any of these characters: / \\ , : ? * \" < > |"},
        {"apostrophe in db password", 4,
         {.installDir = dir, .postgres = true, .connection = "host=db", .dbUser = "web", .dbPassword = "it's"}, "", ""},
        {"end sub in db password", 4,
         {.installDir = dir, .postgres = true, .connection = "host=db", .dbUser = "web", .dbPassword = "x end SUB"},
         "Invalid database password !", "txtDBpassword", "The password may not hold a double quote, a line break or another control character, or the words End Sub: the "
         "start-up file holds it between double quotes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's name becomes the folder of its setup files, so names must differ: a repeated
        // one would make the copy run into files that are already there.
        WizardDriver w(testSources(t.path() / c.name));
        w.goTo(c.page, c.entries);
        ASSERT_EQ(w.form.currentPage, c.page);
        // goTo fills only the pages it leaves, so the page under test is still untouched when it
        // returns and has to be filled here.
        w.fill(c.entries);
        w.form.cmdNext->UserClick();
        if (*c.message) {
            EXPECT_EQ(w.form.currentPage, c.page);
            // Exactly one message also proves that the pages before this one let the entries pass
            // without a word.
            ASSERT_EQ(w.prompt->shown().size(), 1u);
            const std::string said = w.prompt->shown()[0].prompt;
            // The message, and for a value refused, after a line break, the cause.
            EXPECT_EQ(said.substr(0, std::string(c.message).size()), c.message);
            if (said != c.message) {
                EXPECT_EQ(said.substr(std::string(c.message).size(), 2), "\r\n") << said;
            }
            // The cause starts after the first line feed. For "Invalid Vorpix password !", 25
            // characters long, the carriage return is at 25, the line feed at 26 and the cause at
            // 27. This relies on the messages in the table holding no line feed themselves.
            if (!c.why.empty()) {
                EXPECT_EQ(said.substr(said.find('\n') + 1), c.why) << said;
            }
            // Every refusal of a value as invalid says why.
            if (std::string(c.message).rfind("Invalid", 0) == 0) {
                // The 2 stands for the line break, so a message that ends right after it fails: at
                // least one character of cause must follow.
                EXPECT_GT(said.size(), std::string(c.message).size() + 2) << said;
            }
            EXPECT_EQ(w.prompt->shown()[0].title, kWizardTitle);
            EXPECT_EQ(w.prompt->shown()[0].style, ui::mb::OK);
            // A refusal must also put the user into the box to be corrected, not just keep the
            // page.
            EXPECT_EQ(focused(w.form), c.focus);
        } else {
            EXPECT_EQ(w.form.currentPage, c.page + 1);
            EXPECT_TRUE(w.prompt->shown().empty());
        }
    }
}

// The same folder serves both answers, since neither wizard gets as far as Start and so nothing is
// installed into it between the rounds.
TEST(Wizard, AFolderWithContentIsUsedOnlyWhenTheUserAgrees) {
    TempFolder t;
    const fs::path dir = t.path() / "busy";
    fs::create_directories(dir);
    std::ofstream(dir / "notes.txt") << "mine";
    for (int answer : {ui::button::No, ui::button::Yes}) {
        WizardDriver w(testSources(t.path() / std::to_string(answer)));
        // The answer is scripted before the walk, because the question comes up inside goTo, when
        // Next is pressed on page 3. After No the page does not change and goTo returns early,
        // which leaves the wizard on page 3.
        w.prompt->answer(answer);
        w.goTo(4, {.installDir = dir.string()});
        ASSERT_EQ(w.prompt->shown().size(), 1u);
        EXPECT_NE(w.prompt->shown()[0].prompt.find("not empty"), std::string::npos);
        // The low four bits of a message box style hold its set of buttons. Masking them leaves
        // the icon and other flags out of the comparison.
        EXPECT_EQ(w.prompt->shown()[0].style & 0xF, ui::mb::YesNo);
        EXPECT_EQ(w.form.currentPage, answer == ui::button::Yes ? 4 : 3);
    }
}

// A folder written with ".." after a link is the folder the system reaches (up from where the link
// leads): the window checks, asks about and names that folder, and the run installs into it.
TEST(Wizard, AFolderWrittenWithDotDotAfterALinkIsTheOneTheSystemReaches) {
    TempFolder t;
    fs::create_directories(t.path() / "w");
    fs::create_directories(t.path() / "elsewhere" / "inner");
    fs::create_directory_symlink(t.path() / "elsewhere" / "inner", t.path() / "w" / "link");
    // Cutting "link/.." out of the text would give w/site. The system follows the link to
    // elsewhere/inner first and goes up from there, which gives elsewhere/site, the folder in
    // `real`.
    const std::string typed = (t.path() / "w" / "link" / ".." / "site").string();
    const fs::path real = t.path() / "elsewhere" / "site";
    fs::create_directories(real);
    std::ofstream(real / "notes.txt") << "mine";

    // A file of the user's there that the installation would replace is named, as the run would.
    std::ofstream(real / "global.asa") << "mine";
    {
        WizardDriver w(testSources(t.path() / "refused"));
        // A Yes is at hand although none should be used: if the wizard asked its usual question
        // instead of refusing, it would go on to page 4 and the checks below would fail.
        w.prompt->answer(ui::button::Yes);
        w.goTo(4, {.installDir = typed});
        EXPECT_EQ(w.form.currentPage, 3);
        ASSERT_EQ(w.prompt->shown().size(), 1u);
        EXPECT_EQ(w.prompt->shown()[0].prompt,
                  "The folder " + real.string() + " is not empty and was not made by the Vorpix Setup wizard. " + real.string() +
                      " holds files of yours that the installation would replace (global.asa): move them away, or choose "
                      "another folder.");
    }
    // With the file gone, only notes.txt makes the folder non-empty, so the next wizard asks
    // instead of refusing. It also means that a global.asa found there later was put there by the
    // run.
    fs::remove(real / "global.asa");

    WizardDriver w(testSources(t.path() / "agreed"));
    w.prompt->answer(ui::button::Yes);
    ASSERT_TRUE(w.install({.installDir = typed, .components = false})) << w.form.lblTheEnd->Caption();
    // One question in all: neither the summary nor the run asks about the folder again.
    ASSERT_EQ(w.prompt->shown().size(), 1u);
    EXPECT_EQ(w.prompt->shown()[0].prompt, "The folder " + real.string() +
                                               " is not empty and was not made by the Vorpix Setup wizard. The installation adds "
                                               "its files to it and deletes nothing. Continue ?");
    EXPECT_NE(w.form.lblSummary->Caption().find("Install directory: " + real.string() + "\r\n"), std::string::npos)
        << w.form.lblSummary->Caption();
    // The state holds the resolved folder, not the text typed, so the steps of the run work on the
    // same folder the user was asked about.
    EXPECT_EQ(w.form.state.installDir, real.string());
    EXPECT_TRUE(fs::exists(real / "global.asa"));
    EXPECT_EQ(fileText(real / "notes.txt"), "mine");
    // These two places are where a wrong reading of the path would have left files: w/site if ".."
    // were cut out as text, and elsewhere/inner if it were dropped and the link's target used.
    EXPECT_FALSE(fs::exists(t.path() / "w" / "site"));
    EXPECT_FALSE(fs::exists(t.path() / "elsewhere" / "inner" / "global.asa"));
}

TEST(Wizard, SummaryListsTheChoicesWithPasswordsMasked) {
    TempFolder t;
    // Folders of the test's own, which an ordinary user may make too.
    const std::string site = (t.path() / "srv/site").string();
    WizardDriver w(testSources(t.path()));
    // The blanks and the final slash are there on purpose. The folder is shown without its blank
    // but with its slash, and the mail folder below it must not get a second slash.
    w.goTo(5, {.installDir = site + "/ ", .adminPassword = " secret ", .demo = false, .frameless = false, .components = false,
               .postgres = true, .connection = "host=db dbname=site", .dbUser = "web", .dbPassword = "pa'ss"});
    ASSERT_EQ(w.form.currentPage, 5);
    // A mask has one star for each character left after trimming: " secret " gives six and "pa'ss"
    // gives five. The whole caption is compared, so a password shown anywhere in it would fail the
    // test.
    EXPECT_EQ(w.form.lblSummary->Caption(),
              "Install new Vorpix site, frame based\r\n\r\n"
              "Install directory: " + site + "/\r\n"
              "Notification mails: " + site + "/mail/pickup\r\n\r\n"
              "Admin username: sa\r\n"
              "Admin password: ******\r\n\r\n"
              "Install Vorpix components: no\r\n\r\n"
              "SQL database: PostgreSQL (libpq connection)\r\n"
              "Connection: host=db dbname=site\r\n"
              "DB username: web\r\n"
              "DB password: *****");
    EXPECT_FALSE(w.form.cmdNext->Enabled());
    EXPECT_EQ(focused(w.form), "cmdStart");

    // The components go beside the installation folder, which the summary names.
    WizardDriver with(testSources(t.path() / "components"));
    // The components folder is a sibling of the installation folder: srv/vorpix/site/ gives
    // srv/vorpix/bin. The slash at the end must not count as a level of its own, or the result
    // would be srv/vorpix/site/bin.
    with.goTo(5, {.installDir = (t.path() / "srv/vorpix/site/").string(), .adminPassword = "secret", .components = true});
    ASSERT_EQ(with.form.currentPage, 5);
    EXPECT_NE(with.form.lblSummary->Caption().find("Install Vorpix components: yes\r\nComponents folder: " +
                                                    (t.path() / "srv/vorpix/bin").string() + "\r\n\r\n"),
              std::string::npos)
        << with.form.lblSummary->Caption();
}

// Pages 0 to 5 are those before a run. Each gets a new wizard, so the count of messages starts at
// zero and the Yes at the end can close the form without spoiling the next round.
TEST(Wizard, ExitAsksAndNoKeepsThePage) {
    TempFolder t;
    for (int page = 0; page <= 5; ++page) {
        SCOPED_TRACE(page);
        WizardDriver w(testSources(t.path() / std::to_string(page)));
        w.goTo(page, {.installDir = (t.path() / "site").string()});
        // The button states are noted instead of written out, as they differ by page: on page 1
        // nothing is agreed to yet, so Next is off, and on page 5 it is off as well. A No that
        // simply enabled both buttons again would be caught there.
        const bool back = w.form.cmdBack->Enabled(), next = w.form.cmdNext->Enabled();
        w.prompt->answer(ui::button::No);
        w.form.cmdExit->UserClick();
        ASSERT_EQ(w.prompt->shown().size(), 1u);
        EXPECT_EQ(w.prompt->shown()[0].prompt, "Are you sure you want to exit the Vorpix Setup wizard ?");
        EXPECT_FALSE(w.form.programEnded);
        EXPECT_EQ(w.form.currentPage, page);
        EXPECT_EQ(w.form.cmdBack->Enabled(), back);
        EXPECT_EQ(w.form.cmdNext->Enabled(), next);
        w.prompt->answer(ui::button::Yes);
        w.form.cmdExit->UserClick();
        // Ending the program and unloading the form are checked separately, as one could happen
        // without the other.
        EXPECT_TRUE(w.form.programEnded);
        EXPECT_FALSE(w.form.Loaded());
    }
}

TEST(Wizard, FailedRunShowsTheNoticeAndBackStartsASecondRun) {
    TempFolder t;
    SetupSources sources = testSources(t.path());
    const fs::path data = sources.setupFolder / "vorpix_setupDBdata.sql";
    // The file is moved aside, not deleted, so that it can be put back for the second run. It goes
    // outside the setup folder, where the wizard does not find it.
    fs::rename(data, t.path() / "held.sql");
    WizardDriver w(sources);
    const fs::path dir = t.path() / "site";
    EXPECT_FALSE(w.install({.installDir = dir.string(), .components = false}));
    // install also returns false when it never reaches the summary, so the caption of the last
    // page is what shows that the run started and failed.
    EXPECT_EQ(w.form.Frame[6]->Caption(), " Failure notice ");
    EXPECT_EQ(w.form.lblTheEnd->Caption(),
              "An error occured during the Vorpix installation !  The setup procedure has been aborted.\r\n\r\n"
              "Please review the Vorpix Installation Guide.\r\n\r\n\r\n(error: could not find the database setup files)");
    EXPECT_TRUE(w.form.cmdBack->Enabled());
    EXPECT_FALSE(w.form.cmdNext->Enabled());
    EXPECT_EQ(focused(w.form), "cmdBack");

    // Exit, then No, keeps the failure page with Back and Exit.
    w.prompt->answer(ui::button::No);
    w.form.cmdExit->UserClick();
    EXPECT_FALSE(w.form.programEnded);
    EXPECT_TRUE(w.form.cmdBack->Enabled());
    EXPECT_EQ(focused(w.form), "cmdBack");

    // Back from the failure page leads to the summary, and the folder is still listed there, so
    // the user can start again without typing the entries anew.
    w.form.cmdBack->UserClick();
    EXPECT_EQ(w.form.currentPage, 5);
    EXPECT_NE(w.form.lblSummary->Caption().find("Install directory: " + dir.string()), std::string::npos);
    // The file returns while the same wizard stays open, so the second run has to look for the
    // setup files afresh and must not keep the result of the first.
    fs::rename(t.path() / "held.sql", data);
    // start is called directly, since the wizard already stands on page 5. The database file
    // checked below shows that the failed run left nothing that blocks a second one into the same
    // folder.
    EXPECT_TRUE(w.start());
    EXPECT_EQ(w.form.Frame[6]->Caption(), " Congratulations");
    EXPECT_TRUE(fs::exists(dir / "vorpix.db"));
    // After a completed run Exit ends the program without a question.
    const auto asked = w.prompt->shown().size();
    // The count is taken just before the click because the No given on the failure page has
    // already added a message. It must stay the same, not be zero.
    w.form.cmdExit->UserClick();
    EXPECT_TRUE(w.form.programEnded);
    EXPECT_EQ(w.prompt->shown().size(), asked);
}

// Every apostrophe is doubled wherever it stands, also at the end of the text: the three in the
// sample become six. No quotes are put around the result, so whoever builds the statement has to
// add them.
TEST(Wizard, SqlQuoteDoublesApostrophes) {
    EXPECT_EQ(General::sqlQuote("it's 'x'"), "it''s ''x''");
    EXPECT_EQ(General::sqlQuote(""), "");
}

}  // namespace
}  // namespace tools::setup::testing
