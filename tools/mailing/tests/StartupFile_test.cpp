// StartupFile_test.cpp - where the job finds its start-up file from the jobs folder, and what it
// takes from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/com/ComError.h"
#include "tools/mailing/StartupFile.h"

using namespace tools::mailing;
namespace fs = std::filesystem;

namespace {

// Writes start-up files into a temporary folder and checks which one is chosen for a given working
// folder and what is read from it. Each test owns a ScratchFolder, which removes its whole tree
// when the test ends, and the write helper puts files below it. startupFilePath is tested for the
// choice of place alone, readStartupFile for the values, the resolved paths and the input it
// rejects.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "heraldon-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Parent folders are made first because an ofstream does not create them. Binary mode keeps the
// line ends as given, and the temporary stream closes at the end of the statement, so the next
// read sees the full text.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

// The jobs folders in the cases are never created, so the lookup has to work from the path's text,
// in either letter case. Installation d has no file at all and still gets a path, the one in
// wwwroot.
TEST(StartupFile, FoundFromTheJobsFolder) {
    ScratchFolder t;
    const fs::path site = t.path();
    write(site / "a/wwwroot/global.asa", "x");  // the start-up file in the public web root
    write(site / "b/global.asa", "x");          // in the installation folder, as the web host keeps it
    write(site / "c/global.asa", "x");
    fs::create_directories(site / "c/wwwroot");
    write(site / "c/wwwroot/global.asa", "x");  // both: the web root's wins
    struct Case {
        fs::path folder;
        fs::path expected;
    } cases[] = {
        {site / "a/vorpix/jobs", site / "a/wwwroot/global.asa"},
        {site / "a/VORPIX/JOBS", site / "a/wwwroot/global.asa"},
        {site / "b/vorpix/jobs", site / "b/global.asa"},
        {site / "c/vorpix/jobs", site / "c/wwwroot/global.asa"},
        {site / "b", site / "b/global.asa"},                        // no jobs folder in the path
        {site / "d/vorpix/jobs", site / "d/wwwroot/global.asa"},    // nothing anywhere: the first place
    };
    for (const auto& c : cases) EXPECT_EQ(startupFilePath(c.folder), c.expected) << c.folder;
}

TEST(StartupFile, ValuesOfTheApplicationStartEvent) {
    ScratchFolder t;
    // The assignments before and after the Sub block carry different values, so a reader that
    // ignored the block's bounds would return the wrong user or password. Spaces and tabs around
    // the names and signs vary on purpose.
    write(t.path() / "global.asa",
          "<SCRIPT LANGUAGE=VBScript RUNAT=Server>\r\n"
          "Application(\"vorpix_odbc_user\") = \"before the block\"\r\n"
          "Sub Application_OnStart\r\n"
          "\tApplication(\"vorpix_odbc\") = \"sqlite:data/site.db\"\r\n"
          "  Application ( \"vorpix_odbc_user\" )  =  \"site user\"\r\n"
          "\t  Application(\"vorpix_odbc_password\") = \"pass word\"\r\n"
          "\tApplication(\"vorpix_smtp_server\") = \"mail.example.com\"\r\n"
          "\tApplication(\"vorpix_smtp_port\") = \"2525\"\r\n"
          "\tApplication(\"vorpix_smtp_security\") = \"TLS\"\r\n"
          "\tApplication(\"vorpix_smtp_timeout\") = \"7\"\r\n"
          "End Sub\r\n"
          "Application(\"vorpix_odbc_password\") = \"after the block\"\r\n"
          "</SCRIPT>\r\n");
    auto v = readStartupFile(t.path() / "vorpix/jobs");
    EXPECT_TRUE(v.found);
    // The relative data/site.db is resolved against the installation folder, not against the jobs
    // folder or the current directory.
    EXPECT_EQ(v.database.text, "sqlite:" + (t.path() / "data/site.db").string());  // inside the installation
    EXPECT_EQ(v.database.user, "site user");
    EXPECT_EQ(v.database.password, "pass word");
    EXPECT_EQ(v.mail.server, "mail.example.com");
    EXPECT_EQ(v.mail.port, 2525);
    EXPECT_EQ(v.mail.security, platform::mail::Security::Tls);
    EXPECT_EQ(v.mail.responseTimeout, std::chrono::seconds(7));
    // The file sets no pickup folder, so this is the default below the installation.
    EXPECT_EQ(v.mail.pickupFolder, t.path() / "mail/pickup");

    // A start-up file in the public web root: paths are still the installation's.
    fs::rename(t.path() / "global.asa", t.path() / "wwwroot.asa");
    fs::create_directories(t.path() / "wwwroot");
    // The file now exists only in wwwroot. Resolving against the file's own folder would give
    // wwwroot/data/site.db, which the next checks rule out.
    fs::rename(t.path() / "wwwroot.asa", t.path() / "wwwroot/global.asa");
    v = readStartupFile(t.path() / "vorpix/jobs");
    EXPECT_EQ(v.file, t.path() / "wwwroot/global.asa");
    EXPECT_EQ(v.database.text, "sqlite:" + (t.path() / "data/site.db").string());
    EXPECT_EQ(v.mail.pickupFolder, t.path() / "mail/pickup");
    // Leaves no start-up file anywhere, which the not-found checks below depend on.
    fs::remove_all(t.path() / "wwwroot");

    EXPECT_FALSE(readStartupFile(t.path() / "elsewhere").found);
    // A missing file is reported through found and empty values, not by an exception.
    EXPECT_TRUE(readStartupFile(t.path() / "elsewhere").database.text.empty());

    struct Bad {
        const char* line;
    } bad[] = {{"Application(\"vorpix_smtp_port\") = \"twenty\""}, {"Application(\"vorpix_smtp_security\") = \"maybe\""},
               {"Application(\"vorpix_smtp_timeout\") = \"0\""}};
    // A port that is no number, an unknown security word and a timeout of zero each have to throw;
    // none may fall back to a default.
    for (const auto& b : bad) {
        write(t.path() / "global.asa", std::string("Sub Application_OnStart\n") + b.line + "\nEnd Sub\n");
        EXPECT_THROW(readStartupFile(t.path()), platform::com::ComError) << b.line;
    }
    // The file has to go first, since create_directory cannot make a folder where a file of that
    // name stands.
    fs::remove(t.path() / "global.asa");
    fs::create_directory(t.path() / "global.asa");
    // Something that exists but cannot be read as a file throws, unlike a file that is absent.
    EXPECT_THROW(readStartupFile(t.path()), platform::com::ComError);
}

// The data source is taken from every line of the start event that assigns it, wherever the
// assignment stands; a doubled quote inside its value is one quote.
TEST(StartupFile, TheDataSourceWhereverALineAssignsIt) {
    ScratchFolder t;
    struct Case {
        const char* line;
        const char* source;
        const char* user;
    } cases[] = {
        {"Application(\"vorpix_odbc\") = \"a.db\"", "a.db", ""},
        {"x = 1 : Application(\"vorpix_odbc\") = \"b.db\"", "b.db", ""},
        {"Session(\"vorpix_odbc\")=\"c.db\"", "c.db", ""},
        {"Application(\"vorpix_odbc\") = \"d.db\" : Application(\"vorpix_odbc_user\") = \"u\"", "d.db", "u"},
        {"  application ( \"VORPIX_ODBC\" ) = \"e.db\"   ' a comment", "e.db", ""},
        {"Application(\"vorpix_odbc_user\") = \"say \"\"hi\"\"\"", "", "say \"hi\""},
        {"Application(\"vorpix_odbc\") = ", "", ""},                // no value: nothing taken
        {"Application(\"vorpix_odbcx\") = \"f.db\"", "", ""},       // another key
        {"y = Application(\"vorpix_odbc\")", "", ""},               // read, not assigned
    };
    for (const auto& c : cases) {
        // Each round overwrites the file, so no value from the previous case can carry over.
        write(t.path() / "global.asa", std::string("Sub Application_OnStart\n") + c.line + "\nEnd Sub\n");
        const auto v = readStartupFile(t.path());
        // Expected sources are given as bare file names: a.db must come back with the sqlite:
        // prefix and the installation's path. An empty one stays empty, so no path is made up when
        // nothing was assigned.
        const std::string source = *c.source ? "sqlite:" + (t.path() / c.source).string() : "";
        EXPECT_EQ(v.database.text, source) << c.line;
        EXPECT_EQ(v.database.user, c.user) << c.line;
    }
}

TEST(StartupFile, RemoveSpacesKeepsOtherWhiteSpace) {
    // Only the space character is dropped, inside the text as well as at its ends; the tab between
    // b and c stays.
    EXPECT_EQ(removeSpaces(" a b\tc  "), "ab\tc");
    EXPECT_EQ(removeSpaces(""), "");
}
