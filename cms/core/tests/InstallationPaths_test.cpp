// InstallationPaths_test.cpp - which start-up paths lead into another installation: a table of
// folders side by side (the original, a copy of it, a folder of no installation, an installation
// inside the copy) and the paths a copy's start-up file may name.
#include "cms/core/InstallationPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Checks which install paths and data sources a copied installation may name, against a small tree
// of folders built on disk for each test. SetUp makes the tree, the table passes its paths to
// pathsInAnotherInstallation with the copy as the installation's own folder, and TearDown deletes
// the tree. An empty answer accepts the paths; any other answer is a message that names the other
// installation.
class InstallationPaths : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vorpix-installation-paths-" + std::to_string(::getpid()));
        // Clears what an earlier run under the same process id may have left, since a stray
        // start-up file would turn a plain folder into an installation.
        fs::remove_all(root_);
        for (const char* folder : {"original/wwwroot", "copy/wwwroot", "copy/data", "copy/inner", "old/wwwroot", "lib",
                                   "marked"})
            fs::create_directories(root_ / folder);
        // The files are empty because their presence is what marks an installation: global.asa in
        // the folder itself or in its wwwroot, or the wizard's .vorpix-install. The folder lib
        // gets none, so a database there belongs to nobody and is accepted.
        for (const char* file : {"original/global.asa", "copy/global.asa", "copy/inner/global.asa", "old/wwwroot/global.asa",
                                 "marked/.vorpix-install"})
            std::ofstream(root_ / file) << "";
        fs::create_directory_symlink(root_ / "copy", root_ / "link-to-copy");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

}  // namespace

TEST_F(InstallationPaths, APathIsRefusedWhereItLiesInAnotherInstallationAlone) {
    const std::string r = root_.string();
    // Several expected parts end in a blank after the folder. That pins where the name stops: for
    // original/wwwroot/vorpix.db the installation is original, not its wwwroot.
    struct Case {
        const char* what;
        std::string installPath, dataSource;
        std::string refused;  // the part of the answer that must be there; empty: accepted
    } cases[] = {
        {"its own folder and file, absolute", r + "/copy/", "sqlite:" + r + "/copy/vorpix.db", ""},
        {"its own, relative", ".", "sqlite:vorpix.db", ""},
        {"its own, a bare file name", "./", "vorpix.db", ""},
        {"its own, through a link", r + "/link-to-copy/", "sqlite:" + r + "/link-to-copy/vorpix.db", ""},
        {"a file in a folder of its own", ".", "sqlite:data/vorpix.db", ""},
        {"a file below no installation", ".", "sqlite:" + r + "/lib/site.db", ""},
        {"a server's database", r + "/copy", "postgresql://vorpix@127.0.0.1/vorpix", ""},
        {"no install path, a text no engine takes", "", "odbc:whatever", ""},
        {"the original's folder", r + "/original/", "sqlite:vorpix.db",
         "vorpix_install_path names lies in another installation"},
        {"the original's database", ".", "sqlite:" + r + "/original/vorpix.db",
         "vorpix_odbc names lies in another installation"},
        {"the original's database, by a relative path", ".", "sqlite:../original/vorpix.db",
         "vorpix_odbc names lies in another installation"},
        {"the original's database in its wwwroot", ".", "sqlite:" + r + "/original/wwwroot/vorpix.db",
         "another installation, " + r + "/original "},
        {"an installation whose start-up file is in its wwwroot", r + "/old", "sqlite:vorpix.db",
         "another installation, " + r + "/old "},
        {"a folder the wizard marked", r + "/marked/", "sqlite:vorpix.db", "another installation, " + r + "/marked "},
        {"an installation inside this one", "inner", "sqlite:vorpix.db", "another installation, " + r + "/copy/inner "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Relative paths count from the copy's folder, so "../original/vorpix.db" leads into the
        // original, while "inner" is refused although it lies inside the copy, because it has a
        // start-up file of its own.
        const std::string why = vorpix::pathsInAnotherInstallation(root_ / "copy", c.installPath, c.dataSource);
        if (c.refused.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.refused), std::string::npos) << why;
            // Beyond naming the fault, a refusal has to tell the administrator what to put there
            // instead.
            EXPECT_NE(why.find("name this installation's own"), std::string::npos) << why;
        }
    }
}
