// CDynamicFile.cpp - locations taken apart and written again, and the four ways a file moves:
// local copy, FTP download, FTP upload and HTTP posting.
#include "editor/media/CDynamicFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "editor/media/CMediaFileInfo.h"
#include "editor/media/MediaLocalPath.h"
#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/Registry.h"
#include "platform/win32/TempFiles.h"

namespace scrivane {

namespace vb = platform::vb;
namespace net = platform::net;
namespace fs = std::filesystem;

namespace {

// Takes a media location apart into protocol, host, port, folder and file name, and moves a file
// from one such object to another. A copy is started on the destination, which asks the source for
// a path on this machine; an FTP source downloads its file first to provide one. The destination's
// protocol then decides between a local copy, an FTP upload and an HTTP posting. Host, port and
// login live in the object's connection, not beside the path. Progress and cancelling go through
// Report, and failures are kept as a number and a text.
constexpr std::int16_t kCancelled = static_cast<std::int16_t>(net::NetError::Cancelled);
// Bytes per step of a local copy and per piece of a posted body. In the local copy it also sets
// how often progress is reported and a cancel is noticed.
constexpr std::size_t kPiece = 1024;

// A request target as an address needs it: bytes outside the characters an address may carry
// are percent-encoded, an escape already written stays.
std::string EncodeTarget(const std::string& target) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < target.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(target[i]);
        // "/" and "?" are kept so that folders and a query stay separators; a blank becomes "%20".
        bool keep = std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/?").find(static_cast<char>(c)) != std::string_view::npos;
        // "%20" passes unchanged, while a "%" without two hex digits after it becomes "%25". The
        // length test keeps both look-aheads inside the string.
        if (c == '%' && i + 2 < target.size() && std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(target[i + 2])))
            keep = true;
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half of the byte gives the first digit and the low half the second: 0xE9
            // becomes "%E9".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
    return out;
}

}  // namespace

CDynamicFile::CDynamicFile() {
    // Passes the connection's state events on as this object's own, with fresh copies for the
    // handlers. The handler holds this, so the object must stay at its address while connected.
    connection_.ConnectionStateChange.connect([this](std::int32_t& state, std::int16_t& error) {
        std::int32_t s = state;
        std::int16_t e = error;
        ConnectionStatus.raise(s, e);
    });
}

CDynamicFile::~CDynamicFile() = default;

void CDynamicFile::ReportError(std::int32_t number, const std::string& text) {
    // Zero and numbers that do not fit 16 bits, such as 70000, become -1. Callers return
    // reportNumber_ as their result, so a reported failure cannot look like success.
    reportNumber_ = number == 0 || number < INT16_MIN || number > INT16_MAX ? -1 : static_cast<std::int16_t>(number);
    reportText_ = text;
}

// Brings a protocol to the form the comparisons elsewhere expect: " ftp" becomes "FTP:". Empty
// text leaves the old protocol, and the double backslash of a network share is kept without a
// colon.
void CDynamicFile::Protocol(const std::string& given) {
    std::string v = vb::Trim(given);
    if (v.empty()) return;
    if (v != "\\\\") {
        v = vb::UCase(v);
        if (v.back() != ':') v += ':';
    }
    protocol_ = v;
    if (protocol_ == "FTP:") connection_.ServiceType(CConnection::kServiceFtp);
    if (protocol_ == "ASP:") connection_.ServiceType(CConnection::kServiceHttp);
}

// Any text other than "ASCII", in whatever case, selects binary.
void CDynamicFile::TransferMode(const std::string& v) { ascii_ = vb::UCase(v) == "ASCII"; }

bool CDynamicFile::IsSupported(const std::string& protocol) {
    if (protocol == "\\\\") return true;
    std::string p = vb::UCase(protocol);
    if (p.empty() || p.back() != ':') p += ':';
    return p == "FILE:" || p == "FTP:" || p == "AUTO:" || p == "POST:";
}

void CDynamicFile::NormalizeSlashes(std::string& path) {
    for (auto& c : path)
        if (c == '\\') c = '/';
}

