// Replication_test.cpp - file and folder changes made here and repeated on the shares of the other
// servers, and the refusals that keep every path inside the installation folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "FilesFixture.h"
#include "cms/core/cManager.h"
#include "platform/vb/Strings.h"

using namespace vorpix;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// Changes files and folders below the installation folder through the manager and checks that the
// same change reaches the shares of the other servers. An operation works here first; if that step
// fails, nothing is sent on, and if it succeeds its answer is true whether or not a share could be
// reached. The server list mixes two working shares with an unreachable one and a row for this
// computer itself. Further tests alter the application settings, which must be done before the
// manager is made, or offer paths that lead outside and check that nothing moved.
class Replication : public testsupport::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        if (IsSkipped()) return;
        // The buffer is zeroed and its last byte is never offered to gethostname, so the name ends
        // in a null even if it had to be cut.
        char host[64] = {};
        ::gethostname(host, sizeof host - 1);
        self_ = host;
        // web1 has no share (unreachable); this computer's row in other letter case with blanks.
        addServers({"web1", "web3", "web2", ("  " + platform::vb::UCase(self_) + " ").c_str()});
        // This computer's own share exists and is empty. If its row were not recognised, the
        // replicated folders would turn up here, where the first test looks for them.
        fs::create_directories(share(platform::vb::UCase(self_)));
        logIn(2);
    }
    std::string self_;
};

TEST_P(Replication, ANestedFolderIsMadeHereAndOnEveryOtherServer) {
    cManager m(context());
    // A path as it may be typed: backslashes throughout, a final separator and a blank after it.
    // createDirectory takes the string by reference and writes the normalised path back, which is
    // compared below.
    std::string dir = install() + "wwwroot\\images\\01\\ ";
    for (auto& c : dir)
        if (c == '/') c = '\\';
    EXPECT_TRUE(m.createDirectory(dir));
    EXPECT_EQ(dir, install() + "wwwroot/images/01");  // normalised, without its final "/"
    EXPECT_TRUE(fs::is_directory(local("wwwroot/images/01")));
    for (const char* server : {"web2", "web3"})
        EXPECT_TRUE(fs::is_directory(share(server, "wwwroot/images/01"))) << server;
    EXPECT_TRUE(fs::is_empty(share(platform::vb::UCase(self_))));  // this computer's row is skipped
    EXPECT_FALSE(fs::exists(share("web1")));                       // an unreachable share is passed over

    // An existing folder is still repeated; deleting a missing one here still deletes it there.
    fs::remove_all(share("web3", "wwwroot"));
    // The folder is already here, so the local step has nothing to do. On web3 the whole of
    // wwwroot is gone, and the levels above 01 have to be made again along with it.
    EXPECT_TRUE(m.createDirectory(install() + "wwwroot/images/01"));
    EXPECT_TRUE(fs::is_directory(share("web3", "wwwroot/images/01")));
    fs::remove_all(local("wwwroot/images/01"));
    // Deletion aims at a state, not an action: the folder being absent here already counts as
    // success, and the shares are brought to the same state. Just the last level goes; its parent
    // stays.
    EXPECT_TRUE(m.deleteDirectory(install() + "wwwroot/images/01/"));
    EXPECT_FALSE(fs::exists(share("web2", "wwwroot/images/01")));
    EXPECT_TRUE(fs::exists(share("web2", "wwwroot/images")));

    // A folder whose parent is missing here fails and replicates nothing.
    EXPECT_FALSE(m.createDirectory(install() + "nowhere/deeper"));
    // On a share missing levels are made, here they are not. The failure here must therefore stop
    // the call, or web2 would get a folder this server lacks.
    EXPECT_FALSE(fs::exists(share("web2", "nowhere")));
}

