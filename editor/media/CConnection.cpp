// CConnection.cpp - the open and close sequences, the connect step over platform/net, and the
// listing of a destination folder's pictures.
#include "editor/media/CConnection.h"

#include "editor/media/CMediaFileInfo.h"
#include "platform/com/NoCase.h"
#include "platform/net/FtpClient.h"
#include "platform/net/HttpClient.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace net = platform::net;

// Runs one FTP or HTTP connection through its states, with every change going through SetState and
// every failure through RecordError. Opening marks the connection as opening, logs in to the
// firewall first if one is used, then to the server, and ends either connected or closed with
// everything released. FTP holds live sessions, while HTTP holds only a client that later requests
// use. The folder listing runs the whole cycle by itself: it takes the settings from a record,
// opens, reads the names and closes.
CConnection::CConnection() = default;
CConnection::~CConnection() = default;

// The state is stored before the event is raised, so a handler that asks IsConnected() already
// gets the new answer. The event passes references, and the local copies keep a handler's writes
// away from the fields. No successful step sets the error number back to 0, so an event can carry
// the number of an earlier failure.
void CConnection::SetState(std::int32_t state) {
    state_ = state;
    std::int32_t s = state;
    std::int16_t e = lastError_;
    ConnectionStateChange.raise(s, e);
}

void CConnection::RecordError(std::int16_t number, std::string text) {
    // A failure always has a number, so it can never be read as success.
    lastError_ = number == 0 ? -1 : number;
    lastErrorText_ = std::move(text);
}

void CConnection::ConnectionHandle(std::int32_t v) {
    if (v != 0 && !IsConnected())
        OpenConnection();
    else if (v == 0 && IsConnected())
        CloseConnection();
}

// The handle is only a running number that starts at 0x100, which leaves 0 free to mean failure.
// The caller's session pointer is filled only when the login succeeded.
std::int32_t CConnection::Connect(std::unique_ptr<net::FtpClient>& session, const std::string& host, bool passive,
                                  const std::string& login, const std::string& password, std::int16_t port) {
    // OpenConnection lets an empty domain pass when a proxy is set; such an open stops here, after
    // the opening state was already announced.
    if (!internetOpen_ || host.empty()) {
        RecordError(-1, "No connection or server specified.");
        return 0;
    }
    if (serviceType_ != kServiceFtp) return nextHandle_++;  // an HTTP server is contacted by each request
    net::FtpLogin l;
    l.host = host;
    // The stored port is signed: 50000 is held as -15536 and read back here as 50000.
    l.port = PortNumber(port);
    // Without both a name and a password the login is anonymous.
    if (!login.empty() && !password.empty()) {
        l.user = login;
        l.password = password;
    }
    l.passive = passive;
    l.proxy = proxyServer_;
    session = std::make_unique<net::FtpClient>();
    net::FtpResult r = session->open(l);
    if (!r.ok()) {
        session.reset();
        RecordError(static_cast<std::int16_t>(r.error), "Internet Connect:  " + r.errorText);
        return 0;
    }
    return nextHandle_++;
}

// Works after a partial open too, because each session is tested before it is closed. It leaves
// state_ alone, so the caller must set the state, and nextHandle_ runs on, so a later open gets a
// new number.
void CConnection::ReleaseHandles() {
    if (ftp_) ftp_->close();
    if (firewall_) firewall_->close();
    ftp_.reset();
    firewall_.reset();
    http_.reset();
    internetOpen_ = false;
    connectionHandle_ = 0;
    firewallHandle_ = 0;
}

std::int16_t CConnection::OpenConnection() {
    if (proxyServer_.empty() && domain_.empty()) {
        RecordError(-1, "No domain or server specified.");
        return lastError_;
    }
    SetState(kOpening);
    // Must come before the Connect calls, which refuse to work while this flag is false.
    internetOpen_ = true;
    if (serviceType_ == kServiceHttp) http_ = std::make_unique<net::HttpClient>();
    std::int32_t state = kClosed;
    bool firewallOk = true;
    // When the firewall login fails, the server is not tried, and the firewall's error stays the
    // last error.
    if (useFirewall_) {
        firewallHandle_ = Connect(firewall_, firewallHostName_, false, firewallLoginName_, firewallPassword_, firewallPort_);
        firewallOk = firewallHandle_ != 0;
    }
    if (firewallOk) {
        connectionHandle_ = Connect(ftp_, domain_, passive_, loginName_, password_, port_);
        if (connectionHandle_ != 0) state = kConnected;
    }
    // A failed open keeps nothing open.
    if (state != kConnected) ReleaseHandles();
    // Raised after the release, so a handler told of a failed open finds both handles at 0.
    SetState(state);
    return state == kConnected ? 0 : lastError_;
}

