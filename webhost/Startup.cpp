// Startup.cpp - start-up file, Setup.initApplication and the web root.
#include "webhost/Startup.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/asp/Application.h"

namespace webhost {

namespace fs = std::filesystem;

std::string startWebApplication(WebApplication& app) {
    std::error_code ec;
    fs::path install = fs::canonical(app.options.install, ec);
    if (ec || !fs::is_directory(install)) return "the installation folder " + app.options.install.string() + " does not exist";
    if (::chdir(install.c_str()) != 0) return "cannot enter the installation folder " + install.string();
    app.options.install = install;
    app.application = std::make_shared<platform::asp::MemoryApplication>();
    app.connections = std::make_unique<ConnectionPool>(app.application, app.options.threads);

    fs::path root = install / "wwwroot";
    app.webRoot = fs::canonical(root, ec);
    if (ec || !fs::is_directory(app.webRoot)) return "the public web root " + root.string() + " does not exist";
    app.webRootText = root.string() + "/";
    return "";
}

}  // namespace webhost
