// SqliteDriver.cpp - the SQLite engine: WAL mode synchronised at checkpoints, a busy time-out,
// and the attached file of the tables that are written apart (the audit trail).
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <new>

#include "platform/ado/AdoError.h"
#include "platform/ado/DateText.h"
#include "platform/ado/Driver.h"

namespace platform::ado::detail {

namespace {

constexpr std::string_view kEngine = "SQLite";
constexpr int kBusyTimeoutMs = 5000;

ColumnKind kindFromDeclared(const char* declared) {
    if (!declared) return ColumnKind::Unknown;
    std::string d(declared);
    for (auto& c : d) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
    if (has("BOOL")) return ColumnKind::Boolean;
    if (has("SMALLINT") || has("TINYINT")) return ColumnKind::Short;
    if (has("BIGINT")) return ColumnKind::Wide;
    if (has("INT")) return ColumnKind::Long;
    if (has("DATE") || has("TIME")) return ColumnKind::DateTime;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return ColumnKind::Text;
    if (has("BLOB")) return ColumnKind::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) return ColumnKind::Double;
    return ColumnKind::Unknown;
}

struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

[[noreturn]] void fail(sqlite3* db) { raiseEngineError(kEngine, sqlite3_errmsg(db)); }

StatementPtr prepare(sqlite3* db, const std::string& sql, const Params& params) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) fail(db);
    StatementPtr st(raw);
    if (!st) raiseEngineError(kEngine, "the statement is empty");
    for (std::size_t i = 0; i < params.size(); ++i) {
        const com::Variant& v = params[i];
        int n = static_cast<int>(i) + 1, rc = SQLITE_OK;
        // Values are bound static: the caller keeps params alive for the statement's life.
        switch (v.type()) {
        case com::VarType::Empty:
        case com::VarType::Null: rc = sqlite3_bind_null(raw, n); break;
        case com::VarType::Boolean: rc = sqlite3_bind_int(raw, n, v.asBool() ? 1 : 0); break;
        case com::VarType::Integer: rc = sqlite3_bind_int(raw, n, v.asInteger()); break;
        case com::VarType::Long: rc = sqlite3_bind_int(raw, n, v.asLong()); break;
        case com::VarType::Double: rc = sqlite3_bind_double(raw, n, v.asDouble()); break;
        case com::VarType::Date: {
            std::string text = dateToText(v.asDate());
            rc = sqlite3_bind_text(raw, n, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case com::VarType::String:
            rc = sqlite3_bind_text(raw, n, v.asString().data(), static_cast<int>(v.asString().size()), SQLITE_STATIC);
            break;
        case com::VarType::Bytes:
            rc = v.asBytes().empty()
                     ? sqlite3_bind_zeroblob(raw, n, 0)
                     : sqlite3_bind_blob(raw, n, v.asBytes().data(), static_cast<int>(v.asBytes().size()), SQLITE_STATIC);
            break;
        default: raiseAdoError(adoerr::kDataConversion, "ado.Field", v.typeName() + " cannot be stored in a column");
        }
        if (rc != SQLITE_OK) fail(db);
    }
    return st;
}

class SqliteRows final : public Rows {
public:
    SqliteRows(sqlite3* db, StatementPtr st, Params params) : db_(db), st_(std::move(st)), params_(std::move(params)) {
        int n = sqlite3_column_count(st_.get());
        columns_.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(st_.get(), i);
            columns_.push_back({name ? name : "", kindFromDeclared(sqlite3_column_decltype(st_.get(), i))});
        }
    }

    const std::vector<ColumnInfo>& columns() const override { return columns_; }

    bool next() override {
        if (done_) return false;
        int rc = sqlite3_step(st_.get());
        if (rc == SQLITE_ROW) return true;
        done_ = true;
        if (rc != SQLITE_DONE) fail(db_);
        return false;
    }

    com::Variant value(std::size_t column) const override {
        sqlite3_stmt* s = st_.get();
        int i = static_cast<int>(column);
        ColumnKind kind = columns_[column].kind;
        if (kind == ColumnKind::Text) {
            // A text column holds text or NULL (its affinity turns numbers into text): one call
            // less for the commonest value.
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            if (p) return com::Variant(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
            if (sqlite3_errcode(db_) == SQLITE_NOMEM) throw std::bad_alloc();
            return com::Variant(com::Null);
        }
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL: return com::Variant(com::Null);
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(s, i);
            if (kind == ColumnKind::Double || kind == ColumnKind::DateTime) return com::Variant(static_cast<double>(v));
            return integerValue(v, kind);
        }
        case SQLITE_FLOAT: return com::Variant(sqlite3_column_double(s, i));
        case SQLITE_TEXT: {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            std::string_view text(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
            if (kind == ColumnKind::DateTime)
                if (auto d = textToDate(text)) return com::Variant(*d);
            return com::Variant(text);
        }
        default: {
            auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
            int n = sqlite3_column_bytes(s, i);
            return com::Variant(com::Bytes(p, p + n));
        }
        }
    }

private:
    sqlite3* db_;
    StatementPtr st_;
    Params params_;
    std::vector<ColumnInfo> columns_;
    bool done_ = false;
};

