// OldInstallation.cpp - the test installations of the upgrade.
#include "tools/upgrade/tests/OldInstallation.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "cms/core/Schema.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"
#include "tools/setup/InstallRun.h"
#include "tools/upgrade/CopyTables.h"

namespace tools::upgrade::testing {

namespace fs = std::filesystem;
using platform::com::Variant;
using vorpix::ColumnKind;

// Builds the two ends of an upgrade on disk and in a database. Site pairs a temporary folder and
// its start-up file with a test database, but leaves the tables empty; fillOldDatabase is a
// separate call that gives them their 3.0 shape and rows. NewInstallation runs the installation
// wizard and connects to what it made. fixtureValue is the one source of the rows' values and
// depends only on its arguments, so a test can compute the expected value again after a copy and
// compare the two through shown.
TempFolder::TempFolder() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("vorpix-upgrade-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
}

// The error code overload keeps a failed removal from throwing, which in a destructor would end
// the test program.
TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Replaces an earlier start-up file. Binary mode keeps the CR LF line ends as written, and the
// install path gets a closing slash.
void writeStartupFile(const fs::path& folder, const std::string& dll, const std::string& dataSource) {
    fs::create_directories(folder / "wwwroot");
    std::ofstream out(folder / "wwwroot" / "global.asa", std::ios::binary | std::ios::trunc);
    out << "<SCRIPT LANGUAGE=VBScript RUNAT=Server>\r\n"
        << "Sub Application_OnStart\r\n"
        << "  Application(\"vorpix_install_path\") = \"" << folder.string() << "/\"\r\n"
        << "  Application(\"vorpix_odbc\") = \"" << dataSource << "\"\r\n"
        << "  Application(\"vorpix_odbc_user\") = \"\"\r\n"
        << "  Application(\"vorpix_odbc_password\") = \"\"\r\n"
        << "  Application(\"vorpix_dll\") = \"" << dll << "\"\r\n"
        << "End Sub\r\n</SCRIPT>\r\n";
}

namespace {

const int kIds[] = {5, 7, 9};

bool numberKind(ColumnKind k) {
    return k == ColumnKind::Id || k == ColumnKind::Short || k == ColumnKind::Flag || k == ColumnKind::Integer ||
           k == ColumnKind::LoginId;
}

}  // namespace

// The table and column must exist in the schema, since both lookups are used unchecked. The order
// of the tests matters: the form decides first, then the NULL of the last row, and only then the
// column's kind, so a number column of form t is NULL in row 2 as well.
Variant fixtureValue(const TableCopy& copy, const CopyColumn& column, int row) {
    const auto* schema = vorpix::Schema::table(copy.table);
    const auto* target = schema->column(column.name);
    const bool last = row == 2;
    // Differs from the 16 that the copy writes for a language's charset_id, so a value carried
    // over by mistake would show.
    if (column.form == ValueForm::constant) return Variant(std::int32_t{3});
    // Row 0 gives 2024-01-10 10:20:30 and row 1 gives 2024-02-11 10:21:30; month, day and minute
    // all move with the row.
    if (column.form == ValueForm::d)
        return last ? Variant(platform::com::Null) : Variant(platform::vb::CDate(Variant("2024-0" + std::to_string(row + 1) + "-1" +
                                                                           std::to_string(row) + " 10:2" +
                                                                           std::to_string(row) + ":30")));
    // Form n is left out because the copy raises an error on NULL there.
    const bool nullable =
        last && (column.form == ValueForm::t || column.form == ValueForm::u || column.form == ValueForm::s);
    if (nullable) return Variant(platform::com::Null);
    if (numberKind(target->kind)) {
        // Flags run 0, 1, 0 over the three rows, so both states are copied.
        if (target->kind == ColumnKind::Flag) return Variant(std::int32_t{row % 2});
        return Variant(std::int32_t{kIds[row]});
    }
    if (target->kind == ColumnKind::Day) return Variant("2024010" + std::to_string(row + 1));
    if (target->kind == ColumnKind::DateTime) return Variant("2024-01-0" + std::to_string(row + 1) + " 08:00:00");
    // Site and language codes stay short; every other text carries an apostrophe and non-ASCII.
    return Variant(column.sourceName() + " O'Brien \xC3\xA9t\xC3\xA9 \xE2\x9C\x93 " + std::to_string(kIds[row]));
}

// Works once per database: a second call would fail at the rename, as functie is gone by then. The
// rename precedes the inserts because they use the old column names.
void fillOldDatabase(platform::ado::Connection& conn) {
    conn.Execute("alter table VORPIX_USERS rename column functie to function");
    for (const TableCopy& copy : copyTables()) {
        for (int row = 0; row < 3; ++row) {
            std::string names, values;
            for (const CopyColumn& c : copy.columns) {
                // The copy reads no source column for a constant, so the old value is stored under
                // the column's own name.
                const std::string name = c.form == ValueForm::constant ? c.name : c.sourceName();
                const Variant v = fixtureValue(copy, c, row);
                if (!names.empty()) {
                    names += ", ";
                    values += ", ";
                }
                names += name;
                if (v.isNull()) {
                    values += "NULL";
                } else if (v.isNumber()) {
                    values += platform::vb::CStr(v);
                } else if (v.type() == platform::com::VarType::Date) {
                    values += "'" + platform::vb::Format(v, "yyyy-mm-dd hh:nn:ss") + "'";
                } else {
                    // The N prefix marks a national character literal for the letters outside
                    // ASCII; sqlQuote deals with the apostrophes inside, and the enclosing quotes
                    // are added here.
                    values += "N'" + sqlQuote(v.asString()) + "'";
                }
            }
            conn.Execute("insert into " + copy.table + " (" + names + ") values (" + values + ")");
        }
    }
}

// NULL is tested first so that it stays distinct from an empty text. Dates use the pattern
// fillOldDatabase writes.
std::string shown(const Variant& value) {
    if (value.isNull()) return "NULL";
    if (value.type() == platform::com::VarType::Date) return platform::vb::Format(value, "yyyy-mm-dd hh:nn:ss");
    return platform::vb::CStr(value);
}

// conn is made from db, so db must stay declared before it in the struct.
Site::Site(platform::ado::Engine engine, const std::string& dll) : db(engine), conn(db.connect()) {
    writeStartupFile(folder.path, dll, db.connectionText());
}

NewInstallation::NewInstallation(platform::ado::Engine engine) {
    tools::setup::WizardRunState state;
    state.installDir = dir();
    state.adminUser = "sa";
    state.adminPassword = "new site";
    state.engine = engine;
    if (engine == platform::ado::Engine::PostgreSQL) {
        schema = std::make_unique<vorpix::testsupport::TestDatabase>(engine, false);
        state.dbConnection = schema->connectionText();
    }
    tools::setup::SetupSources sources = tools::setup::defaultSources();
    // Keeps the run's registry inside the temporary folder, so it is removed with the rest.
    sources.registryRoot = folder.path / "registry";
    tools::setup::InstallRun run(state, {.demoSite = false, .frameless = true, .installComponents = false}, sources);
    // The members built so far are destroyed when this throws, so the temporary folder goes too.
    if (!run.runAll()) throw std::runtime_error("the wizard's run failed: " + state.failMessage + " - " + state.failDetail);
    connectionText = run.connectionText();
    conn = std::make_shared<platform::ado::Connection>();
    conn->Open(connectionText);
}

}  // namespace tools::upgrade::testing
