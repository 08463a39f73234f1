// InterruptedStores_test.cpp - uploads on two load-balanced hosts when the uploading host is killed
// (SIGKILL) at many points of its work: while it writes the file, while it copies it to the other
// server, and after. Every time, each server holds the file whole or not at all, under its own
// name only; once the killed host is up again both servers hold the same file, and the next upload
// of that name is named as if the killed one had been stored or had never come.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "ServerProcess.h"
#include "Visitor.h"
#include "platform/ado/Connection.h"
#include "platform/win32/WorkFile.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

std::optional<std::string> contentOf(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The names in a folder that are neither work files nor the demo's own.
std::vector<std::string> namesIn(const fs::path& dir, const std::string& stem) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(stem, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The size of the largest work file of `name` in the folder; -1 when there is none.
std::int64_t workFileSize(const fs::path& dir, const std::string& name) {
    std::int64_t largest = -1;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string file = e.path().filename().string();
        if (!platform::win32::isWorkFileName(file) || file.rfind("." + name + ".part-", 0) != 0) continue;
        std::error_code s;
        largest = std::max<std::int64_t>(largest, static_cast<std::int64_t>(e.file_size(s)));
    }
    return largest;
}

std::size_t workFilesBelow(const fs::path& dir) {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (platform::win32::isWorkFileName(it->path().filename().string())) ++n;
    return n;
}

// Where the host is when it is killed: while writing the file here (after `fraction` of it),
// while writing its copy on the other server, or once the upload was answered.
enum class Stage { Writing, Copying, Answered };

struct Route {
    const char* what;
    bool raw;  // the raw media posting (replaces), else the receive page's form (new names)
};

class InterruptedStores : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vorpix-interrupted-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        webhost::demo::prepareDemoInstallation(root_ / "web1");
        fs::copy(root_ / "web1", root_ / "web2", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        // Both hosts over one database, which lies in neither folder (a host refuses a database
        // inside another installation); each reaches the other's folder as its server's share.
        fs::create_directories(root_ / "shared");
        for (const char* file : {"vorpix.db", "vorpix-audit.db"}) {
            auto copy = std::make_shared<platform::ado::Connection>();
            copy->Open("sqlite:" + (root_ / "web1" / file).string());
            copy->Execute("vacuum into '" + (root_ / "shared" / file).string() + "'");
            copy->Close();
        }
        const std::string database = "sqlite:" + (root_ / "shared/vorpix.db").string();
        setStartupValues(root_ / "web2", {{"vorpix_install_path", (root_ / "web2").string() + "/"}});
        for (const char* server : {"web1", "web2"})
            setStartupValues(root_ / server, {{"vorpix_odbc", database}, {"vorpix_loadBalancing_shareRoot", "../{server}/"}});
        auto connection = std::make_shared<platform::ado::Connection>();
        connection->Open(database);
        connection->Execute("insert into VORPIX_SERVERS (serverName, serverDescription, serverIP, lock) values "
                            "('web1', '', '127.0.0.1', ''), ('web2', '', '127.0.0.1', '')");
        connection->Execute("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
                            "('vorpix_loadBalancing_shareName', 'site', 'C', 0)");
        connection->Close();
        // As large as the host takes (8 MB a request), so that each step of the store takes a while.
        big_.resize(7800000);
        for (std::size_t i = 0; i < big_.size(); ++i) big_[i] = static_cast<char>((i * 131) >> 7);
        other_ = big_.substr(0, big_.size() / 3);
        for (std::size_t i = 0; i < other_.size(); i += 4096) other_[i] = 'x';
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path folder(const char* server, const Route& route) const {
        return root_ / server / (route.raw ? "wwwroot/images/01/coast" : "wwwroot/images/01");
    }

    // Logs "sa" in on the host; answers the session cookie.
    std::string login(int port) {
        Visitor sa(port);
        auto answer = sa.post("/vorpix/login.asp", {{"username", "sa"}, {"password", "demo"}});
        EXPECT_EQ(answer.status, 200) << answer.body;
        return sa.cookie();
    }

    httplib::Result upload(int port, const std::string& cookie, const Route& route, const std::string& bytes) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60);
        client.set_write_timeout(60);
        const httplib::Headers headers = {{"Cookie", "vorpix_session=" + cookie}};
        if (route.raw) return client.Post("/scrivane3/upload/01/coast/big.png", headers, bytes, "application/octet-stream");
        const httplib::MultipartFormDataItems form = {{"actiontyp", "uploadfile", "", ""},
                                                      {"uploadfilephoto", bytes, "big.png", "image/png"}};
        return client.Post("/scrivane3/scrvreceive.asp?site=01", headers, form);
    }

    fs::path root_;
    std::string big_, other_;
};

}  // namespace

