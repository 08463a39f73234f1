// NginxProxy.h - a real nginx that a test starts on loopback ports in front of vorpix-web,
// terminating TLS with a certificate the test makes.
//
// Everything nginx reads and writes lies in a temporary folder of its own (prefix, configuration,
// pid, logs, temporary files), so it runs as root or as an ordinary user without touching the
// machine's nginx. Its site is the one the README's Installation Guide gives, read from the
// README itself, with the test's ports and certificate put in place of the example's. Every
// request it passes on is written to its access log as "PORT CLIENT "REQUEST" STATUS".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace webhost::testing {

class NginxProxy {
public:
    // Makes the folder and the certificate, and picks two free ports (plain http and https).
    NginxProxy();
    ~NginxProxy();
    NginxProxy(const NginxProxy&) = delete;
    NginxProxy& operator=(const NginxProxy&) = delete;

    // Starts nginx in front of the host's port; false when it did not come up (log() says why).
    bool start(int upstreamPort);
    void stop();

    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    // The certificate nginx shows, for the clients to check it against.
    std::filesystem::path certificate() const { return folder_ / "cert.pem"; }
    std::string accessLog() const;
    // nginx's error log and what it wrote on its standard error.
    std::string log() const;

    // The nginx program: on PATH, else where Debian's package puts it; "" when not installed.
    static std::string program();

private:
    std::filesystem::path folder_;
    int httpPort_ = 0;
    int httpsPort_ = 0;
    pid_t pid_ = -1;
};

}  // namespace webhost::testing
