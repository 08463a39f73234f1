// CatalogServer.h - xapian-tcpsrv serving one catalog folder on 127.0.0.1, started by a test or a
// benchmark as an installation's catalog server is started by its administrator.
//
// The port is found free before the server starts; start() waits until the server accepts
// connections. The destructor stops the server.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::search::testsupport {

class CatalogServer {
public:
    explicit CatalogServer(std::string catalogFolder);
    ~CatalogServer();
    CatalogServer(const CatalogServer&) = delete;
    CatalogServer& operator=(const CatalogServer&) = delete;

    // Starts the server (on the port it had, when it ran before); false when it does not come up.
    bool start();
    void stop();
    int port() const { return port_; }
    // "name=127.0.0.1:port", the entry of the installation's catalog server setting.
    std::string setting(const std::string& name) const;

    // Whether xapian-tcpsrv is installed (xapian-tools).
    static bool available();

private:
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace platform::search::testsupport