// The firewall settings are not taken from the record; those set on this object stay in force.
std::int16_t CConnection::OpenConnectionWithMedia(CMediaFileInfo& record, std::int32_t serviceType) {
    domain_ = record.Domain();
    loginName_ = record.LoginName();
    password_ = record.Password();
    port_ = record.PortFromProtocol();
    proxyServer_ = record.ProxyServer();
    passive_ = record.UsePassV();
    serviceType_ = serviceType;
    return OpenConnection();
}

std::int16_t CConnection::CloseConnection() {
    if (state_ != kConnected) return 0;
    // The sessions still exist while handlers hear of the closing state, but Ftp() and Http()
    // already return null because the state is no longer connected.
    SetState(kClosing);
    ReleaseHandles();
    SetState(kClosed);
    return 0;
}

void CConnection::Reset() {
    CloseConnection();
    serviceType_ = kServiceFtp;
    port_ = 0;
    proxyServer_.clear();
    domain_.clear();
    passive_ = false;
    password_.clear();
    loginName_.clear();
    useFirewall_ = false;
    firewallLoginName_.clear();
    firewallPassword_.clear();
    firewallHostName_.clear();
    firewallPort_ = 0;
    cookieHost_.clear();
    cookies_.clear();
}

std::int16_t CConnection::QuickRetrieveFTPFileList(CMediaFileInfo& record, std::vector<std::string>& list) {
    std::int16_t count = 0;
    try {
        OpenConnectionWithMedia(record, kServiceFtp);
        if (!IsConnected() || !ftp_) return 0;
        // With an empty destination folder the listing covers the folder the login starts in.
        if (!record.DefDestinationDir().empty() && !ftp_->changeDirectory(record.DefDestinationDir()).ok()) {
            CloseConnection();
            return 0;
        }
        record.ValidConnection(true);
        std::vector<std::string> names;
        if (!ftp_->listNames(names).ok()) {
            CloseConnection();
            return 0;
        }
        for (const auto& entry : names) {
            const std::string name = vb::Trim(entry);
            // Keeps names that look like visible files: "_old.jpg", ".hidden" and "pictures" (no
            // dot) are dropped, while "photo.jpg" goes on to the record's extension check.
            if (name.empty() || name.front() == '_' || name.front() == '.' || name.find('.') == std::string::npos) continue;
            if (!record.IsValidExtension(name)) continue;
            // Names are appended and the caller's earlier entries stay, so the count can be
            // smaller than the list.
            list.push_back(name);
            ++count;
        }
        CloseConnection();
    } catch (...) {
        return 0;
    }
    return count;
}

// The connection keeps ownership; the pointer must not be used after a close, which destroys the
// session.
net::FtpClient* CConnection::Ftp() const { return IsConnected() ? ftp_.get() : nullptr; }

net::HttpClient* CConnection::Http() const { return IsConnected() ? http_.get() : nullptr; }

void CConnection::Cookies(const std::string& host, std::vector<std::string> cookies) {
    cookieHost_ = host;
    cookies_ = std::move(cookies);
}

std::vector<std::pair<std::string, std::string>> CConnection::CookiesForDomain() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (cookieHost_.empty() || !platform::com::iequals(cookieHost_, domain_)) return out;
    for (const auto& c : cookies_) {
        // Splits at the first "=", so "id=a=b" gives "id" and "a=b". Entries without a name, such
        // as "=x", are skipped.
        auto eq = c.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        out.emplace_back(vb::Trim(c.substr(0, eq)), c.substr(eq + 1));
    }
    return out;
}

}  // namespace scrivane