void CDynamicFile::FilePathName(const std::string& location) {
    std::string text = location;
    NormalizeSlashes(text);
    std::string folder;
    if (auto slash = text.rfind('/'); slash != std::string::npos) {
        fileName_ = text.substr(slash + 1);
        folder = text.substr(0, slash);
    } else {
        fileName_ = text;
    }
    std::string scheme, host, port, path;
    if (auto colon = folder.find(':'); colon != std::string::npos) {
        const std::size_t p = vb::Len(folder.substr(0, colon)) + 1;  // 1-based, in characters
        // A colon in second place marks a drive letter. "C:\pics\a.jpg" gets host "C:" and path
        // "/pics", and the folder text is left whole so that the split below finds the drive as
        // its host.
        if (p <= 2) {
            host = folder.substr(0, colon + 1);
            scheme = "FILE:";
        } else {
            scheme = folder.substr(0, colon + 1);
            folder = folder.substr(colon + 1);
        }
    }
    if (auto twice = folder.find("//"); twice != std::string::npos) folder.erase(0, twice + 2);
    // A folder that begins with "/" is a path of this machine without a host.
    if (auto slash = folder.find('/'); slash != std::string::npos && slash >= 1) {
        host = folder.substr(0, slash);
        path = folder.substr(slash);
    } else if (!folder.empty() && folder.front() == '/') {
        path = folder;
    } else if (!folder.empty()) {
        host = folder;
    }
    // The colon of a drive such as "C:" is at index 1 and must not be taken for the start of a
    // port.
    if (auto colon = host.find(':'); colon != std::string::npos && colon >= 2) {
        port = host.substr(colon + 1);
        host.erase(colon);
    }
    if (auto q = path.find('?'); q != std::string::npos) path.erase(q);
    pathName_ = path;
    // A location without a scheme keeps a protocol set earlier; only when there is none do the
    // leading backslashes decide.
    if (vb::Len(scheme) >= 3)
        protocol_ = vb::UCase(scheme);
    else if (protocol_.empty())
        protocol_ = location.rfind("\\\\", 0) == 0 ? "\\\\" : "FILE:";
    // A location without a host leaves the connection's earlier domain in place.
    if (!host.empty()) connection_.Domain(host);
    // A port in the location wins, and one above 65535 is stored as 0. Without one, only "HTTPS:"
    // and "ASP:" get a default; for the others the earlier port stays.
    if (!port.empty())
        connection_.Port(CConnection::PortValue(vb::Val(port)));
    else if (protocol_ == "HTTPS:")
        connection_.Port(443);
    else if (protocol_ == "ASP:")
        connection_.Port(80);
}

std::string CDynamicFile::FilePathName() const {
    if (protocol_ == "FILE:") {
        // A path that already has its own drive or share, such as "D:\media", must not get the
        // domain put in front. The second character is tested because Mid counts from 1.
        if (vb::Mid(pathName_, 2, 1) == ":" || pathName_.rfind("\\\\", 0) == 0) return pathName_ + "\\" + fileName_;
        return connection_.Domain() + pathName_ + "\\" + fileName_;
    }
    // No "//" follows the protocol: the FTP example above is written as "FTP:server/pics/a.jpg".
    return protocol_ + connection_.Domain() + pathName_ + "/" + fileName_;
}

// The order matters: the remote location is taken apart first, then the record's own fields
// replace the path, host and port read from it. The file name is the part that still comes from
// the location.
void CDynamicFile::AssignMediaDestFile(CMediaFileInfo& record) {
    FilePathName(record.RemotePathFileName());
    Protocol(record.TransferMethod());
    FileSize(record.FileSize());
    PathName(record.DefDestinationDir());
    ascii_ = record.XferType() == "ascii";
    connection_.LoginName(record.LoginName());
    connection_.Password(record.Password());
    connection_.Passive(record.UsePassV());
    connection_.Domain(record.Domain());
    connection_.ProxyServer(record.ProxyServer());
    connection_.Port(record.PortFromProtocol());
    connection_.Cookies(record.PageCookieHost(), record.PageCookieList());
}

