// UploadConnection.cpp - postings and probes over platform/net.
#include "upload/client/UploadConnection.h"

#include <stdexcept>

#include "platform/net/HttpClient.h"
#include "upload/client/CallerWait.h"
#include "upload/client/LocalPaths.h"
#include "upload/client/TransferEvents.h"
#include "upload/client/UploadPosting.h"

namespace scrivane::upload {

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::NetError;
using platform::net::Url;

namespace {

// Sends file postings and probes to the receive page and turns the answers into events and a yes
// or no. OpenServerConnection only fixes the server address and creates a client; RunSendJob then
// hands sendPosting to the worker, waits on the calling thread and reads the outcome from the
// shared State. ProbeReceiver works on the calling thread with a client of its own. Settings,
// reply and results live in State under its mutex, which is free during network calls so that
// other methods can run meanwhile. A posting without an open connection fails with this page as
// its reply.
constexpr std::string_view kNotActivePage = "<html><body><H1>Connection not Active</H1><body></html>";

std::string trimmed(const std::string& s) {
    auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The progress callback keeps a reference to the cancel flag, so the flag must outlive the send;
// both callers pass the one in State. The callback answers false once the flag is set, which is
// how Cancel reaches a transfer under way. Credentials go along only when there is a login name.
HttpRequest postingRequest(const Url& url, const ConnectionSettings& settings, std::string body,
                           const std::atomic<bool>& cancel, std::chrono::milliseconds total) {
    HttpRequest r;
    r.method = "POST";
    r.url = url.toString();
    r.headers = {{"Content-Type", postingContentType(kBoundary)}};
    r.body = std::move(body);
    r.cookies = settings.cookies;
    if (!settings.loginName.empty()) r.credentials = platform::net::Credentials{settings.loginName, settings.password};
    r.connectTimeout = std::chrono::milliseconds(30000);
    r.totalTimeout = total;
    r.userAgent = "Scrivane";
    r.onProgress = [&cancel](const platform::net::Progress&) { return !cancel.load(); };
    return r;
}

void post(TransferEvent e) { PendingEventSlot::instance().post(std::move(e), false); }

}  // namespace

// Shared by the connection and its running job, so it stays until the last of them lets go. The
// mutex guards the fields except cancel, which is atomic because Cancel and the progress callback
// use it without the lock.
struct UploadConnection::State {
    std::mutex mutex;
    ConnectionSettings settings;
    std::optional<Url> server;  // set while the connection is open
    std::shared_ptr<HttpClient> client;
    std::string reply;
    bool receiverAccepts = false;
    std::atomic<bool> cancel{false};
    bool jobResult = false;
};

UploadConnection::UploadConnection() : state_(std::make_shared<State>()) {}

UploadConnection::~UploadConnection() {
    // The cancel comes first so that a transfer under way can end early and Stop need not wait out
    // its full time.
    Cancel();
    worker_.Stop(true);
    CloseServerConnection();
}

void UploadConnection::configure(const std::string& server, std::int32_t secure, const std::string& loginName,
                                 const std::string& password, const std::string& activePage) {
    std::lock_guard lock(state_->mutex);
    state_->settings.server = server;
    state_->settings.secure = secure;
    state_->settings.loginName = loginName;
    state_->settings.password = password;
    state_->settings.activePage = activePage;
}

void UploadConnection::setCookie(const std::string& name, const std::string& value) {
    std::lock_guard lock(state_->mutex);
    // A known name gets its new value in place, so a name stands in the list once; names are
    // compared with case.
    for (auto& c : state_->settings.cookies) {
        if (c.first == name) {
            c.second = value;
            return;
        }
    }
    state_->settings.cookies.emplace_back(name, value);
}

void UploadConnection::clearCookies() {
    std::lock_guard lock(state_->mutex);
    state_->settings.cookies.clear();
}

std::optional<Url> UploadConnection::serverAddress(const ConnectionSettings& settings) {
    std::string server = trimmed(settings.server);
    if (server.empty()) return std::nullopt;
    if (server.find("://") != std::string::npos) {
        auto u = Url::parse(server);
        if (!u) return std::nullopt;
        return Url::parse(u->origin() + "/");
    }
    while (!server.empty() && server.back() == '/') server.pop_back();
    return Url::parse(std::string(settings.secure ? "https://" : "http://") + server + "/");
}

std::optional<Url> UploadConnection::pageAddress(const Url& server, const std::string& activePage) {
    std::string page = trimmed(activePage);
    // This test comes before the slashes are touched, so a whole address is returned as parsed.
    // Other text becomes a path on the server: "up\recv.asp" turns into "/up/recv.asp".
    if (auto whole = Url::parse(page)) return whole;
    for (auto& c : page)
        if (c == '\\') c = '/';
    if (page.empty() || page[0] != '/') page.insert(page.begin(), '/');
    return Url::parse(server.origin() + page);
}

bool UploadConnection::OpenServerConnection() {
    std::lock_guard lock(state_->mutex);
    // An open connection keeps its address and client until CloseServerConnection. A configure in
    // between changes the page and login of the next posting, but not the server.
    if (state_->server) return false;
    auto server = serverAddress(state_->settings);
    if (!server) return false;
    state_->server = server;
    state_->client = std::make_shared<HttpClient>();
    return true;
}

void UploadConnection::CloseServerConnection() {
    std::lock_guard lock(state_->mutex);
    state_->server.reset();
    state_->client.reset();
}

bool UploadConnection::isOpen() {
    std::lock_guard lock(state_->mutex);
    return state_->server.has_value();
}

void UploadConnection::Cancel() { state_->cancel = true; }

std::string UploadConnection::replyText() {
    std::lock_guard lock(state_->mutex);
    return textOfBytes(state_->reply);
}

bool UploadConnection::RunSendJob(std::shared_ptr<UploadFileRecord> record, const DataItemList& items,
                                  const std::string& path, const TransferHost& host) {
    // Cleared here, so a Cancel made before this call does not touch the new posting.
    state_->cancel = false;
    {
        std::lock_guard lock(state_->mutex);
        // False until the job reports, so a thread that did not start, or a wait that ends early,
        // counts as a failed posting.
        state_->jobResult = false;
    }
    if (worker_.Start()) {
        // The job holds copies and the shared state, not this object or the caller's references,
        // because it may still run after this method has returned.
        worker_.Signal([state = state_, record, items, path] {
            bool ok = sendPosting(state, record, items, path);
            std::lock_guard lock(state->mutex);
            state->jobResult = ok;
        });
    }
    waitForWorker(1, worker_, WaitStyle::Posting, host);
    std::lock_guard lock(state_->mutex);
    return state_->jobResult;
}

bool UploadConnection::sendPosting(const std::shared_ptr<State>& state, const std::shared_ptr<UploadFileRecord>& record,
                                   const DataItemList& items, const std::string& path) {
    std::optional<Url> url;
    std::shared_ptr<HttpClient> client;
    ConnectionSettings settings;
    {
        // Address, client and settings are copied in one locked step. The posting uses that set to
        // its end, and the copied pointer keeps the client alive even if CloseServerConnection
        // runs meanwhile.
        std::lock_guard lock(state->mutex);
        settings = state->settings;
        client = state->client;
        if (state->server) url = pageAddress(*state->server, settings.activePage);
        if (!client || !url) state->reply = std::string(kNotActivePage);
    }
    if (!client || !url) {
        post(TransferEvent::fileError(path, 1, "Connection not active."));
        return false;
    }
    post(TransferEvent::fileStatus(path, 0));
    {
        std::lock_guard lock(state->mutex);
        // The old reply goes before sending, so a posting that fails on the way does not leave the
        // previous answer in replyText.
        state->reply.clear();
    }
    std::string body;
    WriteFieldParts(body, kBoundary, items);
    if (!WriteFilePart(body, kBoundary, path, *record)) {
        post(TransferEvent::fileError(path, 3, "File is not available for upload."));
        return false;
    }
    WriteClosingLines(body, kBoundary);
    if (state->cancel) {
        post(TransferEvent::fileError(path, static_cast<std::int32_t>(NetError::Cancelled), "The server is not allowing uploads."));
        return false;
    }

    auto response = client->send(postingRequest(*url, settings, std::move(body), state->cancel, std::chrono::minutes(10)));
    if (!response.ok()) {
        // A cancelled posting ends quietly; any other failure says what went wrong.
        if (response.error != NetError::Cancelled && !state->cancel)
            post(TransferEvent::fileError(path, static_cast<std::int32_t>(response.error), response.errorText));
        return false;
    }
    {
        std::lock_guard lock(state->mutex);
        state->reply = response.body;
    }
    if (response.body.empty() || state->cancel) {
        post(TransferEvent::fileError(path, response.status, "Error receiving a response to the upload."));
        return false;
    }
    ReplyValues values;
    ReplyFault fault = ReplyFault::None;
    bool island = ParseUploadReply(response.body, values, &fault);
    if (fault == ReplyFault::NotAnAddress) {
        // Nothing of such a reply is taken: the caller finds no address to write anywhere.
        post(TransferEvent::fileError(path, response.status, "Error receiving a response to the upload."));
        return false;
    }
    // Values are stored before the status and error checks, so the caller can read them even when
    // the posting is then reported as failed. The latest island decides receiverAccepts: one with
    // neither address sets it back to false.
    if (island) {
        record->setValues(values);
        std::lock_guard lock(state->mutex);
        state->receiverAccepts = !values.url.empty() || !values.thumbHref.empty();
    }
    if (response.status < 200 || response.status >= 300) {
        std::string text = "The server refused the upload: HTTP " + std::to_string(response.status);
        if (!response.statusText.empty()) text += " " + response.statusText;
        post(TransferEvent::fileError(path, response.status, text + "."));
        return false;
    }
    if (!island) {
        post(TransferEvent::fileError(path, response.status, "The server's reply is not an upload reply."));
        return false;
    }
    // The text alone decides: a FERROR with a number but no text does not fail the posting.
    if (!values.error.empty()) {
        std::int32_t code = 0;
        try {
            // Leading digits are enough, so "12x" gives 12; an empty text or a number too large
            // for int throws and ends in the catch.
            code = std::stoi(values.errorValue);
        } catch (const std::logic_error&) {
            code = 0;  // an error number that is no number: the error is told by its text alone
        }
        post(TransferEvent::fileError(path, code, values.error));
        return false;
    }
    post(TransferEvent::fileStatus(path, 100));
    return true;
}

bool UploadConnection::ProbeReceiver(const ConnectionSettings& given, const DataItemList& items) {
    state_->cancel = false;
    ConnectionSettings settings;
    {
        std::lock_guard lock(state_->mutex);
        // A receiver already known, or an open connection, answers without sending anything, and
        // the given settings are then not taken over.
        if (state_->receiverAccepts || state_->server) return true;
        // The cookies set through setCookie are carried over, since the given settings replace the
        // rest.
        auto cookies = state_->settings.cookies;
        state_->settings = given;
        state_->settings.cookies = cookies;
        settings = state_->settings;
    }
    auto server = serverAddress(settings);
    if (!server) return false;
    auto url = pageAddress(*server, settings.activePage);
    if (!url) return false;
    std::string body;
    WriteFieldParts(body, kBoundary, items);
    WriteClosingLines(body, kBoundary);
    // A client of its own: a probe never leaves a connection open.
    HttpClient client;
    auto response = client.send(postingRequest(*url, settings, std::move(body), state_->cancel, std::chrono::seconds(30)));
    if (!response.ok() || state_->cancel || response.body.empty()) return false;
    auto island = ReadReplyIsland(response.body);
    std::string ignored;
    // Only the presence of both tags counts; their contents are read into a string that is
    // dropped.
    if (!island || !ReadReplyElement(*island, "UPLOAD", ignored) || !ReadReplyElement(*island, "FILEINFO", ignored))
        return false;
    std::lock_guard lock(state_->mutex);
    state_->receiverAccepts = true;
    return true;
}

}  // namespace scrivane::upload
