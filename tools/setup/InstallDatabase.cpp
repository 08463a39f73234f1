// InstallDatabase.cpp - the database of a new or demo installation: the schema, the initial rows,
// the interface vocabulary and the administrator's password.
#include "tools/setup/InstallRun.h"

#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

#include "cms/core/Schema.h"
#include "cms/rights/AdminPassword.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"
#include "tools/setup/DemoSite.h"
#include "tools/setup/FileSystem.h"
#include "tools/setup/General.h"

namespace tools::setup {

namespace fs = std::filesystem;
namespace ado = platform::ado;
using platform::vb::LCase;
using platform::vb::Trim;

namespace {

std::string errorText(const std::exception& e) {
    if (auto* com = dynamic_cast<const platform::com::ComError*>(&e)) return com->description();
    return e.what();
}

// The lines of a setup file that carry statements: trimmed, without empty lines and lines that
// begin a comment. nullopt when the file cannot be read.
std::optional<std::vector<std::string>> statementLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        line = Trim(line);
        if (line.empty() || line.rfind("/*", 0) == 0) continue;
        out.push_back(line);
    }
    return out;
}

// The label and text of every line of a vocabulary file written in `code`.
struct VocabLine {
    std::string label, text;
};
std::optional<std::vector<VocabLine>> vocabulary(const fs::path& file, const std::string& code) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<VocabLine> out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::string::size_type start = 0;
        std::string whole = Trim(line);
        for (;;) {
            auto cut = whole.find(';', start);
            fields.push_back(Trim(whole.substr(start, cut == std::string::npos ? std::string::npos : cut - start)));
            if (cut == std::string::npos) break;
            start = cut + 1;
        }
        if (fields.size() < 3 || LCase(fields[1]) != code) continue;
        // The label goes into the statement unquoted: only digits are a label.
        if (fields[0].empty() || fields[0].find_first_not_of("0123456789") != std::string::npos) continue;
        out.push_back({fields[0], fields[2]});
    }
    return out;
}

}  // namespace

std::vector<fs::path> sqliteFiles(const fs::path& db) {
    std::string stem = (db.parent_path() / db.stem()).string();
    std::vector<fs::path> out;
    for (const std::string& base : {db.string(), stem + "-audit.db"})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) out.emplace_back(base + suffix);
    return out;
}

// Opens the run's connection; false (and the failure set) when it does not open.
static bool openConnection(WizardRunState& state, const std::string& text, ado::Connection& c, ado::OpenMode mode) {
    try {
        c.Open(text, state.dbLogin, state.dbPassword, mode);
        return c.IsOpen();
    } catch (const std::exception& e) {
        state.fail("could not connect to the Vorpix database", errorText(e));
        return false;
    }
}