// Tries the private temp folder first, then the folder named in the registry, then "Images" below
// the settings root. A "media" folder that cannot be created only moves the choice on to the next
// place.
std::string CDynamicFile::GetLocalFileDirectory() {
    if (auto dir = platform::win32::privateTempFolder()) {
        std::error_code ec;
        fs::create_directories(*dir / "media", ec);
        if (!ec) return (*dir / "media").string();
    }
    platform::win32::Registry settings;
    if (auto v = settings.queryString(platform::win32::HKEY_LOCAL_MACHINE, "Software\\Norvak\\Scrivane", "ImageDirectory");
        v && !v->empty())
        return *v;
    return (settings.root() / "Images").string();
}

// The Progress callback cancels by returning false. The flag then stays set and the callback is
// not asked again until CopyFileFromSource clears it. Without a callback the transfer runs on.
bool CDynamicFile::Report(std::int64_t done, std::int64_t total) {
    if (!abort_ && Progress && !Progress(done, total)) abort_ = true;
    return !abort_;
}

// Returns true only when this call opened the connection, so that a caller closes what it opened
// and leaves one that was already open. Whether there is a connection at all comes back in
// `connected`. An open connection is not checked for its service; the null tests on Ftp() and
// Http() do that later.
bool CDynamicFile::OpenFor(std::int32_t service, bool& connected) {
    if (connection_.IsConnected()) {
        connected = true;
        return false;
    }
    connection_.ServiceType(service);
    connection_.OpenConnection();
    connected = connection_.IsConnected();
    return connected;
}

// Gives a path on this machine that holds the file, or empty text when none could be provided.
// Local files and shares are named directly, without a copy.
std::string CDynamicFile::GoodSourceFilePath() {
    if (protocol_ == "FILE:" || protocol_ == "\\\\") return FilePathName();
    if (protocol_ == "FTP:") {
        bool connected = false;
        const bool opened = OpenFor(CConnection::kServiceFtp, connected);
        if (!connected) return {};
        std::string local;
        std::int16_t result = FtpDownload(local);
        if (opened) connection_.CloseConnection();
        // A file that did not arrive is never handed on: nothing stale is sent.
        return result == 0 ? local : std::string();
    }
    if (protocol_ == "ASP:") {
        bool connected = false;
        const bool opened = OpenFor(CConnection::kServiceHttp, connected);
        if (!connected) return {};
        if (!fileName_.empty()) {
            if (pathName_.empty()) pathName_ = "/";
            ReportError(-1, "ASP Not Implemented.");
        } else {
            ReportError(-1, "There is no connection or there is no file.");
        }
        if (opened) connection_.CloseConnection();
        return {};  // nothing was fetched, so there is nothing to send on
    }
    return {};
}

bool CDynamicFile::CopyFileFromSource(CDynamicFile& source) {
    // Cleared for each copy, so that an earlier cancel or error does not carry over into this one.
    abort_ = false;
    aborted_ = false;
    reportNumber_ = 0;
    reportText_.clear();
    std::int16_t result = -1;
    if (protocol_ == "FILE:" || protocol_ == "\\\\") {
        result = LocalCopy(source.GoodSourceFilePath());
    } else if (protocol_ == "FTP:" || protocol_ == "ASP:" || protocol_ == "HTTP:" || protocol_ == "HTTPS:") {
        const bool ftp = protocol_ == "FTP:";
        bool connected = false;
        // The destination is opened before the source is fetched, so an unreachable server is
        // found out before a download is spent on it.
        const bool opened = OpenFor(ftp ? CConnection::kServiceFtp : CConnection::kServiceHttp, connected);
        if (!connected) {
            ReportError(connection_.LastErrorNumber(), connection_.LastErrorText());
            return false;
        }
        const std::string local = source.GoodSourceFilePath();
        if (local.empty() && source.LastErrorNumber() != 0) ReportError(source.LastErrorNumber(), source.LastErrorText());
        result = ftp ? FtpUpload(local) : HttpUpload(local);
        if (opened) connection_.CloseConnection();
    } else {
        return false;  // "AUTO:", "POST:" and the rest are not transfers of this class
    }
    aborted_ = abort_;
    return result == 0;
}