TEST_P(Replication, APatternDeletesOnlyWhatMatchesAndNothingWhenNothingMatchesHere) {
    cManager m(context());
    write(local("search/keep.txt"));
    for (const char* server : {"web2", "web3"}) write(share(server, "search/a.html"));
    // The folder here holds keep.txt alone. A pattern without a match here answers false, unlike a
    // single missing file, and leaves matching files on the shares untouched.
    EXPECT_FALSE(m.deleteFile(install() + "search/*.html"));  // no match here: false, nothing replicated
    EXPECT_TRUE(fs::exists(share("web2", "search/a.html")));

    write(local("search/b.html"));
    write(share("web3", "search/keep.txt"));
    // b.html is the match that lets the call go on. The shares receive the pattern and not the
    // list of names found here, so a.html goes from web2 and web3 although it never existed on
    // this server.
    EXPECT_TRUE(m.deleteFile(install() + "search/*.html"));
    EXPECT_FALSE(fs::exists(local("search/b.html")));
    for (const char* server : {"web2", "web3"}) EXPECT_FALSE(fs::exists(share(server, "search/a.html"))) << server;
    EXPECT_TRUE(fs::exists(share("web3", "search/keep.txt")));
    EXPECT_TRUE(fs::exists(local("search/keep.txt")));

    // A missing single file is no failure; it is deleted on the other servers all the same.
    write(share("web2", "search/gone.txt"));
    EXPECT_TRUE(m.deleteFile(install() + "search/gone.txt"));
    EXPECT_FALSE(fs::exists(share("web2", "search/gone.txt")));
}

TEST_P(Replication, ReplicatingAFileMakesItsLevelsAndKeepsWhatIsThereWithoutOverwrite) {
    cManager m(context());
    write(local("wwwroot/images/01/a.gif"), "new");
    write(local("top.txt"), "top");
    write(share("web3", "wwwroot/images/01/a.gif"), "old");
    // The answer is true although web3 keeps its old copy: without the second argument an existing
    // file is left as it is and that is no failure. On web2 the folders above the file are made
    // first.
    EXPECT_TRUE(m.replicateFile(install() + "wwwroot/images/01/a.gif"));
    EXPECT_EQ(read(share("web2", "wwwroot/images/01/a.gif")), "new");
    EXPECT_EQ(read(share("web3", "wwwroot/images/01/a.gif")), "old");
    EXPECT_TRUE(m.replicateFile(install() + "wwwroot/images/01/a.gif", true));
    EXPECT_EQ(read(share("web3", "wwwroot/images/01/a.gif")), "new");
    // A file directly in the installation folder has no levels to make, which is the edge case of
    // the path walk.
    EXPECT_TRUE(m.replicateFile(install() + "top.txt"));
    EXPECT_EQ(read(share("web2", "top.txt")), "top");
    EXPECT_TRUE(m.replicateFolder(install() + "wwwroot/docs/01"));
    EXPECT_TRUE(fs::is_directory(share("web3", "wwwroot/docs/01")));
}

// A share pattern that is no absolute path is read from the installation folder.
TEST_P(Replication, ARelativeSharePatternIsReadFromTheInstallationFolder) {
    // "{server}" is replaced by the server's name, so web2 is looked for at ../shares/web2/, seen
    // from the installation folder and not from the directory the process runs in.
    application().SetValue("vorpix_loadBalancing_shareRoot", Variant("../shares/{server}/"));
    cManager m(context());
    write(local("wwwroot/images/01/b.gif"), "beside");
    EXPECT_TRUE(m.replicateFile(install() + "wwwroot/images/01/b.gif"));
    EXPECT_EQ(read(share("web2", "wwwroot/images/01/b.gif")), "beside");
    EXPECT_EQ(read(share("web3", "wwwroot/images/01/b.gif")), "beside");
}

