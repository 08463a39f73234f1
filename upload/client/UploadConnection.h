// UploadConnection.h - the HTTP side of a transfer object: the receive page's address, one kept
// connection to it, file postings on the connection's own worker, and the receiver probe.
//
// The address keeps its own scheme and port: the server may be given as "host", "host:port" or
// a whole "http(s)://host:port" address (Secure picks https when no scheme is written), and the
// active page is a path on it or a whole address itself. Login name and password, when set, go
// in an Authorization header; session cookies given by the host go in a Cookie header. Neither
// is ever written to any log or event.
//
// A posting succeeds only when the receiver stored the file: an answer with an HTTP error
// status, a reply that is not an upload reply, or a reply whose FERROR carries an error text
// fails it with a FileTransferError naming the real cause. Everything a worker touches lives in
// the shared state, so a worker that outlives its stop time never reaches freed memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/Url.h"
#include "upload/client/DataItemList.h"
#include "upload/client/TransferHost.h"
#include "upload/client/UploadFileRecord.h"
#include "upload/client/WorkerThread.h"

namespace platform::net {
class HttpClient;
}

namespace scrivane::upload {

struct ConnectionSettings {
    std::string server;
    std::string activePage;
    std::string loginName;
    std::string password;
    std::int32_t secure = 0;
    std::vector<std::pair<std::string, std::string>> cookies;
};

class UploadConnection {
public:
    UploadConnection();
    ~UploadConnection();

    // The settings of the next opening (OpenConnection) or probe.
    void configure(const std::string& server, std::int32_t secure, const std::string& loginName,
                   const std::string& password, const std::string& activePage);
    void setCookie(const std::string& name, const std::string& value);
    void clearCookies();

    // False when already open or the address is not usable; nothing is contacted yet.
    bool OpenServerConnection();
    void CloseServerConnection();
    bool isOpen();

    // Runs one file posting on the connection's worker and waits for it on the calling thread;
    // true when the receiver stored the file.
    bool RunSendJob(std::shared_ptr<UploadFileRecord> record, const DataItemList& items, const std::string& path,
                    const TransferHost& host);
    // The probe, on the calling thread (the engine's worker): true when a receiver answers.
    bool ProbeReceiver(const ConnectionSettings& settings, const DataItemList& items);
    void Cancel();

    // The body of the last posting's reply as text (or the fixed page when no connection was open).
    std::string replyText();

    // The server's own address (scheme, host, port) for these settings, or nothing.
    static std::optional<platform::net::Url> serverAddress(const ConnectionSettings& settings);
    // The receive page on that server; an active page that is a whole address stands for itself.
    static std::optional<platform::net::Url> pageAddress(const platform::net::Url& server, const std::string& activePage);

private:
    struct State;
    static bool sendPosting(const std::shared_ptr<State>& state, const std::shared_ptr<UploadFileRecord>& record,
                            const DataItemList& items, const std::string& path);
    std::shared_ptr<State> state_;
    WorkerThread worker_;
};

}  // namespace scrivane::upload
