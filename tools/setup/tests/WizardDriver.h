// WizardDriver.h - the wizard window driven headless for the tests: a temporary folder for the
// installation, a copy of the setup files a test may break, and the user's clicks page by page.
#pragma once

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "platform/ado/Connection.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"
#include "tools/setup/frmSetup.h"

namespace tools::setup::testing {

namespace fs = std::filesystem;

// A folder removed with the test.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("vorpix-setup-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // Read-only folders a test made are opened again first.
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The bytes of a file; empty when it cannot be read.
inline std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file and folder below `root`, with the bytes of each file, to tell that a run left
// nothing of itself behind.
inline std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string& entry = out[fs::relative(it->path(), root).string()];
        if (it->is_directory()) {
            entry = "(folder)";
            continue;
        }
        std::stringstream bytes;
        bytes << std::ifstream(it->path(), std::ios::binary).rdbuf();
        entry = bytes.str();
    }
    return out;
}

// The paths whose presence or content differ between two trees.
inline std::vector<std::string> differences(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : a)
        if (!b.count(path) || b.at(path) != bytes) out.push_back(path);
    for (const auto& [path, bytes] : b)
        if (!a.count(path)) out.push_back(path + " (new)");
    return out;
}

// The build's setup files, copied so a test can change them, and a registry of the test's own.
inline SetupSources testSources(const fs::path& under) {
    SetupSources s = defaultSources();
    fs::create_directories(under);
    fs::copy(s.setupFolder, under / "setupfiles", fs::copy_options::recursive);
    s.setupFolder = under / "setupfiles";
    s.registryRoot = under / "registry";
    return s;
}

struct Entries {
    std::string installDir;
    std::string adminPassword = "s3cret pass";
    bool demo = true, frameless = true, components = true;
    bool postgres = false;
    std::string connection, dbUser, dbPassword;
};

class WizardDriver {
public:
    explicit WizardDriver(SetupSources sources)
        : prompt(std::make_shared<platform::ui::ScriptedPrompt>()), form(loop, prompt, std::move(sources)) {
        form.Load();
    }

    // Next from page 0 to `page`, filling each page from the entries; stops early when a check
    // refuses.
    void goTo(int page, const Entries& e) {
        while (form.currentPage < page) {
            const int before = form.currentPage;
            fill(e);
            form.cmdNext->UserClick();
            if (form.currentPage == before) return;
        }
    }
    void fill(const Entries& e) {
        switch (form.currentPage) {
        case 1: form.optCopyright1->UserClick(); break;
        case 2:
            (e.demo ? form.optSite1 : form.optSite2)->UserClick();
            (e.frameless ? form.optSite3 : form.optSite4)->UserClick();
            break;
        case 3:
            form.txtInstallDir->Text(e.installDir);
            form.txtSApassword->Text(e.adminPassword);
            (e.components ? form.optComponents1 : form.optComponents2)->UserClick();
            break;
        case 4:
            form.ComboDB->UserSelect(e.postgres ? 1 : 0);
            form.txtOdbc->Text(e.connection);
            form.txtDBusername->Text(e.dbUser);
            form.txtDBpassword->Text(e.dbPassword);
            break;
        default: break;
        }
    }
    // Start on the summary page and let the timer run every step; true when it completed.
    bool start() {
        form.cmdStart->UserClick();
        loop.RunUntil([&] { return form.cmdExit->Visible(); }, loop.Now() + std::chrono::minutes(1));
        return form.state.setupDone;
    }
    bool install(const Entries& e) {
        goTo(5, e);
        if (form.currentPage != 5) return false;
        return start();
    }

    platform::ui::TestMessageLoop loop;
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt;
    frmSetup form;
};

// The PostgreSQL server of the database suites, when one is given.
inline const char* pgConnection() {
    const char* c = std::getenv("VORPIX_PG_CONN");
    return c && *c ? c : nullptr;
}

// The user and password the connection of VORPIX_PG_CONN logs in with (given in it, by the
// environment or by the password file), for the wizard's boxes, which would otherwise replace
// them. A server that asks for no password is given a stand-in: the wizard wants one.
struct PgLogin {
    std::string user, password;
};
inline PgLogin pgLogin() {
    PgLogin login;
    PGconn* c = PQconnectdb(pgConnection());
    if (c && PQstatus(c) == CONNECTION_OK) {
        login.user = PQuser(c);
        if (const char* pass = PQpass(c)) login.password = pass;
    }
    PQfinish(c);
    if (login.password.empty()) login.password = "unasked";
    return login;
}

// A PostgreSQL schema of the test's own on the server of VORPIX_PG_CONN, dropped afterwards.
class PgSchema {
public:
    PgSchema() {
        static int n = 0;
        name_ = "vsetup_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
        // Cases running side by side would race to add the text type a new database lacks; an
        // installation runs alone.
        try {
            run("create extension if not exists citext");
        } catch (...) {
        }
        run("create schema " + name_);
    }
    ~PgSchema() {
        try {
            run("drop schema " + name_ + " cascade");
        } catch (...) {
        }
    }
    // The connection as given, in its own form (an address, or key=value pairs), with the schema.
    std::string connection() const {
        const std::string given = pgConnection();
        if (given.rfind("postgresql://", 0) == 0 || given.rfind("postgres://", 0) == 0)
            return given + (given.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + name_ + "%2Cpublic";
        return given + " options='-csearch_path=" + name_ + ",public'";
    }

private:
    void run(const std::string& sql) {
        platform::ado::Connection c;
        c.Open(pgConnection());
        c.Execute(sql);
        c.Close();
    }
    std::string name_;
};

}  // namespace tools::setup::testing