// The attached file beside the main one: "x.db" keeps its apart tables in "x-audit.db".
std::string apartFile(const std::string& path) {
    if (path.empty() || path == ":memory:") return ":memory:";
    bool db = path.size() > 3 && path.compare(path.size() - 3, 3, ".db") == 0;
    return (db ? path.substr(0, path.size() - 3) : path) + "-audit.db";
}

// The main file exists, so its companion may be made: an attach never creates files when the
// main file was opened without creating it.
void makeApartFile(const std::string& file) {
    if (file == ":memory:") return;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string msg = rc == SQLITE_OK ? "" : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) raiseEngineError(kEngine, msg + " (" + file + ")");
}

// Which file a path names now; a file replaced at the same path is another file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || path == ":memory:" || ::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

class SqliteDriver final : public Driver {
public:
    SqliteDriver(const std::string& path, bool create) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close_v2(db_);
            db_ = nullptr;
            raiseEngineError(kEngine, msg + " (" + path + ")");
        }
        try {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
            // In WAL mode "NORMAL" syncs at checkpoints only, not at every commit: the files stay
            // sound after a crash or power cut, which may lose only the last transactions.
            execute("PRAGMA journal_mode=WAL");
            execute("PRAGMA synchronous=NORMAL");
            std::string apart = apartFile(path);
            makeApartFile(apart);
            execute("ATTACH DATABASE ?1 AS " + std::string(kApartSchema), {com::Variant(apart)});
            execute("PRAGMA " + std::string(kApartSchema) + ".journal_mode=WAL");
            execute("PRAGMA " + std::string(kApartSchema) + ".synchronous=NORMAL");
            path_ = path;
            apart_ = apart;
            mainFile_ = identityOf(path);
            apartFile_ = identityOf(apart);
        } catch (...) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~SqliteDriver() override {
        if (db_) sqlite3_close_v2(db_);
    }

    Engine engine() const override { return Engine::SQLite; }

    std::int64_t execute(const std::string& sql, const Params& params) override {
        StatementPtr st = prepare(db_, sql, params);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(db_);
        return sqlite3_stmt_readonly(st.get()) ? 0 : sqlite3_changes64(db_);
    }

    std::unique_ptr<Rows> query(const std::string& sql, const Params& params) override {
        // The rows keep their own copy of the values bound to the statement.
        Params kept = params;
        StatementPtr st = prepare(db_, sql, kept);
        return std::make_unique<SqliteRows>(db_, std::move(st), std::move(kept));
    }

    com::Variant insertReturningKey(const std::string& sql, const Params& params) override {
        execute(sql, params);
        return com::Variant(static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_)));
    }

    void identityInsert(const std::string&, bool) override {
        // SQLite stores a supplied value in the numbering column at any time and numbers new rows
        // after the highest one, so there is nothing to switch.
    }

    void begin() override {
        // Take the write lock of the main file at once (waiting up to the busy time-out), so that
        // a unit of work never fails half way when another writer committed between its first
        // read and its first write. "BEGIN IMMEDIATE" would lock the attached file as well and
        // make an audit entry wait for this transaction; rewriting the main file's user version
        // with its own value locks the main file alone.
        auto rows = query("PRAGMA main.user_version", {});
        rows->next();
        std::string version = std::to_string(rows->value(0).type() == com::VarType::Long ? rows->value(0).asLong() : 0);
        rows.reset();
        execute("BEGIN");
        try {
            execute("PRAGMA main.user_version = " + version);
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    void commit() override { execute("COMMIT"); }
    void rollback() override { execute("ROLLBACK"); }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    std::string_view rowKey() const override { return "rowid"; }
    std::string placeholder(int n) const override { return "?" + std::to_string(n); }
    bool reusable() const override {
        // A database in memory is new at every opening; a file deleted or replaced since is not
        // the database the path names any more.
        return !inTransaction() && mainFile_.known && apartFile_.known && identityOf(path_) == mainFile_ &&
               identityOf(apart_) == apartFile_;
    }

private:
    std::int64_t execute(const std::string& sql) { return execute(sql, Params{}); }
    sqlite3* db_ = nullptr;
    std::string path_, apart_;
    FileIdentity mainFile_, apartFile_;
};

}  // namespace

std::unique_ptr<Driver> openSqlite(const std::string& path, bool createIfMissing) {
    return std::make_unique<SqliteDriver>(path, createIfMissing);
}

}  // namespace platform::ado::detail
