// NvTransfer_test.cpp - the transfer object end to end: postings to a receive page served on
// 127.0.0.1 that requires a session cookie and hands the raw body to the posting receiver, the
// events on the calling thread, reference rewriting, cancelling, probing, and the failures.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "upload/client/NvTransfer.h"
#include "upload/client/tests/FakeClock.h"
#include "upload/common/tests/TestFiles.h"
#include "upload/receiver/UploadReceiver.h"

using scrivane::upload::NvTransfer;
using scrivane::upload::receivePosting;
using scrivane::upload::ReceiveSettings;
using scrivane::upload::TransferHost;
namespace fs = std::filesystem;
using scrivane::upload::tests::FakeClock;
using scrivane::upload::tests::readFile;

namespace {

const std::string kSession = "0123456789abcdef0123456789abcdef";
const std::string kPage = "/scrivane3/upload/receive";

fs::path transferScratch(const std::string& name) { return scrivane::upload::tests::scratchFolder("upload_client", name); }

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The receive page as the web host mounts it: the raw body (httplib must not parse the
// multipart form itself), a logged-in session, then the posting receiver.
class ReceivePage {
public:
    httplib::Server http;
    int port = 0;
    fs::path uploadDir;
    std::mutex mutex;
    std::string lastBody;
    std::string lastAuthorization;
    // Requests to /slow wait here after their headers arrived, before their body is read.
    std::atomic<bool> slowHeadersSeen{false};
    std::mutex gateMutex;
    std::condition_variable gateCv;
    bool gateOpen = false;

    explicit ReceivePage(fs::path dir) : uploadDir(std::move(dir)) {
        http.set_pre_routing_handler([this](const httplib::Request& constReq, httplib::Response&) {
            auto& req = const_cast<httplib::Request&>(constReq);
            auto it = req.headers.find("Content-Type");
            if (it != req.headers.end()) {
                std::string type = it->second;
                req.headers.erase(it);
                req.headers.emplace("X-Raw-Content-Type", type);
            }
            if (req.path == "/slow") {
                slowHeadersSeen = true;
                std::unique_lock lock(gateMutex);
                gateCv.wait_for(lock, std::chrono::seconds(20), [&] { return gateOpen; });
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        auto receive = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                lastBody = req.body;
                lastAuthorization = req.get_header_value("Authorization");
            }
            if (req.get_header_value("Cookie").find("VORPIXSESSION=" + kSession) == std::string::npos) {
                res.status = 403;
                res.set_content("<html><body>Please log in.</body></html>", "text/html");
                return;
            }
            ReceiveSettings settings{uploadDir.string(), "/upload", "gif,jpg,png", "makeunique", "uploadfilephoto"};
            auto result = receivePosting(req.body, req.get_header_value("X-Raw-Content-Type"), settings);
            res.status = result.httpStatus;
            res.set_content(result.body, result.contentType.c_str());
        };
        http.Post(kPage, receive);
        http.Post("/slow", receive);
        http.Post("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Not a receiver</body></html>", "text/html");
        });
        port = http.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReceivePage() {
        openGate();
        http.stop();
        thread_.join();
    }
    void openGate() {
        std::lock_guard lock(gateMutex);
        gateOpen = true;
        gateCv.notify_all();
    }
    std::string server() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    std::thread thread_;
};

// Time that moves only when the waits sleep, so the fixed pauses cost nothing.
struct Recorder {
    std::vector<std::string> events;
    std::thread::id caller = std::this_thread::get_id();
    bool wrongThread = false;
    std::function<void(std::int32_t status)> onProcessStatus;

    void attach(NvTransfer& t) {
        auto note = [this](std::string s) {
            if (std::this_thread::get_id() != caller) wrongThread = true;
            events.push_back(std::move(s));
        };
        t.Events().ConnectionStatusChange.connect([note](std::int32_t s) { note("CSC " + std::to_string(s)); });
        t.Events().ConnectionError.connect(
            [note](std::int32_t e, const std::string& d) { note("CE " + std::to_string(e) + " " + d); });
        t.Events().FileTransferStatus.connect([note](const std::string&, std::int32_t i, std::int32_t o, std::int32_t p,
                                                     std::int32_t d) {
            note("FTS " + std::to_string(i) + " " + std::to_string(o) + " " + std::to_string(p) + " " + std::to_string(d));
        });
        t.Events().FileTransferError.connect([note](const std::string&, std::int32_t, std::int32_t, std::int32_t e,
                                                    const std::string& d) { note("FTE " + std::to_string(e) + " " + d); });
        t.Events().ProcessStatus.connect([this, note](std::int32_t a, std::int32_t s, std::int32_t, std::int32_t, std::int32_t) {
            if (s != 2) note("PS " + std::to_string(a) + " " + std::to_string(s));
            if (onProcessStatus) onProcessStatus(s);
        });
    }
    // The events without the running reports, which come as often as the wait takes.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

TransferHost scriptedHost(bool answer = true, int* asked = nullptr, std::string* question = nullptr) {
    TransferHost host;
    host.clock = std::make_shared<FakeClock>();
    host.confirmUpload = [=](const std::string& q, const std::string& title) {
        if (asked) ++*asked;
        if (question) *question = q + " / " + title;
        return answer;
    };
    return host;
}

// The start of a posting: the wait's "started" and the posting's 0 % may come in either order,
// as the worker may already have begun when the wait reports.
void expectPostingEvents(const std::vector<std::string>& got, const std::vector<std::string>& tail,
                         const std::string& first = "FTS 1 1 0 0") {
    ASSERT_GE(got.size(), 2u);
    std::vector<std::string> head(got.begin(), got.begin() + 2);
    std::vector<std::string> want{first, "PS 1 1"};
    std::sort(head.begin(), head.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(head, want);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), tail);
}

}  // namespace

TEST(NvTransfer, PostsALocalFileAndRewritesItsReference) {
    auto root = transferScratch("e2e");
    fs::create_directories(root / "server");
    fs::create_directories(root / "local");
    ReceivePage page(root / "server");
    fs::copy_file(fs::path(VORPIX_TEST_DATA) / "photo.gif", root / "local" / "photo.gif");
    std::string local = (root / "local" / "photo.gif").string();

    NvTransfer t(scriptedHost());
    Recorder r;
    r.attach(t);
    t.SessionCookie("VORPIXSESSION", kSession);
    std::string html = "<html><head></head><body><p><img src=\"file://" + local + "\" alt=\"Photo\"></p></body></html>";
    EXPECT_EQ(t.FindLocalFiles(html, "|"), local + "|Photo");
    EXPECT_EQ(r.take(), (std::vector<std::string>{"PS 3 1", "PS 3 3", "PS 3 0"}));

    t.OpenConnection(page.server(), 0, 0, "editor", "secret", kPage);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"CSC 1", "CSC 2"}));
    EXPECT_EQ(t.SendFile(local, "Caf\xc3\xa9 photo"), -1) << t.Response();
    EXPECT_FALSE(r.wrongThread);
    expectPostingEvents(r.take(), {"FTS 1 1 100 0", "PS 1 3", "PS 1 0"});

    // The bytes on the wire are exactly the posting the receiver expects.
    std::string fixture = readFile(fs::path(VORPIX_TEST_DATA) / "posting_photo.bin");
    fixture.replace(fixture.find("@PATH@"), 6, local);
    {
        std::lock_guard lock(page.mutex);
        EXPECT_EQ(page.lastBody, fixture);
        EXPECT_EQ(page.lastAuthorization, "Basic ZWRpdG9yOnNlY3JldA==");
    }
    EXPECT_EQ(t.URL(), "/upload/photo.gif");
    EXPECT_EQ(t.Description(), "Caf\xc3\xa9 photo");
    EXPECT_EQ(t.FileType(), "image/gif");
    EXPECT_EQ(t.ErrorDescription(), "");
    EXPECT_EQ(readFile(root / "server" / "photo.gif"), readFile(local));
    EXPECT_EQ(t.Response().rfind("<XML ID=NorvakFileIO>", 0), 0u);

    std::string rewritten = t.ModifyFileEntries(html, local, t.URL());
    EXPECT_EQ(rewritten, "<html><head></head><body><p><img src=\"/upload/photo.gif\" alt=\"Photo\"></p></body></html>");
    EXPECT_EQ(r.take(), (std::vector<std::string>{"PS 4 1", "PS 4 3", "PS 4 0"}));

    // The same name again: the receiver makes it unique.
    EXPECT_EQ(t.SendFile(local, ""), -1);
    EXPECT_EQ(t.URL(), "/upload/photo(1).gif");
    EXPECT_EQ(t.Description(), "photo.gif");  // the file's own name when no description is given
    t.CloseConnection();
    r.take();
    EXPECT_EQ(filesIn(root / "server"), (std::vector<std::string>{"photo(1).gif", "photo.gif"}));
}

