// SqliteDriver.cpp - the SQLite engine: WAL mode synchronised at checkpoints, a busy time-out,
// and the attached file of the tables that are written apart (the audit trail).
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <list>
#include <new>
#include <unordered_map>

#include "platform/ado/AdoError.h"
#include "platform/ado/BoundValues.h"
#include "platform/ado/DateText.h"
#include "platform/ado/Driver.h"
#include "platform/ado/HashedText.h"

namespace platform::ado::detail {

namespace {

constexpr std::string_view kSqlite = "SQLite";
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

// Whether the system's reason of the engine's last failure, or the disk of `file`, says there is
// no room left.
bool lacksRoom(sqlite3* db, const std::string& file) {
    const int system = db ? sqlite3_system_errno(db) : 0;
    if (system == ENOSPC || system == EDQUOT) return true;
    if (file.empty() || file == ":memory:") return false;
    struct statvfs disk {};
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return ::statvfs(folder.empty() ? "." : folder.c_str(), &disk) == 0 && disk.f_bavail == 0;
}

// The engine's message; where it hides a full disk behind another word (the index of its
// write-ahead log that cannot grow says "disk I/O error"), the system's reason follows it.
std::string sqliteMessage(sqlite3* db) {
    std::string message = sqlite3_errmsg(db);
    const int code = sqlite3_errcode(db);
    const int system = sqlite3_system_errno(db);
    if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && (system == ENOSPC || system == EDQUOT))
        message += std::string(" (") + std::strerror(system) + ")";
    return message;
}

[[noreturn]] void raiseSqliteError(sqlite3* db) { raiseEngineError(kSqlite, sqliteMessage(db)); }

void bindParams(sqlite3* db, sqlite3_stmt* raw, const Params& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const com::Variant& v = params[i];
        int n = static_cast<int>(i) + 1, rc = SQLITE_OK;
        // Values are bound static: the caller keeps params alive until the statement is reset.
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
        if (rc != SQLITE_OK) raiseSqliteError(db);
    }
}

// The statements of one connection, kept prepared by their SQL text after a run for the next
// run of the same text (the library's statements are few dozen texts, their values bound). A
// statement is out while it runs or its rows are read, and comes back reset with its values
// unbound, so a kept statement holds no read snapshot and no lock. A text run twice at once gets
// a second statement, which is finalized when it comes back. At most kMaxKept are kept; beyond
// that the one unused longest makes room (the first of the kept in order of use, found at one
// look), so the texts of the requests now being served stay prepared however many one-off texts
// (the schema, administration) ran before. Used by the connection's one thread at a time, like
// the connection itself.
class StatementCache {
public:
    static constexpr std::size_t kMaxKept = 128;
    struct Statement {
        sqlite3_stmt* st = nullptr;
        // Its place among the kept in order of use, while it is kept.
        std::list<const TextKey*>::iterator use = {};
        // The columns it answers, as of its preparation numbered `prepared` (the engine
        // prepares a statement anew when its tables change, and the columns may change with it).
        std::shared_ptr<const std::vector<ColumnInfo>> columns = {};
        int prepared = -1;
    };
    // Keyed with the text's hash, so that a statement put back is not hashed again.
    using Kept = std::unordered_map<TextKey, Statement, TextKeyHash, TextKeyEqual>;

    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache() { close(); }

    // A statement out of the cache; comes back (or is finalized) when it goes.
    class Lease {
    public:
        Lease() = default;
        Lease(std::shared_ptr<StatementCache> home, Kept::node_type node)
            : home_(std::move(home)), node_(std::move(node)) {}
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) noexcept = default;
        ~Lease() {
            if (node_ && home_) home_->giveBack(std::move(node_));
        }
        sqlite3_stmt* get() const { return node_ ? node_.mapped().st : nullptr; }
        Statement& statement() { return node_.mapped(); }

    private:
        std::shared_ptr<StatementCache> home_;
        Kept::node_type node_;
    };

    static Lease take(const std::shared_ptr<StatementCache>& cache, HashedText text) {
        auto& kept = cache->kept_;
        if (auto it = kept.find(text); it != kept.end()) {
            cache->byUse_.erase(it->second.use);
            return Lease(cache, kept.extract(it));
        }
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(cache->db_, text.text.data(), static_cast<int>(text.text.size()), &raw, &tail) != SQLITE_OK)
            raiseSqliteError(cache->db_);
        if (!raw) raiseEngineError(kSqlite, "the statement is empty");
        Kept one;
        one.emplace(TextKey(text), Statement{raw});
        return Lease(cache, one.extract(one.begin()));
    }

    // Finalizes the kept statements; statements still out are finalized when they come back.
    void close() {
        for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.st);
        kept_.clear();
        byUse_.clear();
        db_ = nullptr;
    }