TEST_F(InterruptedStores, AnUploadKilledAnywhereIsWholeOrAbsentOnBothServersAndTheRestartMakesThemAgree) {
    const Route routes[] = {{"the receive page's form", false}, {"the raw media posting", true}};
    struct Point {
        Stage stage;
        double fraction;  // of the file written where the host is killed
    };
    const Point points[] = {{Stage::Writing, 0.0},  {Stage::Writing, 0.3},  {Stage::Writing, 0.7},
                            {Stage::Writing, 0.95}, {Stage::Copying, 0.0},  {Stage::Copying, 0.5},
                            {Stage::Copying, 0.9},  {Stage::Answered, 1.0}};
    int reached = 0;  // kills that came while a file was being written, here or on the other server
    for (const auto& route : routes) {
        // The raw posting replaces a file: the old one is there first, on both servers.
        for (const auto& point : points) {
            SCOPED_TRACE(std::string(route.what) + ", stage " + std::to_string(static_cast<int>(point.stage)) +
                         " at " + std::to_string(point.fraction));
            for (const char* server : {"web1", "web2"}) {
                // The site's own picture folder stays; what the last point stored goes.
                for (const auto& name : namesIn(folder(server, route), "big")) fs::remove(folder(server, route) / name);
                if (route.raw) {
                    fs::create_directories(folder(server, route));
                    std::ofstream(folder(server, route) / "big.png", std::ios::binary) << other_;
                }
            }
            const std::string& sent = big_;
            {
                ServerProcess web1(root_ / "web1");
                ASSERT_TRUE(web1.started()) << web1.log();
                const std::string cookie = login(web1.port());
                std::atomic<bool> answered{false};
                std::atomic<int> status{0};
                std::thread poster([&] {
                    auto result = upload(web1.port(), cookie, route, sent);
                    status = result ? result->status : -1;
                    answered = true;
                });
                // The state the host is killed in, waited for by looking at the folders.
                const auto threshold = static_cast<std::int64_t>(point.fraction * static_cast<double>(sent.size()));
                for (;;) {
                    if (answered) break;
                    if (point.stage == Stage::Writing && workFileSize(folder("web1", route), "big.png") >= threshold) {
                        ++reached;
                        break;
                    }
                    if (point.stage == Stage::Copying && workFileSize(folder("web2", route), "big.png") >= threshold) {
                        ++reached;
                        break;
                    }
                    std::error_code ec;  // past every point
                    if (fs::file_size(folder("web2", route) / "big.png", ec) == sent.size()) break;
                    std::this_thread::yield();
                }
                if (point.stage == Stage::Answered) {
                    poster.join();
                    EXPECT_EQ(status, 200) << web1.log();
                }
                web1.stop(SIGKILL);
                if (poster.joinable()) poster.join();
            }
            // Whole or absent, under its own name only, on each server.
            for (const char* server : {"web1", "web2"}) {
                const auto names = namesIn(folder(server, route), "big");
                EXPECT_LE(names.size(), 1u) << server;
                if (!names.empty()) {
                    EXPECT_EQ(names.front(), "big.png") << server;
                    const auto content = contentOf(folder(server, route) / "big.png");
                    EXPECT_TRUE(content == sent || (route.raw && content == other_)) << server << ": " << content->size();
                }
            }
            // Up again, the host finishes what it left: both servers hold what it holds, and no
            // work file stays behind on either once each has started.
            {
                ServerProcess web1(root_ / "web1");
                ASSERT_TRUE(web1.started()) << web1.log();
                ServerProcess web2(root_ / "web2");
                ASSERT_TRUE(web2.started()) << web2.log();
                const auto here = contentOf(folder("web1", route) / "big.png");
                EXPECT_EQ(contentOf(folder("web2", route) / "big.png"), here) << web1.log();
                for (const char* server : {"web1", "web2"}) EXPECT_EQ(workFilesBelow(root_ / server / "wwwroot"), 0u) << server;
                // The picture is served whole, or not at all, and the next upload of its name is
                // named as the first one's fate says.
                auto served = Visitor(web2.port()).get(route.raw ? "/images/01/coast/big.png" : "/images/01/big.png");
                if (here && *here == sent) {
                    EXPECT_EQ(served.status, 200);
                    EXPECT_EQ(served.body.size(), sent.size());
                } else if (!route.raw) {
                    EXPECT_EQ(served.status, 404);
                }
                if (!route.raw) {
                    auto again = upload(web1.port(), login(web1.port()), route, "small");
                    ASSERT_TRUE(again);
                    EXPECT_EQ(again->status, 200) << again->body;
                    EXPECT_NE(again->body.find(here ? "big(1).png" : "big.png"), std::string::npos) << again->body;
                }
            }
        }
    }
    // How many kills came in the middle of a write depends on the machine's pace; shown, not required.
    std::printf("killed in the middle of a write: %d of %zu points\n", reached, std::size(routes) * std::size(points));
}

// A server whose share cannot be reached while a file is stored gets its copy at the uploading
// host's next start, once the share is back.
TEST_F(InterruptedStores, AFileTheOtherServerMissedReachesItAtTheNextStart) {
    const Route route{"the receive page's form", false};
    const fs::path away = root_ / "web2.away";
    fs::rename(root_ / "web2", away);
    {
        ServerProcess web1(root_ / "web1");
        ASSERT_TRUE(web1.started()) << web1.log();
        auto answer = upload(web1.port(), login(web1.port()), route, other_);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << answer->body;
        EXPECT_EQ(web1.stop(SIGTERM), 0) << web1.log();
    }
    EXPECT_EQ(contentOf(folder("web1", route) / "big.png"), other_);
    EXPECT_FALSE(fs::exists(away / "wwwroot/images/01/big.png"));
    fs::rename(away, root_ / "web2");
    {
        ServerProcess web1(root_ / "web1");
        ASSERT_TRUE(web1.started()) << web1.log();
        EXPECT_EQ(contentOf(folder("web2", route) / "big.png"), other_) << web1.log();
    }
    // Taken up once: a later start finds no mark left.
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(root_ / "web1/pending-copies", ec) || ec) << ec.message();
}