TEST(NvTransfer, ReportsWhatTheServerRefusedAndStoresNothing) {
    auto root = transferScratch("refused");
    fs::create_directories(root / "server");
    ReceivePage page(root / "server");
    std::string text = (root / "notes.txt").string();
    std::string gif = (root / "a.gif").string();
    std::ofstream(text) << "text";
    std::ofstream(gif) << "GIF";

    NvTransfer t(scriptedHost());
    Recorder r;
    r.attach(t);
    // The address may also be written without a scheme; its port is kept.
    t.OpenConnection("127.0.0.1:" + std::to_string(page.port), 0, 0, "", "", kPage);
    r.take();

    // Not logged in: the page answers 403 and nothing is stored.
    EXPECT_EQ(t.SendFile(gif, "x"), 0);
    expectPostingEvents(r.take(), {"FTE 403 The server refused the upload: HTTP 403 Forbidden.", "PS 1 3", "PS 1 0"});

    t.SessionCookie("VORPIXSESSION", kSession);
    EXPECT_EQ(t.SendFile(text, "x"), 0);
    std::string refusal = "Error: Invalid extension for '" + text + "'";
    expectPostingEvents(r.take(), {"FTE 105 " + refusal, "PS 1 3", "PS 1 0"});
    EXPECT_EQ(t.ErrorDescription(), refusal);
    EXPECT_EQ(t.URL(), "");
    EXPECT_TRUE(fs::is_empty(root / "server"));

    // A page that is no receiver: an answer came, but no upload reply.
    t.CloseConnection();
    t.OpenConnection(page.server(), 0, 0, "", "", "/plain");
    r.take();
    EXPECT_EQ(t.SendFile(gif, "x"), 0);
    expectPostingEvents(r.take(), {"FTE 200 The server's reply is not an upload reply.", "PS 1 3", "PS 1 0"});

    // Nobody listening at all.
    t.CloseConnection();
    t.OpenConnection("http://127.0.0.1:1", 0, 0, "", "", kPage);
    r.take();
    EXPECT_EQ(t.SendFile(gif, "x"), 0);
    auto events = r.take();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2].rfind("FTE 12029 Could not connect to 127.0.0.1:1", 0), 0u) << events[2];
}