private:
    void giveBack(Kept::node_type node) {
        sqlite3_stmt* st = node.mapped().st;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (!db_) {
            sqlite3_finalize(st);
            return;
        }
        // One look for the text: put back, unless it was run twice at once and is kept already.
        auto put = kept_.insert(std::move(node));
        if (!put.inserted) {
            sqlite3_finalize(put.node.mapped().st);
            return;
        }
        put.position->second.use = byUse_.insert(byUse_.end(), &put.position->first);
        if (kept_.size() > kMaxKept) {  // the one put back is the newest and stays
            auto oldest = kept_.find(*byUse_.front());  // its hash kept with it
            byUse_.pop_front();
            sqlite3_finalize(oldest->second.st);
            kept_.erase(oldest);
        }
    }

    sqlite3* db_;
    Kept kept_;
    std::list<const TextKey*> byUse_;  // the kept, the one used longest ago first
};

class SqliteRows final : public Rows {
public:
    // Reads the first row at once: a kept statement whose tables changed is prepared anew by
    // its first step, and the columns it answers are known only after that. The values bound
    // are the caller's (copied) or a bound statement's (shared).
    SqliteRows(sqlite3* db, StatementCache::Lease st, Params params)
        : db_(db), own_(std::move(params)), st_(std::move(st)) {
        start();
    }
    SqliteRows(sqlite3* db, StatementCache::Lease st, std::shared_ptr<const BoundStatement> bound)
        : db_(db), bound_(std::move(bound)), params_(&bound_->values), st_(std::move(st)) {
        start();
    }

    void start() {
        bindParams(db_, st_.get(), *params_);
        int rc = sqlite3_step(st_.get());
        if (rc == SQLITE_ROW) {
            pending_ = true;
        } else {
            done_ = true;
            if (rc != SQLITE_DONE) raiseSqliteError(db_);
        }
        // The columns of a kept statement are read once per preparation, not at every run.
        auto& kept = st_.statement();
        const int prepared = sqlite3_stmt_status(st_.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
        if (!kept.columns || kept.prepared != prepared) {
            auto columns = std::make_shared<std::vector<ColumnInfo>>();
            int n = sqlite3_column_count(st_.get());
            columns->reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const char* name = sqlite3_column_name(st_.get(), i);
                columns->push_back({name ? name : "", kindFromDeclared(sqlite3_column_decltype(st_.get(), i))});
            }
            kept.columns = std::move(columns);
            kept.prepared = prepared;
        }
        columns_ = kept.columns;
    }

    const std::vector<ColumnInfo>& columns() const override { return *columns_; }
    std::shared_ptr<const std::vector<ColumnInfo>> sharedColumns() const override { return columns_; }

    bool next() override {
        if (pending_) {
            pending_ = false;
            return true;
        }
        if (done_) return false;
        int rc = sqlite3_step(st_.get());
        if (rc == SQLITE_ROW) return true;
        done_ = true;
        if (rc != SQLITE_DONE) raiseSqliteError(db_);
        return false;
    }

    // The texts, the commonest values, made in their place.
    void appendRest(std::pmr::vector<com::Variant>& out) override {
        const std::size_t width = columns_->size();
        while (next())
            for (std::size_t c = 0; c < width; ++c) {
                if ((*columns_)[c].kind != ColumnKind::Text) {
                    out.push_back(value(c));
                    continue;
                }
                std::string_view t;
                if (text(c, t))
                    out.emplace_back(t);
                else
                    out.emplace_back(com::Null);
            }
    }

