// FtpClient.h - one FTP session over libcurl: log in, stand in a folder, make folders, list
// names, download and upload files, remove files.
//
// open() proves the login before it answers (an anonymous login when no user name is given) and
// learns the login folder; the session then keeps one control connection for all its requests and
// reconnects by itself with the same login when the server dropped it. The current folder is kept
// here as an absolute path and every request names its folder from the server's root, so a folder
// change that fails, or a reconnection, never leaves a request in another folder.
//
// Names and folders are checked before anything is sent: a name is one path segment (not empty,
// not "." or "..", no "/", "\", NUL, CR or LF), so no request can leave the folder it names or add
// a command line, and no command it makes is longer than kMaxCommandLine. After a request failed,
// the next one starts on a new control connection, so a reply is never taken for another command's. Transfers are whole or nothing on the receiving side: a download is written to a
// temporary file beside the local target that replaces it only when the transfer ended well; an
// upload goes to a hidden temporary name in the remote folder and is renamed to its name only
// once the server confirmed the whole file, and is removed again when anything failed (a refused
// write, a full disk, a dropped connection, a cancel). Every failure answers the server's own
// reply in its text; passwords never appear in a text.
//
// Time-outs are always in force: the connection must be made within connectTimeout and a
// transfer or reply that makes no progress for stallTimeout fails. A session is used by one
// thread at a time; the progress callback runs on that thread and may cancel.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace platform::net {

struct FtpLogin {
    std::string host;        // a name or an address, without scheme or port
    int port = 0;            // 0: the FTP port 21
    std::string user;        // empty: anonymous
    std::string password;
    bool passive = true;     // false: active mode (the server connects back)
    std::string proxy;       // an HTTP proxy to tunnel through; empty: none for loopback, else the system's
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds stallTimeout{60000};
};

enum class FtpType { Ascii, Binary };

struct FtpResult {
    NetError error = NetError::None;
    std::string errorText;   // a clear English sentence with host:port and the server's reply
    int replyCode = 0;       // the server's last reply code (550, 530 ...), 0 when none came
    bool ok() const { return error == NetError::None; }
};

// Bytes moved so far and the total (0 while it is not known); answering false cancels.
using FtpProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Connects and logs in; on success the current folder is the login folder.
    FtpResult open(const FtpLogin& login);
    // Ends the session (QUIT); nothing when none is open.
    void close();
    bool isOpen() const;

    // The current folder, absolute ("/" for the server's root).
    const std::string& currentDirectory() const;
    // Enters a folder given absolute ("/a/b") or relative to the current one ("a/b"); the current
    // folder changes only when the server entered it.
    FtpResult changeDirectory(std::string_view path);
    // Makes one folder of that name in the current folder.
    FtpResult makeDirectory(std::string_view name);
    // The names in the current folder, as the server lists them (files and folders alike).
    FtpResult listNames(std::vector<std::string>& names);
    // The file of that name in the current folder into the local file (see the file comment).
    FtpResult download(std::string_view name, const std::string& localPath, FtpType type,
                       const FtpProgress& progress = {});
    // The local file into the current folder under that name (see the file comment).
    FtpResult upload(const std::string& localPath, std::string_view name, FtpType type,
                     const FtpProgress& progress = {});
    FtpResult removeFile(std::string_view name);

    // A name that may stand for one path segment in a request.
    static bool isPlainName(std::string_view name);

    // The longest command line sent, CR LF included: the shortest that common servers take
    // whole. A server may cut a longer line in two and answer twice, so a name or folder whose
    // command would be longer is refused before anything is sent.
    static constexpr std::size_t kMaxCommandLine = 512;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