TEST(NvTransfer, ACancelledTransferLeavesNoFileAndTheServerGoesOn) {
    auto root = transferScratch("cancel");
    fs::create_directories(root / "server");
    ReceivePage page(root / "server");
    std::string big = (root / "big.gif").string();
    {
        std::ofstream out(big, std::ios::binary);
        std::string chunk(1 << 20, 'g');
        for (int i = 0; i < 24; ++i) out << chunk;
    }
    std::string small = (root / "small.gif").string();
    std::ofstream(small) << "GIF89a";

    NvTransfer t(scriptedHost());
    Recorder r;
    r.attach(t);
    // Once the page holds the request mid-way (its body still coming), the user cancels.
    r.onProcessStatus = [&](std::int32_t status) {
        if (status == 2 && page.slowHeadersSeen) t.Cancel();
    };
    t.SessionCookie("VORPIXSESSION", kSession);
    t.OpenConnection(page.server(), 0, 0, "", "", "/slow");
    r.take();
    EXPECT_EQ(t.SendFile(big, "big"), 0);
    EXPECT_TRUE(page.slowHeadersSeen);
    // A cancelled posting ends without an error event.
    expectPostingEvents(r.take(), {"PS 1 3", "PS 1 0"});
    page.openGate();
    r.onProcessStatus = nullptr;

    t.CloseConnection();
    t.OpenConnection(page.server(), 0, 0, "", "", kPage);
    EXPECT_EQ(t.SendFile(small, ""), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(filesIn(root / "server"), (std::vector<std::string>{"small.gif"}));
}

TEST(NvTransfer, ProbesTheReceivePageOnce) {
    auto root = transferScratch("probe");
    ReceivePage page(root);
    {
        NvTransfer t(scriptedHost());
        t.SessionCookie("VORPIXSESSION", kSession);
        EXPECT_EQ(t.BestConnection(), "");
        t.SearchForBestConnection(page.server(), 0, "", "", kPage, 1);
        EXPECT_EQ(t.BestConnection(), "POST");
        EXPECT_EQ(t.ReadDataItem("actiontyp"), "available");
        t.SearchForBestConnection(page.server(), 0, "", "", "/plain", 1);  // never searched twice
        EXPECT_EQ(t.BestConnection(), "POST");
    }
    NvTransfer other(scriptedHost());
    other.SearchForBestConnection(page.server(), 0, "", "", "/plain", 1);
    EXPECT_EQ(other.BestConnection(), "FTP");
    NvTransfer noWait(scriptedHost());
    noWait.SearchForBestConnection(page.server(), 0, "", "", "/plain", 0);
    EXPECT_EQ(noWait.BestConnection().empty(), false);
}

TEST(NvTransfer, LocalFailuresConfirmationAndConnectionState) {
    auto root = transferScratch("local");
    std::string gif = (root / "a.gif").string();
    std::ofstream(gif) << "GIF";
    int asked = 0;
    std::string question;
    {
        NvTransfer refusing(scriptedHost(false, &asked, &question));
        Recorder r;
        r.attach(refusing);
        EXPECT_EQ(refusing.SendFile(gif, ""), 0);
        EXPECT_EQ(refusing.SendFile(gif, ""), 0);
        EXPECT_EQ(asked, 2);  // asked again each time
        EXPECT_EQ(question, "About to upload files to the server.  Do you want to upload your files now? / Files Waiting for Upload");
        refusing.UploadConfirmationMsg("Upload now?", "Uploads");
        refusing.SendFile(gif, "");
        EXPECT_EQ(question, "Upload now? / Uploads");
        EXPECT_TRUE(r.take().empty());
    }
    {
        TransferHost nobody;
        nobody.clock = std::make_shared<FakeClock>();
        NvTransfer t(nobody);
        EXPECT_EQ(t.SendFile(gif, ""), 0);  // no one can confirm: nothing is sent
    }
    asked = 0;
    NvTransfer t(scriptedHost(true, &asked));
    Recorder r;
    r.attach(t);
    EXPECT_EQ(t.SendFile((root / "missing.gif").string(), ""), 0);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"FTE 1 The upload file does not exist on the local system."}));
    EXPECT_EQ(t.SendFile(gif, ""), 0);
    expectPostingEvents(r.take(), {"PS 1 3", "PS 1 0"}, "FTE 1 Connection not active.");
    EXPECT_EQ(t.Response(), "<html><body><H1>Connection not Active</H1><body></html>");
    EXPECT_EQ(asked, 1);  // confirmed once for the object

    t.OpenConnection("not a host name", 0, 0, "", "", "/x");
    EXPECT_EQ(r.take(), (std::vector<std::string>{"CSC 1", "CE 1 Could not connect to the server.", "CSC 0"}));
    t.OpenConnection("http://127.0.0.1:9", 0, 0, "", "", "/x");
    t.OpenConnection("http://127.0.0.1:9", 0, 0, "", "", "/y");
    EXPECT_EQ(r.take(), (std::vector<std::string>{"CSC 1", "CSC 2", "CSC 1", "CE 1 Could not connect to the server.", "CSC 0"}));
    t.CloseConnection();
    t.CloseConnection();
    EXPECT_EQ(r.take(), (std::vector<std::string>{"CSC 3", "CSC 0", "CSC 3", "CSC 0"}));
    EXPECT_EQ(t.IsFileSame(gif, gif), -1);
}

TEST(NvTransfer, EventsOfEveryObjectReachTheNewestOne) {
    auto first = std::make_unique<NvTransfer>(scriptedHost());
    Recorder r1;
    r1.attach(*first);
    NvTransfer second(scriptedHost());
    Recorder r2;
    r2.attach(second);
    first->CloseConnection();
    EXPECT_TRUE(r1.take().empty());
    EXPECT_EQ(r2.take(), (std::vector<std::string>{"CSC 3", "CSC 0"}));
    // Ending an older object does not silence the newest one.
    first.reset();
    second.CloseConnection();
    EXPECT_EQ(r2.take(), (std::vector<std::string>{"CSC 3", "CSC 0"}));
}