    com::Variant value(std::size_t column) const override {
        sqlite3_stmt* s = st_.get();
        int i = static_cast<int>(column);
        ColumnKind kind = (*columns_)[column].kind;
        if (kind == ColumnKind::Text) {
            std::string_view t;
            if (text(column, t)) return com::Variant(t);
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
    // The value of a text column: its text, or false for NULL. A text column holds text or NULL
    // (its affinity turns numbers into text): one call less for the commonest value.
    bool text(std::size_t column, std::string_view& t) const {
        sqlite3_stmt* s = st_.get();
        const int i = static_cast<int>(column);
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        if (p) {
            t = std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
            return true;
        }
        if (sqlite3_errcode(db_) == SQLITE_NOMEM) throw std::bad_alloc();
        return false;
    }

    sqlite3* db_;
    std::shared_ptr<const BoundStatement> bound_;
    Params own_;
    const Params* params_ = &own_;
    StatementCache::Lease st_;  // goes (reset) before the values: they are bound static
    std::shared_ptr<const std::vector<ColumnInfo>> columns_;
    bool pending_ = false, done_ = false;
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
    std::string msg = rc == SQLITE_OK ? "" : (db ? sqliteMessage(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) raiseEngineError(kSqlite, msg + " (" + file + ")");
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

// A file beside the database that holds what the database file alone lacks: a write-ahead log
// with frames in it, or a rollback journal left by a writer that stopped.
bool holdsMore(const std::string& file) {
    struct stat st {};
    return (::stat((file + "-wal").c_str(), &st) == 0 && st.st_size > 0) || ::stat((file + "-journal").c_str(), &st) == 0;
}

// A URI that opens `path` read-only and, since nothing beside the file holds more, as a file that
// does not change: the engine then makes no lock or index file beside it.
std::string unchangingFileUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?mode=ro&immutable=1";
}

// Opens the engine's handle on `name`; the engine's message and `path` on failure.
sqlite3* openHandle(const std::string& name, int flags, const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) return db;
    std::string msg = db ? sqliteMessage(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    raiseEngineError(kSqlite, msg + " (" + path + ")");
}

class SqliteDriver final : public Driver {
public:
    SqliteDriver(const std::string& path, OpenMode mode) {
        if (mode == OpenMode::ReadOnly) {
            openReadOnly(path);
            return;
        }
        const bool create = mode == OpenMode::CreateIfMissing;
        db_ = openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0), path);
        cache_ = std::make_shared<StatementCache>(db_);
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
            // A database whose disk is full cannot take its write-ahead log in (its index file
            // is not to be made): it is read as it stands, and every write is refused, saying why.
            const bool full = mode == OpenMode::Existing && lacksRoom(db_, path);
            cache_->close();
            sqlite3_close_v2(db_);
            db_ = nullptr;
            if (!full) throw;
            openReadOnly(path);
            readOnlyWhy_ = "there is no room left on the disk of " + path + " (" + std::strerror(ENOSPC) +
                           "), so the database is open for reading only";
        }
    }
    ~SqliteDriver() override {
        if (db_) {
            // Rows still open finalize their statements when they go; the handle waits for them.
            cache_->close();
            sqlite3_close_v2(db_);
        }
        if (!privateCopy_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(privateCopy_, ec);
        }
    }

    Engine engine() const override { return Engine::SQLite; }

    std::int64_t execute(const std::string& sql, const Params& params) override {
        if (auto bound = chosen(bindValues(sql, params, Engine::SQLite)))
            return run(HashedText(bound->text, bound->textHash), bound->values);
        return run(HashedText(sql), params);
    }

    std::unique_ptr<Rows> query(const std::string& sql, const Params& params) override {
        // The rows keep the values bound to the statement alive: their own copy, or the bound
        // statement shared.
        if (auto bound = chosen(bindValues(sql, params, Engine::SQLite))) {
            auto st = StatementCache::take(cache_, HashedText(bound->text, bound->textHash));
            return std::make_unique<SqliteRows>(db_, std::move(st), std::move(bound));
        }
        return std::make_unique<SqliteRows>(db_, StatementCache::take(cache_, HashedText(sql)), params);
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
    // Deferred: the main file is only read, so its writers neither wait for this one nor are
    // waited for, and the commit writes one file.
    void beginApart() override { execute("BEGIN"); }
    void commit() override { execute("COMMIT"); }
    // A deferred transaction that only reads: the files' read locks are taken once, at the first
    // read, instead of for every statement, and nothing is locked for writing.
    void beginRead() override {
        if (inTransaction()) return;
        execute("BEGIN");
        reading_ = true;
    }
    void endRead() override {
        if (reading_ && inTransaction()) execute("COMMIT");
        reading_ = false;
    }
    void rollback() override { execute("ROLLBACK"); }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    void waitForLocks(bool wait) override { sqlite3_busy_timeout(db_, wait ? kBusyTimeoutMs : 0); }
    std::string_view rowKey() const override { return "rowid"; }
    std::string placeholder(int n) const override { return "?" + std::to_string(n); }
    std::string readOnlyBecause() const override { return readOnlyWhy_; }
    bool reusable() const override {
        // A database in memory is new at every opening; a file deleted or replaced since is not
        // the database the path names any more.
        return !inTransaction() && mainFile_.known && apartFile_.known && identityOf(path_) == mainFile_ &&
               identityOf(apart_) == apartFile_;
    }

private:
    std::int64_t execute(const std::string& sql) { return execute(sql, Params{}); }

    // The binding to run: its list of numbers as comparisons where the column holds no texts.
    std::shared_ptr<const BoundStatement> chosen(std::shared_ptr<const BoundStatement> bound) const {
        if (bound && bound->ifNumbers && holdsNoTexts(bound->numbersTable, bound->numbersColumn)) return bound->ifNumbers;
        return bound;
    }
    // Whether the engine gives the table's column any affinity but TEXT (which would compare
    // numbers with it as texts): its declared type names INT, or none of CHAR, CLOB and TEXT.
    // Unknown names (a view, the row id) are taken as texts.
    bool holdsNoTexts(const std::string& table, const std::string& column) const {
        const char* declared = nullptr;
        if (sqlite3_table_column_metadata(db_, nullptr, table.c_str(), column.c_str(), &declared, nullptr, nullptr,
                                          nullptr, nullptr) != SQLITE_OK)
            return false;
        std::string type = declared ? declared : "";
        for (auto& c : type) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        auto has = [&](const char* w) { return type.find(w) != std::string::npos; };
        return has("INT") || !(has("CHAR") || has("CLOB") || has("TEXT"));
    }

    // Runs the statement as given, its values bound.
    std::int64_t run(HashedText sql, const Params& params) {
        auto st = StatementCache::take(cache_, sql);
        bindParams(db_, st.get(), params);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            if (!readOnlyWhy_.empty() && (rc & 0xFF) == SQLITE_READONLY)
                raiseEngineError(kSqlite, sqliteMessage(db_) + ": " + readOnlyWhy_);
            raiseSqliteError(db_);
        }
        return sqlite3_stmt_readonly(st.get()) ? 0 : sqlite3_changes64(db_);
    }