TEST_P(Replication, RefusedPathsAndCallersChangeNothingAnywhere) {
    write(root_ / "outside/victim.txt");
    write(local("wwwroot/keep.txt"));
    for (const char* server : {"web2", "web3"}) write(share(server, "wwwroot/keep.txt"));
    // The link lies inside wwwroot and points outside. A check that compared the text of the path
    // alone would accept wwwroot/link/victim.txt, so links must be resolved before the path is
    // judged.
    fs::create_symlink(root_ / "outside", local("wwwroot/link"));
    const std::string outside = (root_ / "outside").string();
    // Each call returns the manager's answer, which must be false. The cases differ in how they
    // leave the folder: by an absolute path, by dot-dot, through a link, or by naming the
    // installation folder itself, which may not be deleted either.
    struct Case {
        const char* what;
        std::function<bool(cManager&)> call;
    } cases[] = {
        {"a file outside", [&](cManager& m) { return m.deleteFile(outside + "/victim.txt"); }},
        {"a pattern outside", [&](cManager& m) { return m.deleteFile(outside + "/*.txt"); }},
        {"dot-dot out", [&](cManager& m) { return m.deleteFile(install() + "wwwroot/../../outside/victim.txt"); }},
        {"through a link", [&](cManager& m) { return m.deleteFile(install() + "wwwroot/link/victim.txt"); }},
        {"a folder through a link", [&](cManager& m) { return m.deleteDirectory(install() + "wwwroot/link/"); }},
        {"a folder outside", [&](cManager& m) { return m.deleteDirectory(outside); }},
        {"the installation folder", [&](cManager& m) { return m.deleteDirectory(install()); }},
        {"the installation folder by dot-dot", [&](cManager& m) { return m.deleteDirectory(install() + "wwwroot/.."); }},
        {"a folder pattern", [&](cManager& m) { return m.deleteDirectory(install() + "www*"); }},
        {"a bare name", [&](cManager& m) { return m.deleteFile("keep.txt"); }},
        {"no name", [&](cManager& m) { return m.deleteFile(install() + "wwwroot/"); }},
        {"an empty folder", [&](cManager& m) { return m.createDirectory(std::string("  ")); }},
        {"a new folder outside", [&](cManager& m) { return m.createDirectory(outside + "/new"); }},
        {"replicating outside", [&](cManager& m) { return m.replicateFile(outside + "/victim.txt"); }},
    };
    for (bool loggedIn : {false, true}) {
        if (loggedIn) logIn(2);
        for (const auto& c : cases) {
            // A new manager for every case, so that no refusal can rest on something left over
            // from the one before.
            cManager m(context());
            EXPECT_FALSE(c.call(m)) << c.what << (loggedIn ? " (logged in)" : "");
            // Looked at after each case and not once at the end, so a failure names the call that
            // did the damage.
            EXPECT_TRUE(fs::exists(root_ / "outside/victim.txt")) << c.what;
            EXPECT_TRUE(fs::exists(local("wwwroot/keep.txt"))) << c.what;
            for (const char* server : {"web2", "web3"}) EXPECT_TRUE(fs::exists(share(server, "wwwroot/keep.txt"))) << c.what;
        }
    }
    // The other servers' installation folders are never deleted as a whole either.
    cManager m(context());
    // The second argument asks for deletion, and "wwwroot/.." comes down to the installation
    // folder. The answer is not checked; what counts is that the files on the share are still
    // there.
    m.replicateFolder(install() + "wwwroot/..", true);
    EXPECT_TRUE(fs::exists(share("web2", "wwwroot/keep.txt")));
    // Nobody logged in: even a sound path is refused.
    cManager nobody(otherVisitor("NOBODY"));
    EXPECT_FALSE(nobody.deleteFile(install() + "wwwroot/keep.txt"));
    EXPECT_TRUE(fs::exists(local("wwwroot/keep.txt")));
}

TEST_P(Replication, WithoutAShareNameOnlyThisServerChanges) {
    // An empty share name turns replication off. createDirectory still answers true because its
    // work here is done, whereas replicateFile and replicateFolder have no work here and answer
    // false.
    application().SetValue("vorpix_loadBalancing_shareName", Variant(""));
    cManager m(context());
    EXPECT_TRUE(m.createDirectory(install() + "wwwroot/docs/02"));
    EXPECT_TRUE(fs::is_directory(local("wwwroot/docs/02")));
    EXPECT_FALSE(fs::exists(share("web2", "wwwroot")));
    write(local("wwwroot/docs/02/a.pdf"));
    EXPECT_FALSE(m.replicateFile(install() + "wwwroot/docs/02/a.pdf"));
    EXPECT_FALSE(m.replicateFolder(install() + "wwwroot/docs/02"));
}

TEST_P(Replication, AServerListThatCannotBeReadReplicatesNothing) {
    // SQLite does not make missing folders, so a database below "missing" cannot be opened. The
    // manager is not given the fixture's connection and has to read the server list through this
    // setting.
    application().SetValue("vorpix_odbc", Variant("sqlite:" + (root_ / "missing/none.db").string()));
    cManager m(context());
    write(local("a.txt"));
    // Replicating has no local step that could succeed, so an unreadable server list makes the
    // answer false.
    EXPECT_FALSE(m.replicateFile(install() + "a.txt"));
    EXPECT_TRUE(m.createDirectory(install() + "made"));  // the step here still counts
    EXPECT_FALSE(fs::exists(share("web2", "made")));
}

VORPIX_DATABASE_TEST_SUITE(Replication);

}  // namespace
