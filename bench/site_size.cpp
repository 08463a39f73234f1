// site_size.cpp - the search index build and cascading publish as a website grows: the demo's
// website grown by a generated tree (webhost/demo/GeneratedPages.h) of each size asked for, on
// SQLite and, with VORPIX_PG_CONN, on PostgreSQL; for each size the processor time per page of
//   index    vorpix-index over the installation (every live page's search copy written anew, then
//            the catalog rebuilt), a process of its own: its user and system time;
//   publish  cascading publish of the generated tree through the manager, in this process: its
//            own user and system time (the database server's not counted).
// An earlier build's programs (--old BUILD: its bin/vorpix-index and bin/site_size) run the same
// steps over the same installation in turn with this build's, so that both ways are measured in
// one run on one machine. A benchmark, never part of the tests.
//   site_size [--pages N]... [--engine sqlite|postgresql] [--old BUILD] [--only index|publish]
//   site_size --publish-in FOLDER   (one publish of an installation grown before; prints its seconds)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cms/core/GlobalAsa.h"
#include "cms/core/Registration.h"
#include "cms/core/cManager.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/demo/GeneratedPages.h"
#include "webhost/tests/Administration.h"

namespace {

namespace ado = platform::ado;
namespace fs = std::filesystem;

double seconds(const struct timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double ownProcessorSeconds() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Runs a program to its end; its user and system seconds, or nothing when it failed.
std::optional<double> childProcessorSeconds(const std::vector<std::string>& argv, std::string* out = nullptr) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    struct rusage u {};
    ::wait4(pid, &status, 0, &u);
    if (out) *out = text;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "site_size: " << argv[0] << " failed (" << status << "): " << text << "\n";
        return std::nullopt;
    }
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

std::string connectionOf(const fs::path& install) {
    return platform::vb::TextOf(vorpix::startupValue(vorpix::readGlobalAsa(install / "global.asa"), "vorpix_odbc"));
}

// Sets the start-up file's data source.
void useDatabase(const fs::path& install, const std::string& connection) {
    std::ifstream in(install / "global.asa");
    std::stringstream out;
    for (std::string line; std::getline(in, line);)
        out << (line.find("\"vorpix_odbc\")") != std::string::npos ? "Application(\"vorpix_odbc\") = \"" + connection + "\""
                                                                    : line)
            << "\n";
    in.close();
    std::ofstream(install / "global.asa", std::ios::trunc) << out.str();
}

struct Grown {
    fs::path folder;
    std::string section;
    int pages = 0;
    std::string database;  // on PostgreSQL, the benchmark's own database
};

// The demo grown by `pages` pages, with the editor who publishes; on PostgreSQL in a database of
// its own made from `server` (a connection text naming a database the benchmark may create in).
Grown grow(int pages, const std::string& server) {
    Grown g;
    g.folder = fs::temp_directory_path() / ("vorpix-site-size-" + std::to_string(::getpid()) + "-" + std::to_string(pages));
    fs::remove_all(g.folder);
    webhost::demo::prepareDemoInstallation(g.folder);
    auto c = std::make_shared<ado::Connection>();
    if (!server.empty()) {
        const std::string name = "vorpix_site_size_" + std::to_string(::getpid()) + "_" + std::to_string(pages);
        ado::Connection admin;
        admin.Open(server);
        admin.Execute("drop database if exists " + name);
        admin.Execute("create database " + name);
        const std::string text = server + " dbname=" + name;
        g.database = name;
        c->Open(text);
        c->Execute("create extension if not exists citext");
        webhost::demo::copyDatabase(g.folder / "vorpix.db", c);
        useDatabase(g.folder, text);
    } else {
        c->Open(connectionOf(g.folder));
    }
    const auto tree = webhost::demo::addGeneratedTree(*c, pages);
    webhost::testing::addEditor(*c);
    g.section = tree.section;
    g.pages = tree.pages;
    return g;
}

// One cascading publish of the grown tree (approved again first); its processor seconds.
std::optional<double> publishIn(const fs::path& folder) {
    vorpix::registerClasses();
    auto c = std::make_shared<ado::Connection>();
    c->Open(connectionOf(folder));
    // The generated tree's section: the one page directly below the website with the most below it.
    ado::Recordset rs;
    rs.Open("select nodeId from VORPIX_PAGES_DESIGN where pageId = " + std::to_string(webhost::demo::kFirstGeneratedPageId),
            c);
    const std::string section = platform::vb::TextOf(rs.Fields(std::size_t(0)).Value());
    rs.Close();
    c->Execute("update VORPIX_PAGES_DESIGN set approveStatus = 1, editStatus = 'M' where nodeId like '" + section + "%'");
    std::unique_ptr<platform::asp::ObjectContext::Scope> scope;
    auto manager = webhost::testing::editorManager(folder, c, "SITE-SIZE", "/vorpix/admin.asp", scope);
    const double before = ownProcessorSeconds();
    const std::string count = manager->publishPageCascading(section);
    const double spent = ownProcessorSeconds() - before;
    if (platform::vb::CLng(platform::com::Variant(count)) <= 0) {
        std::cerr << "site_size: the publish answered " << count << "\n";
        return std::nullopt;
    }
    return spent;
}

void report(const char* what, const char* engine, int pages, const char* build, std::optional<double> s) {
    if (!s) {
        std::printf("%-8s %-10s %8d pages  %-5s  failed\n", what, engine, pages, build);
        return;
    }
    std::printf("%-8s %-10s %8d pages  %-5s  %9.2f s  %8.3f ms/page\n", what, engine, pages, build, *s,
                *s * 1000.0 / pages);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    std::string engine = "both", old, only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--publish-in" && i + 1 < argc) {
            try {
                auto s = publishIn(argv[++i]);
                if (!s) return 1;
                std::printf("%.6f\n", *s);
                return 0;
            } catch (const platform::com::ComError& e) {
                std::cerr << "site_size: " << e.description() << "\n";
                return 1;
            }
        }
        if (a == "--pages" && i + 1 < argc) sizes.push_back(std::stoi(argv[++i]));
        else if (a == "--engine" && i + 1 < argc) engine = argv[++i];
        else if (a == "--old" && i + 1 < argc) old = argv[++i];
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else {
            std::cerr << "usage: site_size [--pages N]... [--engine sqlite|postgresql] [--old BUILD] [--only index|publish]\n";
            return 2;
        }
    }
    if (sizes.empty()) sizes = {10000, 100000};
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const char* pg = std::getenv("VORPIX_PG_CONN");
    std::vector<std::pair<const char*, std::string>> engines;
    if (engine == "both" || engine == "sqlite") engines.push_back({"SQLite", ""});
    if ((engine == "both" || engine == "postgresql") && pg && *pg) engines.push_back({"PostgreSQL", pg});
    if (engine == "postgresql" && engines.empty()) {
        std::cerr << "site_size: VORPIX_PG_CONN is not set\n";
        return 2;
    }
    struct Build {
        const char* name;
        fs::path bin;
    };
    std::vector<Build> builds{{"this", here}};
    if (!old.empty()) builds.push_back({"old", fs::path(old) / "bin"});
    try {
        for (const auto& [engineName, server] : engines) {
            for (int pages : sizes) {
                Grown g = grow(pages, server);
                for (const auto& b : builds) {
                    if (only.empty() || only == "index") {
                        fs::remove_all(g.folder / "search" / "html");
                        report("index", engineName, g.pages, b.name,
                               childProcessorSeconds({(b.bin / "vorpix-index").string(), "--install", g.folder.string()}));
                    }
                    if (only.empty() || only == "publish") {
                        std::string out;
                        auto child = childProcessorSeconds({(b.bin / "site_size").string(), "--publish-in", g.folder.string()}, &out);
                        // The publishing process's own share of its time (the set-up of its manager left out).
                        report("publish", engineName, g.pages, b.name,
                               child ? std::optional<double>(std::stod(out)) : std::nullopt);
                    }
                }
                fs::remove_all(g.folder);
                if (!g.database.empty()) {
                    ado::Connection admin;
                    admin.Open(server);
                    admin.Execute("drop database if exists " + g.database + " with (force)");
                }
            }
        }
    } catch (const platform::com::ComError& e) {
        std::cerr << "site_size: " << e.description() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "site_size: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