    // The database as it stands, changing nothing of it and making nothing beside it. When a log
    // or journal beside the main or the attached file holds more than the file, both files are
    // read from a private copy made with them (removed when the connection closes), where the
    // engine can take the log in; writes are refused either way.
    void openReadOnly(const std::string& path) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (path.empty() || path == ":memory:" || !fs::is_regular_file(path, ec))
            raiseEngineError(kSqlite, "unable to open database file (" + path + ")");
        std::string main = path, apart = apartFile(path);
        const bool copy = holdsMore(main) || holdsMore(apart);
        if (copy) {
            std::string folder = (fs::temp_directory_path(ec) / "vorpix-read-XXXXXX").string();
            if (ec || !::mkdtemp(folder.data())) raiseEngineError(kSqlite, "no private copy can be made of " + path);
            privateCopy_ = folder;
            const std::string copiedMain = folder + "/main.db", copiedApart = apartFile(copiedMain);
            for (const auto& [from, to] : {std::pair{main, copiedMain}, std::pair{apart, copiedApart}})
                for (const char* suffix : {"", "-wal", "-journal"})
                    if (fs::exists(from + suffix, ec) && !fs::copy_file(from + suffix, to + suffix, ec))
                        raiseEngineError(kSqlite, ec.message() + " (" + from + suffix + ")");
            main = copiedMain;
            apart = copiedApart;
        }
        const std::string name = copy ? main : unchangingFileUri(main);
        db_ = openHandle(name, SQLITE_OPEN_NOMUTEX | (copy ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI), path);
        cache_ = std::make_shared<StatementCache>(db_);
        try {
            sqlite3_extended_result_codes(db_, 1);
            // A file that is no database says so now, not at the first read.
            execute("SELECT count(*) FROM main.sqlite_master");
            // An installation whose tables kept apart still live in the main file has no
            // attached file; its names are then found in the main file.
            if (fs::is_regular_file(apart, ec)) {
                execute("ATTACH DATABASE ?1 AS " + std::string(kApartSchema),
                        {com::Variant(copy ? apart : unchangingFileUri(apart))});
                execute("SELECT count(*) FROM " + std::string(kApartSchema) + ".sqlite_master");
            }
            if (copy) execute("PRAGMA query_only = 1");
            path_ = path;
            apart_ = apart;
        } catch (...) {
            cache_->close();
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }

    sqlite3* db_ = nullptr;
    bool reading_ = false;  // the transaction open is beginRead's
    std::shared_ptr<StatementCache> cache_;
    std::string path_, apart_;
    FileIdentity mainFile_, apartFile_;
    std::string privateCopy_;  // the folder of a read-only opening's copy; empty when none
    std::string readOnlyWhy_;  // why a connection opened to write reads only (its disk is full)
};

}  // namespace

std::unique_ptr<Driver> openSqlite(const std::string& path, OpenMode mode) {
    // The engine's count of memory in use takes one process-wide mutex on every allocation,
    // which every request's threads then wait for; nothing here reads the count. (Settable only
    // before the engine's first use; later the call fails and changes nothing.)
    static const bool countless = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)countless;
    return std::make_unique<SqliteDriver>(path, mode);
}

}  // namespace platform::ado::detail

namespace platform::ado {

std::string sqliteApartFile(const std::string& path) { return detail::apartFile(path); }

}  // namespace platform::ado
