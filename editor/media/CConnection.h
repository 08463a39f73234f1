// CConnection.h - the editor's connection to one media server over FTP or HTTP: server, login,
// proxy and firewall settings, the open and close sequences with their state events, the last
// failure, and one self-contained job that lists the picture files of a record's destination
// folder.
//
// An FTP connection logs in when it opens (platform/net FtpClient), so a wrong host, a refused
// connection or a refused login fail the open with the server's reason; an HTTP connection only
// records its server, and the postings contact it (platform/net HttpClient). A login name or a
// password left empty makes the login anonymous. The firewall login, when used, is a second FTP
// session to the firewall host that stays open beside the real one. The connection is used on the
// editor's window thread only; every operation blocks until the server answered (time-outs are
// always in force) and raises ConnectionStateChange synchronously on every change of state.
//
// Failures are kept as the last error (a number and a text) and reported through the results;
// nothing is shown here. Texts name host and port and the server's reply, never a password.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/EventSource.h"

namespace platform::net {
class FtpClient;
class HttpClient;
}  // namespace platform::net

namespace scrivane {

class CMediaFileInfo;

class CConnection {
public:
    static constexpr std::int32_t kServiceFtp = 1;   // INTERNET_SERVICE_FTP
    static constexpr std::int32_t kServiceHttp = 3;  // INTERNET_SERVICE_HTTP
    // States: 0 closed, 1 opening, 2 connected, 3 closing.
    static constexpr std::int32_t kClosed = 0, kOpening = 1, kConnected = 2, kClosing = 3;

    // A port is held in 16 bits as the settings give it and read as an unsigned number, so every
    // port from 1 to 65535 can be named.
    static int PortNumber(std::int16_t port) { return static_cast<std::uint16_t>(port); }
    static std::int16_t PortValue(double number) {
        return number >= 0 && number <= 65535 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(number)) : 0;
    }

    CConnection();
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    std::int32_t ServiceType() const { return serviceType_; }
    void ServiceType(std::int32_t v) { serviceType_ = v; }
    std::int32_t ConnectionState() const { return state_; }
    void ConnectionState(std::int32_t) {}
    std::int16_t Port() const { return port_; }
    void Port(std::int16_t v) { port_ = v; }
    // The open server connection's handle, 0 when none. A non-zero write opens the connection
    // when it is not connected, a zero write closes it when it is.
    std::int32_t ConnectionHandle() const { return connectionHandle_; }
    void ConnectionHandle(std::int32_t v);
    const std::string& ProxyServer() const { return proxyServer_; }
    void ProxyServer(const std::string& v) { proxyServer_ = v; }
    const std::string& Domain() const { return domain_; }
    void Domain(const std::string& v) { domain_ = v; }
    bool Passive() const { return passive_; }
    void Passive(bool v) { passive_ = v; }
    const std::string& Password() const { return password_; }
    void Password(const std::string& v) { password_ = v; }
    const std::string& LoginName() const { return loginName_; }
    void LoginName(const std::string& v) { loginName_ = v; }
    bool UseFirewall() const { return useFirewall_; }
    void UseFirewall(bool v) { useFirewall_ = v; }
    std::int32_t FirewallOpenHandle() const { return firewallHandle_; }
    void FirewallOpenHandle(std::int32_t) {}
    const std::string& FirewallLoginName() const { return firewallLoginName_; }
    void FirewallLoginName(const std::string& v) { firewallLoginName_ = v; }
    const std::string& FirewallPassword() const { return firewallPassword_; }
    void FirewallPassword(const std::string& v) { firewallPassword_ = v; }
    const std::string& FirewallHostName() const { return firewallHostName_; }
    void FirewallHostName(const std::string& v) { firewallHostName_ = v; }
    bool FirewallPassive() const { return false; }
    void FirewallPassive(bool) {}
    std::int16_t FirewallPort() const { return firewallPort_; }
    void FirewallPort(std::int16_t v) { firewallPort_ = v; }

    // Always 0.
    std::int16_t CloseConnection();
    // 0 when connected afterwards, else the last error number.
    std::int16_t OpenConnection();
    // Takes Domain, LoginName, Password, Port, ProxyServer and Passive from the record and the
    // service type given, then opens.
    std::int16_t OpenConnectionWithMedia(CMediaFileInfo& record, std::int32_t serviceType);
    bool IsConnected() const { return state_ == kConnected; }
    // Closes, then every setting back to its default (the last error stays).
    void Reset();
    // Logs in with the record's settings, enters its destination folder, lists the names there
    // whose extension is one of the record's, logs out; the number of names added to the list.
    std::int16_t QuickRetrieveFTPFileList(CMediaFileInfo& record, std::vector<std::string>& list);

    // New state, last error number.
    platform::com::EventSource<std::int32_t&, std::int16_t&> ConnectionStateChange;

    // --- For the transfers of CDynamicFile ------------------------------------------------------
    std::int16_t LastErrorNumber() const { return lastError_; }
    const std::string& LastErrorText() const { return lastErrorText_; }
    // The FTP session while connected for FTP, else null.
    platform::net::FtpClient* Ftp() const;
    // The HTTP client while connected for HTTP, else null.
    platform::net::HttpClient* Http() const;
    // Cookies ("name=value") that HTTP requests to `host` carry; requests to any other host never
    // do.
    void Cookies(const std::string& host, std::vector<std::string> cookies);
    // The cookies for a request to this connection's Domain.
    std::vector<std::pair<std::string, std::string>> CookiesForDomain() const;

private:
    void SetState(std::int32_t state);
    void RecordError(std::int16_t number, std::string text);
    // The connect step: a handle (non-zero) or 0 with the last error set.
    std::int32_t Connect(std::unique_ptr<platform::net::FtpClient>& session, const std::string& host, bool passive,
                         const std::string& login, const std::string& password, std::int16_t port);
    void ReleaseHandles();

    std::int32_t serviceType_ = kServiceFtp;
    std::int32_t state_ = kClosed;
    std::int16_t port_ = 0;
    std::int32_t connectionHandle_ = 0;
    std::string proxyServer_;
    std::string domain_;
    bool passive_ = false;
    std::string password_;
    std::string loginName_;
    bool useFirewall_ = false;
    std::int32_t firewallHandle_ = 0;
    std::string firewallLoginName_;
    std::string firewallPassword_;
    std::string firewallHostName_;
    std::int16_t firewallPort_ = 0;

    bool internetOpen_ = false;
    std::int32_t nextHandle_ = 0x100;
    std::int16_t lastError_ = 0;
    std::string lastErrorText_;
    std::unique_ptr<platform::net::FtpClient> ftp_;
    std::unique_ptr<platform::net::FtpClient> firewall_;
    std::unique_ptr<platform::net::HttpClient> http_;
    std::string cookieHost_;
    std::vector<std::string> cookies_;
};

}  // namespace scrivane
