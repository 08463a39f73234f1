// WholeDatabase.cpp - created and dropped on a connection to the server's own database.
#include "cms/testsupport/WholeDatabase.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <regex>

#include "platform/ado/Connection.h"

namespace vorpix::testsupport {

WholeDatabase::WholeDatabase(const std::string& suffix) {
    const char* base = std::getenv("VORPIX_PG_CONN");
    if (!base || !*base) return;
    static const std::regex dbname(R"((^|\s)dbname=\S+)");
    if (!std::regex_search(std::string(base), dbname)) return;
    server_ = base;
    name_ = "vrx_whole_" + std::to_string(::getpid()) + "_" + suffix;
    auto c = std::make_shared<platform::ado::Connection>();
    c->Open(server_);
    c->Execute("drop database if exists " + name_ + " with (force)");
    c->Execute("create database " + name_);
    c->Close();
    text_ = std::regex_replace(server_, dbname, "$1dbname=" + name_);
}

WholeDatabase::~WholeDatabase() {
    if (server_.empty()) return;
    try {
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open(server_);
        c->Execute("drop database if exists " + name_ + " with (force)");
        c->Close();
    } catch (...) {
        // a database left behind is the test server's, which goes with its run
    }
}

}  // namespace vorpix::testsupport