// Enters the whole path in one step if it can, otherwise walks it piece by piece and creates what
// is missing. For "/a/b" with only "/a" present, it returns to the root, enters "a", creates "b"
// and enters it. A relative path is walked from the current folder.
std::int16_t CDynamicFile::ChangeRemoteFolder() {
    net::FtpClient* ftp = connection_.Ftp();
    if (!ftp) return -1;
    if (pathName_.empty()) pathName_ = "/";
    if (ftp->changeDirectory(pathName_).ok()) return 0;
    if (pathName_.front() == '/') ftp->changeDirectory("/");
    net::FtpResult last;
    for (const auto& piece : vb::Split(pathName_, "/")) {
        // A leading "/" makes the first piece empty.
        if (piece.empty()) continue;
        // The result is not looked at, because creating a folder that already exists fails as
        // well; the change of folder below decides.
        ftp->makeDirectory(piece);
        last = ftp->changeDirectory(piece);
        if (!last.ok()) {
            ReportError(static_cast<std::int32_t>(last.error), "Change Directory");
            return reportNumber_;
        }
    }
    return 0;
}

std::int16_t CDynamicFile::FtpDownload(std::string& localPath) {
    // Set before any check, so the caller must go by the result and not by whether the path is
    // filled.
    localPath = GetLocalFileDirectory() + "/" + fileName_;
    net::FtpClient* ftp = connection_.Ftp();
    // The name from the location also becomes a local file name, so it must be a single plain
    // segment.
    if (!ftp || fileName_.empty() || !media::IsPlainSegment(fileName_)) {
        ReportError(-1, "There is no connection or there is no file.");
        return -1;
    }
    if (std::int16_t r = ChangeRemoteFolder(); r != 0) return r;
    auto result = ftp->download(fileName_, media::FileSystemPath(localPath),
                                ascii_ ? net::FtpType::Ascii : net::FtpType::Binary,
                                [this](std::int64_t done, std::int64_t total) { return Report(done, total); });
    if (!result.ok()) {
        ReportError(static_cast<std::int32_t>(result.error), "FTP File");
        return -1;
    }
    return 0;
}

std::int16_t CDynamicFile::FtpUpload(const std::string& localPath) {
    net::FtpClient* ftp = connection_.Ftp();
    // A negative length counts as no file, but 0 is accepted, so an empty file can be uploaded.
    if (!ftp || localPath.empty() || media::LocalFileLength(localPath) < 0 || fileName_.empty() ||
        !media::IsPlainSegment(fileName_)) {
        ReportError(-1, "There is no connection or there is no file to upload.");
        return -1;
    }
    if (std::int16_t r = ChangeRemoteFolder(); r != 0) return r;
    // Uploads are always binary, whatever the transfer mode.
    auto result = ftp->upload(media::FileSystemPath(localPath), fileName_, net::FtpType::Binary,
                              [this](std::int64_t done, std::int64_t total) { return Report(done, total); });
    if (!result.ok()) {
        ReportError(static_cast<std::int32_t>(result.error), "FTP File");
        return reportNumber_;
    }
    return 0;
}