void InstallRun::createDatabase() {
    if (state_.setupFailed) return;
    const fs::path data = sources_.setupFolder / "vorpix_setupDBdata.sql";
    const fs::path demoData = sources_.setupFolder / "vorpix_demoDBdata.sql";
    std::error_code ec;
    if (!fs::is_regular_file(data, ec) || (choice_.demoSite && !fs::is_regular_file(demoData, ec))) {
        state_.fail("could not find the database setup files");
        return;
    }

    // A SQLite database is a file of this installation: made here, and removed again when its
    // creation fails, so a failed run leaves no half-made database behind.
    const bool sqlite = state_.engine == ado::Engine::SQLite;
    const fs::path dbFile = install() / "vorpix.db";
    if (sqlite && fs::exists(dbFile, ec)) {
        state_.fail("could not create the Vorpix database tables", dbFile.string() + " exists already");
        return;
    }
    auto removeFiles = [&] {
        if (!sqlite) return;
        for (const auto& f : sqliteFiles(dbFile)) fs::remove(f, ec);
    };
    if (sqlite)
        for (const auto& f : sqliteFiles(dbFile))
            if (std::string error = FileSystem::removePath(state_, f); !error.empty()) {
                state_.fail("could not create the Vorpix database tables", error);
                return;
            }

    auto connection = std::make_shared<ado::Connection>();
    ado::Connection& c = *connection;
    if (!openConnection(state_, connectionText(), c, ado::OpenMode::CreateIfMissing)) {
        removeFiles();
        return;
    }
    // The tables made on a database server go again when a later step fails (a SQLite database
    // is a file of the installation, taken back with it).
    if (std::string error; !sqlite && !state_.journal.noteTables({connectionText(), state_.dbLogin, state_.dbPassword}, error)) {
        c.Close();
        state_.fail("could not create the Vorpix database tables", error);
        return;
    }
    // Each stage names the message its failure gives; the first failure rolls everything back.
    std::string stage;
    std::string mark;
    try {
        c.BeginTrans();
        stage = "could not create the Vorpix database tables";
        // The tables come from the schema's one description in the code, written for the engine at
        // hand, not from a script of batches: so there is no "go" line to end a batch, no "/*" line
        // to pass over and no "[db_login]" to fill in. The database user owns what it creates, on
        // both engines, so nothing names it. The setup folder's scripts hold only the rows.
        for (const auto& s : vorpix::Schema::statements(c.engine())) c.Execute(s);
        if (!sqlite) mark = RunJournal::tablesMark(c);

        stage = "could not initialize the Vorpix database tables";
        std::vector<fs::path> scripts{data};
        if (choice_.demoSite) scripts.push_back(demoData);
        for (const auto& script : scripts) {
            auto lines = statementLines(script);
            if (!lines) throw std::runtime_error("cannot read " + script.string());
            for (const auto& line : *lines) c.Execute(line);
        }
        if (choice_.demoSite) addDemoRows(connection);
        // The rows above carry their own ids: the next ids the database hands out follow them.
        vorpix::Schema::moveIdentitiesPastHighest(c);

        stage = "could not initialize the Vorpix default interface";
        auto en = vocabulary(sources_.setupFolder / "vorpix_interface_EN.csv", "en");
        if (!en) throw std::runtime_error("cannot read vorpix_interface_EN.csv");
        for (const auto& v : *en)
            c.Execute("insert into VORPIX_INTERFACE_VOCAB (lang_label, lang_vocab1) values(" + v.label + ",N'" +
                      General::sqlQuote(v.text) + "')");
        struct Other {
            const char* file;
            const char* code;
            const char* column;
            const char* message;
        } others[] = {
            {"vorpix_interface_DE.csv", "de", "lang_vocab3", "could not initialize the Vorpix default interface"},
            {"vorpix_interface_FR.csv", "fr", "lang_vocab4", "could not initialize the French interface"},
        };
        for (const auto& o : others) {
            stage = o.message;
            auto lines = vocabulary(sources_.setupFolder / o.file, o.code);
            if (!lines) throw std::runtime_error(std::string("cannot read ") + o.file);
            for (const auto& v : *lines) {
                // A text whose label has no English row is dropped.
                ado::Recordset rs;
                rs.Open("select id from VORPIX_INTERFACE_VOCAB where lang_label = " + v.label, connection);
                bool found = !rs.Eof();
                rs.Close();
                if (found)
                    c.Execute(std::string("update VORPIX_INTERFACE_VOCAB set ") + o.column + " = N'" + General::sqlQuote(v.text) +
                              "' where lang_label = " + v.label);
            }
        }
        c.CommitTrans();
        if (!sqlite) state_.journal.tablesMade(mark);
        // The planner's figures of the new rows: the database is whole without them (the server
        // then plans without), so their failure fails nothing.
        try {
            vorpix::Schema::gatherStatistics(c);
        } catch (const std::exception&) {
            platform::com::passOver("the database serves without the planner's figures of its new rows");
        }
        c.Close();
    } catch (const std::exception& e) {
        try {
            if (c.InTransaction()) c.RollbackTrans();
            c.Close();
        } catch (...) {
            platform::com::passOver("the connection is left to close with the program");
        }
        removeFiles();
        state_.fail(stage, errorText(e));
        return;
    }
}

void InstallRun::writeDemoSearch() {
    if (state_.setupFailed) return;
    auto connection = std::make_shared<ado::Connection>();
    if (!openConnection(state_, connectionText(), *connection, ado::OpenMode::Existing)) return;
    try {
        writeDemoSearchMirror(install(), connection);
        connection->Close();
    } catch (const std::exception& e) {
        state_.fail("could not write the Vorpix demo's search pages", errorText(e));
    }
}

void InstallRun::configureDemoDatabase() {
    if (state_.setupFailed) return;
    auto connection = std::make_shared<ado::Connection>();
    ado::Connection& c = *connection;
    if (!openConnection(state_, connectionText(), c, ado::OpenMode::Existing)) return;
    std::string detail;
    c.BeginTrans();
    for (const char* table : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"}) {
        try {
            c.Execute(std::string("update ") + table + " set template = 0 where template = -1");
        } catch (const std::exception& e) {
            if (detail.empty()) detail = errorText(e);
        }
    }
    try {
        if (detail.empty()) c.CommitTrans();
        else c.RollbackTrans();
        c.Close();
    } catch (const std::exception& e) {
        if (detail.empty()) detail = errorText(e);
    }
    if (!detail.empty()) state_.fail("could not configure the Vorpix demo database", detail);
}

void InstallRun::setAdminPassword() {
    if (state_.setupFailed) return;
    auto connection = std::make_shared<ado::Connection>();
    ado::Connection& c = *connection;
    if (!openConnection(state_, connectionText(), c, ado::OpenMode::Existing)) return;
    try {
        c.BeginTrans();
        // The salted hash of the rights subsystem is what the login compares; the password itself
        // is stored nowhere.
        std::string hash = vorpix::rights::adminPasswordHash(state_.adminPassword);
        c.Execute("update VORPIX_LOGINS set password = N'" + General::sqlQuote(hash) + "' where username = N'" +
                  General::sqlQuote(state_.adminUser) + "'");
        c.CommitTrans();
        c.Close();
    } catch (const std::exception& e) {
        try {
            if (c.InTransaction()) c.RollbackTrans();
        } catch (...) {
            platform::com::passOver("the transaction is left to the connection's end");
        }
        state_.fail("could not modify the sa password", errorText(e));
    }
}

}  // namespace tools::setup