std::int16_t CDynamicFile::HttpUpload(const std::string& localPath) {
    net::HttpClient* http = connection_.Http();
    if (!http || localPath.empty() || media::LocalFileLength(localPath) < 0 || fileName_.empty()) return -1;
    if (pathName_.empty()) pathName_ = "/";
    const std::string target = pathName_ + fileName_;  // a folder must end in "/" to stay apart from the name
    const bool secure = protocol_ == "HTTPS:";
    std::string host = connection_.Domain();
    // A colon in the host means an IPv6 address, which needs brackets in a URL so that its colons
    // are not read as the start of the port.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    std::string url = (secure ? "https://" : "http://") + host;
    // Port 0 means none was set, and the URL then relies on the scheme's default.
    if (connection_.Port() != 0) url += ":" + std::to_string(CConnection::PortNumber(connection_.Port()));
    url += EncodeTarget(target);

    net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.bodyFromFile = media::FileSystemPath(localPath);
    request.bodyPieceBytes = kPiece;
    // Empty unless the cookies were stored for the connection's current domain, so they do not go
    // to another host.
    request.cookies = connection_.CookiesForDomain();
    request.totalTimeout = std::chrono::minutes(30);
    // Returning false from here is how a cancel reaches the running request.
    request.onProgress = [this](const net::Progress& p) { return Report(p.uploaded, p.uploadTotal); };
    net::HttpResponse response = http->send(request);
    if (!response.ok()) {
        // The request could not be opened or sent: the posting as a whole failed.
        ReportError(static_cast<std::int32_t>(response.error), "ASP File");
        return reportNumber_;
    }
    // The receiving page's answer counts: an error status means the file was not stored.
    if (response.status < 200 || response.status > 299) {
        // The HTTP status itself becomes the error number, for example 404.
        ReportError(response.status, "ASP File");
        return reportNumber_;
    }
    return 0;
}

// Writes to a temporary file in the destination folder and renames it at the end, so a failed or
// cancelled copy leaves an existing file under the final name untouched.
std::int16_t CDynamicFile::LocalCopy(const std::string& sourcePath) {
    const std::string from = media::FileSystemPath(sourcePath);
    if (sourcePath.empty() || media::LocalFileLength(sourcePath) < 0) return -1;
    // Neither the name nor a folder of the destination may step out of the folder it names, and a
    // relative destination would land below the process's current folder.
    if (!media::IsPlainSegment(fileName_)) return -1;
    // Backslashes are turned first, so "a\..\b" is caught as well as "a/../b".
    for (const auto& piece : vb::Split(vb::Replace(pathName_, "\\", "/"), "/"))
        if (piece == "..") return -1;
    const fs::path to(media::FileSystemPath(FilePathName()));
    if (to.empty() || !to.is_absolute()) return -1;
    std::error_code ec;
    // The error code is not tested here; if the folder is missing, creating the temporary file in
    // it fails and ends the copy.
    fs::create_directories(to.parent_path(), ec);

    // It must be in the destination's own folder, because a rename cannot move a file between file
    // systems.
    auto temp = platform::win32::createTempFile(to.parent_path(),
                                                 platform::win32::workFilePrefix(to.filename().string(), 16), "");
    if (!temp) return -1;
    bool ok = false;
    {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(*temp, std::ios::binary | std::ios::trunc);
        const std::int64_t total = media::LocalFileLength(sourcePath);
        std::int64_t done = 0;
        std::vector<char> piece(kPiece);
        ok = in && out;
        // A file of 2500 bytes takes three rounds: 1024, 1024 and 452 bytes. The last, short read
        // puts the input stream in a failed state, which is why the byte count is tested and not
        // the stream.
        while (ok && done < total) {
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            std::streamsize n = in.gcount();
            // The source became shorter than the length measured at the start, so the copy would
            // be incomplete.
            if (n <= 0) {
                ok = false;
                break;
            }
            out.write(piece.data(), n);
            ok = static_cast<bool>(out);
            done += n;
            if (ok && !Report(done, total)) ok = false;
        }
        // The loop does not run for an empty file, so this single report gives the callback its
        // chance to cancel.
        if (ok && total == 0) ok = Report(0, 0);
        // Closing writes out what is still buffered, so a full disk may show only now; that is why
        // the stream is tested once more afterwards.
        out.close();
        ok = ok && !out.fail();
    }
    if (ok) {
        // Done before the rename, so the file has these rights when it appears under its final
        // name. A failure to set them does not fail the copy.
        fs::permissions(*temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                        ec);
        ok = std::rename(temp->c_str(), to.c_str()) == 0;
    }
    if (!ok) {
        fs::remove(*temp, ec);
        // A cancel gets its own number and text; other failures of this method give only the
        // result -1.
        if (abort_) ReportError(kCancelled, "The copy was cancelled.");
        return -1;
    }
    return 0;
}

}  // namespace scrivane
