// PostgresDriver.cpp - the PostgreSQL engine over libpq: text results, typed by column type.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/ado/AdoError.h"
#include "platform/ado/BoundValues.h"
#include "platform/ado/DateText.h"
#include "platform/ado/Driver.h"
#include "platform/ado/SharedReads.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/Ascii.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"

namespace platform::ado::detail {

namespace {

constexpr std::string_view kPostgres = "PostgreSQL";

// Type numbers of the built-in types the layer reads (pg_type.oid).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kInt4Array = 1007;

ColumnKind kindFromType(Oid t) {
    switch (t) {
    case kBool: return ColumnKind::Boolean;
    case kBytea: return ColumnKind::Blob;
    case kInt8: return ColumnKind::Wide;
    case kInt2: return ColumnKind::Short;
    case kInt4:
    case kOid: return ColumnKind::Long;
    case kFloat4:
    case kFloat8:
    case kNumeric: return ColumnKind::Double;
    case kDate:
    case kTimestamp:
    case kTimestampTz: return ColumnKind::DateTime;
    default: return ColumnKind::Text;  // text, citext and whatever else prints as text
    }
}

struct ResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultCloser>;

// The words every failure of a session whose server went away begins with, whatever libpq met
// first (the statement, or the pipeline the statement was sent in).
constexpr std::string_view kConnectionLost = "the connection to server was lost";

[[noreturn]] void fail(PGconn* conn, const PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : PQerrorMessage(conn);
    // A fatal error is the server ending the session (its shutdown, a terminated backend).
    const char* severity = r ? PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED) : nullptr;
    const bool ended = severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
    if (ended || PQstatus(conn) == CONNECTION_BAD) message = std::string(kConnectionLost) + ": " + message;
    raiseEngineError(kPostgres, message);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parameters as libpq takes them: texts, except binary data.
struct BoundParams {
    // `bound`: the types of values taken out of a statement's text (BoundValues.h), one for each
    // value; none: every value's type is the engine's to infer.
    explicit BoundParams(const Params& params, const std::vector<BoundType>* bound = nullptr)
        : values(params.size(), nullptr), types(params.size(), 0) {
        const std::size_t n = params.size();
        // Whole numbers of 32 bits and truth values written one after another in one buffer,
        // each ended by a NUL: room for twelve bytes each is made at once, so the buffer never
        // moves while it is written (nor when it is moved itself).
        for (std::size_t i = 0; i < n; ++i) {
            const com::Variant& v = params[i];
            auto number = [&](std::int32_t x) {
                if (digits.capacity() == 0) digits.reserve(n * 12);
                char buf[12];
                const auto end = std::to_chars(buf, buf + sizeof buf, x).ptr;
                values[i] = digits.data() + digits.size();
                digits.insert(digits.end(), buf, end);
                digits.push_back('\0');
            };
            auto text = [&](std::string t) {
                if (texts.empty()) texts.resize(n);
                texts[i] = std::move(t);
                values[i] = texts[i].c_str();
            };
            switch (v.type()) {
            case com::VarType::Empty:
            case com::VarType::Null: continue;
            case com::VarType::Boolean: number(v.asBool() ? 1 : 0); continue;
            case com::VarType::Integer: number(v.asInteger()); continue;
            case com::VarType::Long: number(v.asLong()); continue;
            case com::VarType::Double: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
                text(buf);
                continue;
            }
            case com::VarType::Date: text(dateToText(v.asDate())); continue;
            case com::VarType::String:
                // Text parameters end at a NUL; refuse rather than store a shortened text.
                if (v.asString().find('\0') != std::string::npos)
                    raiseAdoError(adoerr::kDataConversion, "ado.Field", "a text holds a NUL character");
                values[i] = v.asString().c_str();
                continue;
            case com::VarType::Bytes:
                if (formats.empty()) lengths.assign(n, 0), formats.assign(n, 0);
                values[i] = reinterpret_cast<const char*>(v.asBytes().data());
                lengths[i] = static_cast<int>(v.asBytes().size());
                formats[i] = 1;
                types[i] = kBytea;
                if (!values[i]) values[i] = "";
                continue;
            default: raiseAdoError(adoerr::kDataConversion, "ado.Field", v.typeName() + " cannot be stored in a column");
            }
        }
        if (bound)
            for (std::size_t i = 0; i < n && i < bound->size(); ++i) {
                if ((*bound)[i] == BoundType::Integer) types[i] = kInt4;
                if ((*bound)[i] == BoundType::IntegerArray) types[i] = kInt4Array;
            }
    }
    // The lengths and formats of binary values; null (all texts) where there are none.
    const int* lengthsIfAny() const { return lengths.empty() ? nullptr : lengths.data(); }
    const int* formatsIfAny() const { return formats.empty() ? nullptr : formats.data(); }

    std::vector<char> digits;
    std::vector<std::string> texts;  // those that are not whole numbers, where there are any
    std::vector<const char*> values;
    std::vector<int> lengths, formats;  // empty without binary values
    std::vector<Oid> types;
    // textHash of the bound statement's text these values go with, where one was made.
    std::optional<std::size_t> textHash;
};

using Description = std::shared_ptr<const std::vector<ColumnInfo>>;

// The columns of an answer: `before` (a kept statement's description, noted from its answers
// before) where it has as many, else made from the answer. The server answers a kept statement in
// the shape it was prepared with, or refuses to ("cached plan must not change result type", after
// which it is prepared anew, without a description): a description noted once holds for all its
// answers, and is not compared name by name at each one.
Description describedBy(const PGresult* r, const Description& before) {
    const int n = PQnfields(r);
    if (before && before->size() == static_cast<std::size_t>(n)) return before;
    auto columns = std::make_shared<std::vector<ColumnInfo>>();
    columns->reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) columns->push_back({PQfname(r, i), kindFromType(PQftype(r, i))});
    return columns;
}

class PostgresRows final : public Rows {
public:
    // `described`: the columns of the answer (describedBy), made from it where there are none.
    explicit PostgresRows(ResultPtr r, Description described = nullptr)
        : r_(std::move(r)), columns_(described ? std::move(described) : describedBy(r_.get(), nullptr)) {
        rows_ = PQntuples(r_.get());
    }
    const std::vector<ColumnInfo>& columns() const override { return *columns_; }
    std::shared_ptr<const std::vector<ColumnInfo>> sharedColumns() const override { return columns_; }
    bool next() override {
        if (row_ < rows_) ++row_;
        return row_ < rows_;
    }
    // All rows at once: room made for them first, and the texts, the commonest values, made in
    // their place.
    void appendRest(std::pmr::vector<com::Variant>& out) override {
        const std::size_t width = columns_->size();
        if (row_ + 1 < rows_) out.reserve(out.size() + static_cast<std::size_t>(rows_ - row_ - 1) * width);
        while (next())
            for (std::size_t column = 0; column < width; ++column) {
                if ((*columns_)[column].kind != ColumnKind::Text) {
                    out.push_back(value(column));
                    continue;
                }
                const int c = static_cast<int>(column);
                const char* p = PQgetvalue(r_.get(), row_, c);
                if (*p == '\0' && PQgetisnull(r_.get(), row_, c))
                    out.emplace_back(com::Null);
                else
                    out.emplace_back(std::string_view(p, static_cast<std::size_t>(PQgetlength(r_.get(), row_, c))));
            }
    }

    com::Variant value(std::size_t column) const override {
        const int c = static_cast<int>(column);
        const ColumnKind kind = (*columns_)[column].kind;
        // Every value ends in a NUL, a null being an empty one: only an empty value is asked
        // whether it is null, and a whole number is read to its NUL without asking its length.
        const char* p = PQgetvalue(r_.get(), row_, c);
        if (*p == '\0' && PQgetisnull(r_.get(), row_, c)) return com::Variant(com::Null);
        if (kind == ColumnKind::Short || kind == ColumnKind::Long || kind == ColumnKind::Wide)
            if (const auto v = wholeNumber(p)) return integerValue(*v, kind);
        std::string_view text(p, static_cast<std::size_t>(PQgetlength(r_.get(), row_, c)));
        switch (kind) {
        case ColumnKind::Boolean: return com::Variant(text == "t");
        case ColumnKind::Short:
        case ColumnKind::Long:
        case ColumnKind::Wide: {
            std::int64_t v = 0;
            auto res = std::from_chars(text.data(), text.data() + text.size(), v);
            if (res.ec == std::errc()) return integerValue(v, kind);
            return com::Variant(text);
        }
        case ColumnKind::Double: return com::Variant(std::strtod(p, nullptr));
        case ColumnKind::DateTime:
            if (auto d = textToDate(text)) return com::Variant(*d);
            return com::Variant(text);
        case ColumnKind::Blob: {
            // bytea prints as "\x" followed by two hex digits per byte.
            com::Bytes out;
            if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {
                out.reserve((text.size() - 2) / 2);
                for (std::size_t i = 2; i + 1 < text.size(); i += 2)
                    out.push_back(static_cast<std::uint8_t>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
            }
            return com::Variant(std::move(out));
        }
        default: return com::Variant(text);
        }
    }

private:
    // The whole number written at p up to its NUL (a sign, then at most eighteen digits: no
    // overflow to watch); none for anything else, which is read as before.
    static std::optional<std::int64_t> wholeNumber(const char* p) {
        const bool negative = *p == '-';
        if (negative) ++p;
        std::int64_t v = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p, ++digits) v = v * 10 + (*p - '0');
        if (*p != '\0' || digits == 0 || digits > 18) return std::nullopt;
        return negative ? -v : v;
    }

    ResultPtr r_;
    Description columns_;
    int rows_ = 0;
    int row_ = -1;
};

// Reads and writes of rows (select, insert, update, delete) may be kept prepared; other
// statements (transactions, settings, table definitions) always run as sent.
bool preparable(std::string_view sql) {
    // The first word, of letters only: each of the four has six.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (sql.size() < 6 || (sql.size() > 6 && letter(sql[6]))) return false;
    char lower[6];
    for (std::size_t i = 0; i < 6; ++i) lower[i] = com::asciiLower(sql[i]);
    const std::string_view word(lower, 6);
    return word == "select" || word == "insert" || word == "update" || word == "delete";
}

// A kept statement's key: its text and the types of its values. Looked up by a view of the
// text as asked, so that a lookup copies nothing and hashes the text once.
struct StatementKey {
    std::string sql;
    std::vector<Oid> types;
};
struct StatementKeyView {
    StatementKeyView(std::string_view s, std::span<const Oid> t = {}, std::optional<std::size_t> h = std::nullopt)
        : sql(s), types(t), sqlHash(h) {}
    StatementKeyView(const StatementKey& k) : sql(k.sql), types(k.types) {}
    std::string_view sql;
    std::span<const Oid> types;
    std::optional<std::size_t> sqlHash;  // textHash of sql, where it was made before
    StatementKey owned() const { return {std::string(sql), std::vector<Oid>(types.begin(), types.end())}; }
};
struct StatementKeyHash {
    using is_transparent = void;
    std::size_t operator()(StatementKeyView k) const {
        std::size_t h = k.sqlHash ? *k.sqlHash : textHash(k.sql);
        for (Oid t : k.types) h = (h ^ t) * 0x100000001b3ULL;
        return h;
    }
};
struct StatementKeyEqual {
    using is_transparent = void;
    bool operator()(StatementKeyView a, StatementKeyView b) const {
        return a.sql == b.sql && std::equal(a.types.begin(), a.types.end(), b.types.begin(), b.types.end());
    }
};

// The statements a connection keeps prepared in its session, by their text and the types of
// their values: a text is prepared at its second run outside a transaction (so a text run once
// costs no extra round trip), then runs by name without being parsed and planned again. At
// most kMaxKept are kept; the one unused longest is deallocated to make room. The server plans
// a kept statement again when the tables it reads change; one whose answer would change shape
// (a "select *" over a table with other columns now), or that the session no longer holds, is
// dropped and the text run as sent, to be prepared again at its next run. Only
// statements outside a transaction are prepared or run by name, so a failing one never aborts
// a transaction, and a text that cannot be prepared simply runs as sent and reports its error.
class PreparedStatements {
public:
    static constexpr std::size_t kMaxKept = 256;
    static constexpr std::size_t kMaxSeen = 1024;

    // How a text runs now: by the name of its kept statement, prepared first under a new name
    // (`prepare`, its second run; keep() it once prepared), or as sent (no name). `columns` is
    // the description of the kept statement's last answer, if one was noted (describe()).
    struct Plan {
        std::string name;
        bool prepare = false;
        Description columns;
    };
    template <typename Session>
    Plan plan(Session& session, StatementKeyView key) {
        if (auto it = kept_.find(key); it != kept_.end()) {
            byUse_.splice(byUse_.end(), byUse_, it->second.use);
            return {it->second.name, false, it->second.columns};
        }
        if (auto it = seen_.find(key); it == seen_.end()) {
            if (seen_.size() >= kMaxSeen) seen_.clear();
            seen_.insert(key.owned());
            return {};
        } else {
            seen_.erase(it);
        }
        if (kept_.size() >= kMaxKept) drop(session, byUse_.front());
        return {"vorpix_" + std::to_string(++numbered_), true, nullptr};
    }
    void keep(StatementKeyView key, const std::string& name) {
        if (kept_.find(key) != kept_.end()) return;
        auto use = byUse_.insert(byUse_.end(), key.owned());
        kept_.emplace(key.owned(), Kept{name, use, nullptr});
    }
    // Notes the description of a kept statement's answer, for its next answers to share.
    void describe(StatementKeyView key, Description columns) {
        if (auto it = kept_.find(key); it != kept_.end()) it->second.columns = std::move(columns);
    }

    // How the text runs, preparing it if this is its second run; no name when it is to run as
    // sent.
    template <typename Session>
    Plan planRun(Session& session, StatementKeyView key, const std::string& sql, const BoundParams& b) {
        Plan p = plan(session, key);
        if (!p.prepare) return p;
        ResultPtr r = session.prepareNamed(p.name, sql, b);
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return {};
        keep(key, p.name);
        p.prepare = false;
        return p;
    }

    // Deallocates the kept statement of the key, if any (one the session no longer holds only
    // answers an error, left unread); its text is prepared again at its next run.
    template <typename Session>
    void drop(Session& session, StatementKeyView key) {
        auto it = kept_.find(key);
        if (it == kept_.end()) return;
        ResultPtr r = session.execText("DEALLOCATE " + it->second.name);
        StatementKey again = key.owned();  // the key viewed may lie in what is erased
        byUse_.erase(it->second.use);
        kept_.erase(it);
        if (seen_.size() >= kMaxSeen) seen_.clear();
        seen_.insert(std::move(again));
    }

private:
    struct Kept {
        std::string name;
        std::list<StatementKey>::iterator use;
        Description columns;
    };
    std::unordered_map<StatementKey, Kept, StatementKeyHash, StatementKeyEqual> kept_;
    std::list<StatementKey> byUse_;  // keys, the one used longest ago first
    std::unordered_set<StatementKey, StatementKeyHash, StatementKeyEqual> seen_;
    unsigned long numbered_ = 0;
};

// Whether a kept statement failed for being kept, not for what it asks: its answer changed shape
// ("cached plan must not change result type"), or the session no longer holds it (a "DISCARD ALL"
// or "DEALLOCATE ALL" sent through the connection). Such a text is prepared again and runs as sent.
bool keptStatementStale(const PGresult* r) {
    const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (!code) return false;
    const std::string_view c(code);
    return c == "0A000" || c == "26000";
}

class PostgresDriver final : public Driver {
public:
    PostgresDriver(const std::string& conninfo, const std::string& user, const std::string& password, bool readOnly,
                   const DatabaseWaits& waits)
        : waits_(waits) {
        waits_.connect = std::max(waits_.connect, DatabaseWaits::kLeastConnect);
        const std::string seconds = std::to_string(waits_.connect.count());
        // The bounds of every wait come first, so that a connection text naming its own keeps
        // them: it is expanded in place of dbname, and later keys override earlier ones. A
        // partition is noticed by the keepalives of an idle session and by data that goes
        // unacknowledged; a frozen server, whose kernel still acknowledges, by the waits below.
        params_ = {{"connect_timeout", seconds},
                   {"keepalives", "1"},
                   {"keepalives_idle", seconds},
                   {"keepalives_interval", "1"},
                   {"keepalives_count", seconds},
                   {"tcp_user_timeout", std::to_string(2 * waits_.connect.count() * 1000)},
                   {"dbname", conninfo}};
        // User and password given apart override what the text says; the layer reads UTF-8.
        if (!user.empty()) params_.push_back({"user", user});
        if (!password.empty()) params_.push_back({"password", password});
        params_.push_back({"client_encoding", "UTF8"});
        const Keywords k = keywords();
        conn_ = PQconnectdbParams(k.keys.data(), k.values.data(), 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            raiseEngineError(kPostgres, msg);
        }
        // Notices are not shown; a fatal error that comes while the session waits is the server
        // ending it (libpq hands it over as a notice), after which it serves nothing more.
        PQsetNoticeReceiver(
            conn_,
            [](void* self, const PGresult* notice) {
                const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
                if (!severity || (std::strcmp(severity, "FATAL") != 0 && std::strcmp(severity, "PANIC") != 0)) return;
                auto* driver = static_cast<PostgresDriver*>(self);
                const char* primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
                driver->broken_ = true;
                driver->brokenBy_ = primary ? primary : "the server ended the session";
            },
            this);
        try {
            // Never blocked inside libpq: every wait is this driver's own, and bounded.
            if (PQsetnonblocking(conn_, 1) != 0) fail(conn_, nullptr);
            // Dates print as ISO text, and a backslash in a literal is an ordinary character, as
            // it is on SQLite and was on the original database. The server ends a statement that
            // runs too long, and notices a host cut off from it (whose transaction would hold
            // other writers meanwhile) as this end does. The planner weighs a page read by index
            // as the tables stand, in the server's memory, where its own defaults assume a disk
            // that seeks, and so scans the small tables of a site whole for a row or two; and a
            // kept statement is planned once, where the server's own choice plans one that takes
            // a list of keys (= any($1)) again at every run: unless the server's configuration
            // says otherwise.
            ResultPtr r = execText(std::string(kPlanning) + "; SET datestyle TO ISO, YMD; SET standard_conforming_strings TO on; "
                                   "SET client_min_messages TO warning; SET statement_timeout = " +
                                   std::to_string(waits_.statement.count() * 1000) + "; " + waitAgain_ +
                                   "; SET idle_in_transaction_session_timeout = " +
                                   std::to_string(waits_.idleInTransaction.count() * 1000) +
                                   "; SET tcp_keepalives_idle = " + seconds + "; SET tcp_keepalives_interval = 1; "
                                   "SET tcp_keepalives_count = " + seconds);
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) fail(conn_, r.get());
            if (readOnly) {
                ResultPtr ro = execText("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
                if (PQresultStatus(ro.get()) != PGRES_COMMAND_OK) fail(conn_, ro.get());
            }
        } catch (...) {
            PQfinish(conn_);
            conn_ = nullptr;
            throw;
        }
    }
    ~PostgresDriver() override {
        if (conn_) PQfinish(conn_);
    }

    Engine engine() const override { return Engine::PostgreSQL; }

    std::int64_t execute(const std::string& sql, const Params& params) override {
        ResultPtr r = run(sql, params);
        if (SharedReads::changesSchema(sql)) schemaChanged();
        wroteOutsideTransaction();
        // Reads change nothing, although libpq counts their rows as well.
        if (std::strncmp(PQcmdStatus(r.get()), "SELECT", 6) == 0) return 0;
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    std::unique_ptr<Rows> query(const std::string& sql, const Params& params) override {
        Description columns;
        ResultPtr r = run(sql, params, &columns);
        if (std::strncmp(PQcmdStatus(r.get()), "SELECT", 6) != 0) wroteOutsideTransaction();
        return std::make_unique<PostgresRows>(std::move(r), std::move(columns));
    }

    // Outside a transaction the reads go in one pipeline: all sent, then all answers read. A
    // failing read makes the server skip the reads after it up to the pipeline's end; those are
    // sent again, so each read's answer is what it would have been alone. Inside a transaction
    // (where a failure would abort the transaction) they run one after another.
    std::vector<Answer> queryTogether(const std::vector<std::string>& sqls) override {
        std::vector<Answer> answers(sqls.size());
        std::vector<std::size_t> left(sqls.size());
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
        std::vector<bool> asSent(sqls.size(), false);
        // Each read with the values its text carries taken out and bound, as run() sends it.
        std::vector<std::shared_ptr<const BoundStatement>> bound(sqls.size());
        std::vector<BoundParams> params;
        params.reserve(sqls.size());
        for (std::size_t i = 0; i < sqls.size(); ++i) {
            // The bound texts are pointed at where they lie: taken as they are, never copied.
            static const Params none;
            bound[i] = bindValues(sqls[i], {}, Engine::PostgreSQL);
            if (bound[i]) {
                params.emplace_back(bound[i]->values, &bound[i]->types);
                params.back().textHash = bound[i]->textHash;
            } else
                params.emplace_back(none);
        }
        auto text = [&](std::size_t i) -> const std::string& { return bound[i] ? bound[i]->text : sqls[i]; };
        while (left.size() > 1 && PQtransactionStatus(conn_) == PQTRANS_IDLE)
            left = pipeline(text, params, left, asSent, answers);
        for (std::size_t i : left) {
            try {
                Description columns;
                ResultPtr r = asSent[i] ? runAsSent(text(i), params[i]) : run(sqls[i], {}, &columns);
                answers[i].rows = std::make_unique<PostgresRows>(std::move(r), std::move(columns));
            } catch (...) {
                answers[i].error = std::current_exception();
            }
        }
        return answers;
    }
    bool roundTrips() const override { return true; }

    com::Variant insertReturningKey(const std::string& sql, const Params& params) override {
        PostgresRows rows(run(sql + " RETURNING " + std::string(kRowKeyColumn), params));
        wroteOutsideTransaction();
        if (!rows.next()) raiseEngineError(kPostgres, "the insert returned no row");
        return rows.value(0);
    }

    void identityInsert(const std::string& table, bool on) override {
        static const std::string kIdentityOf =
            "SELECT a.attname FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 "
            "AND NOT a.attisdropped AND a.attidentity <> '' AND a.attname <> $2";
        ownStatement(kIdentityOf);
        PostgresRows col(run(kIdentityOf, {com::Variant(table), com::Variant(kRowKeyColumn)}));
        if (!col.next())
            raiseEngineError(kPostgres, "Table '" + table + "' does not have the identity property. Cannot perform SET operation.");
        // Switched off: the next numbered row follows the highest id now in the table.
        if (!on) moveIdentitiesPastHighest({table});
    }

    void moveIdentitiesPastHighest(const std::vector<std::string>& tables) override {
        std::string names;
        for (const auto& t : tables) {
            // Names of the schema only: they go into the statement's text.
            const bool plain = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
            });
            if (!plain) raiseAdoError(adoerr::kInvalidArgument, "ado.Connection", "no table name: " + t);
            names += (names.empty() ? "'" : ", '") + t + "'";
        }
        if (names.empty()) return;
        // One statement for all tables: each identity's sequence is set to the highest id when
        // that id has been handed out or lies beyond what the sequence would hand out next.
        const std::string sql =
            "DO $vorpix$ DECLARE r record; top bigint; upcoming bigint; BEGIN "
            "FOR r IN SELECT a.attrelid::regclass::text AS tbl, a.attname AS col, "
            "pg_get_serial_sequence(a.attrelid::regclass::text, a.attname) AS seq FROM pg_attribute a "
            "WHERE a.attrelid IN (SELECT to_regclass(t) FROM unnest(ARRAY[" + names + "]::text[]) AS t) "
            "AND a.attnum > 0 AND NOT a.attisdropped AND a.attidentity <> '' AND a.attname <> '" +
            std::string(kRowKeyColumn) + "' LOOP "
            "EXECUTE format('SELECT max(%I) FROM %s', r.col, r.tbl) INTO top; "
            "EXECUTE format('SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM %s', r.seq) "
            "INTO upcoming; "
            "IF top IS NOT NULL AND top >= upcoming THEN PERFORM setval(r.seq, top, true); END IF; "
            "END LOOP; END $vorpix$";
        ownStatement(sql);
        run(sql, {});
        wroteOutsideTransaction();
    }

    void holdAgainstWriters(std::string_view key, bool shared) override {
        // The transaction's own lock, in a class of keys of this system's, on the key's hash: two
        // keys that share a hash only wait for each other more often.
        static const std::string kHold = "SELECT pg_advisory_xact_lock(1448038992, hashtext($1))";
        static const std::string kHoldShared = "SELECT pg_advisory_xact_lock_shared(1448038992, hashtext($1))";
        const std::string& hold = shared ? kHoldShared : kHold;
        ownStatement(hold);
        run(hold, {com::Variant(std::string(key))});
    }

    void begin() override {
        // Without a wait for locks the transaction carries its own setting, sent with BEGIN.
        if (noWait_ && !sessionNoWait_) {
            runWithNoWait("BEGIN", BoundParams(Params{}));
            return;
        }
        run("BEGIN", {});
    }
    void commit() override {
        // A transaction that met an error answers COMMIT with a rollback: that is a failure.
        ResultPtr r = run("COMMIT", {});
        SharedReads::wrote();
        // Answers read while the change was not yet seen go as it is.
        if (std::exchange(schemaChangedInTransaction_, false))
            if (auto store = shared_ ? shared_ : SharedReads::of(params_, false)) store->forget();
        if (std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
            raiseEngineError(kPostgres, "the transaction was rolled back because a statement in it failed");
    }
    void rollback() override {
        schemaChangedInTransaction_ = false;
        run("ROLLBACK", {});
    }
    std::shared_ptr<SharedReads> sharedReads() override {
        // Made at the first snapshot: a connection that only writes needs no listener.
        if (!shared_) shared_ = SharedReads::of(params_);
        return shared_;
    }
    bool inTransaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
    // A lock not had at once fails while the wait is off. The setting goes with each statement
    // sent meanwhile (the transaction's own setting): an update or a delete holds it in its own
    // condition, any other statement sends it before itself in its round trip, so that switching
    // the wait off and on costs no statement of its own; only another statement with values,
    // outside a transaction, sets the session's time-out, and then the wait's return puts it back.
    void waitForLocks(bool wait) override {
        if (lockWaitByStatements()) {
            // As the layer did before: the session's own setting, at every switch.
            const std::string setting = wait ? waitAgain_ : "set lock_timeout = '1ms'";
            ownStatement(setting);
            run(setting, {});
            return;
        }
        noWait_ = !wait;
        if (!wait || !sessionNoWait_) return;
        sessionNoWait_ = false;
        ownStatement(waitAgain_);
        run(waitAgain_, {});
    }
    std::string_view rowKey() const override { return kRowKeyColumn; }
    std::string placeholder(int n) const override { return "$" + std::to_string(n); }
    bool reusable() const override {
        if (broken_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_IDLE ||
            PQpipelineStatus(conn_) != PQ_PIPELINE_OFF)
            return false;
        // An idle session has nothing to say; a server that went away (stopped, restarted) has
        // closed it, which libpq learns only by reading. Read what is there without waiting, so
        // that a session the server ended is never lent again; what the server says when it ends
        // a session (a fatal error, then the end of the stream) may take more than one read.
        for (int read = 0; read < 4; ++read) {
            pollfd p{PQsocket(conn_), POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return !broken_;
            // Read, then parsed (PQisBusy), so that a fatal error reaches the notice receiver.
            if (!PQconsumeInput(conn_) || PQisBusy(conn_) || PQstatus(conn_) != CONNECTION_OK || broken_) return false;
        }
        return false;  // a session that keeps talking while idle is not one to lend
    }

    // For the kept statements (PreparedStatements): a text of statements run as sent, and a text
    // prepared under a name; their answer, the first failing one or else the last.
    ResultPtr execText(const std::string& sql) {
        const auto sent = Clock::now();
        send(PQsendQuery(conn_, sql.c_str()));
        return answer(sent);
    }
    ResultPtr prepareNamed(const std::string& name, const std::string& sql, const BoundParams& b) {
        const auto sent = Clock::now();
        send(PQsendPrepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(b.types.size()), b.types.data()));
        return answer(sent);
    }

private:
    using Clock = std::chrono::steady_clock;

    struct Keywords {
        std::vector<const char*> keys, values;
    };
    Keywords keywords() const {
        Keywords k;
        for (const auto& [key, value] : params_) k.keys.push_back(key.c_str()), k.values.push_back(value.c_str());
        k.keys.push_back(nullptr);
        k.values.push_back(nullptr);
        return k;
    }

    // A statement that may change what reads answer otherwise than through rows (the triggers see
    // no change of the schema): this process's store empties now and at the commit, every other
    // process's when the notification of it comes (at the commit).
    void schemaChanged() {
        // The store of the process's other connections too, though this one began no snapshot.
        if (auto store = shared_ ? shared_ : SharedReads::of(params_, false)) store->forget();
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) schemaChangedInTransaction_ = true;
        const std::string notify = "SELECT pg_notify('" + std::string(kChangesChannel) + "', current_schema() || '." +
                                   std::string(kEverythingChanged) + "')";
        ownStatement(notify);
        ResultPtr r = execText(notify);
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) fail(conn_, r.get());
    }

    // A statement that may have changed rows ran: counted for the views of the process once it
    // is committed (at once outside a transaction, else with the commit).
    void wroteOutsideTransaction() {
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) SharedReads::wrote();
    }

    // A sending libpq refused: the session is gone.
    void send(int ok) {
        if (!ok) lost();
    }
    [[noreturn]] void lost() {
        std::string why = PQerrorMessage(conn_);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        giveUp(why.empty() ? "no connection to the server" : why);
    }
    // The session is given up: it fails from now on with the cause, and is never lent again (its
    // answer, should it come late, would be taken for the next statement's).
    [[noreturn]] void giveUp(const std::string& why) {
        broken_ = true;
        brokenBy_ = why;
        raiseEngineError(kPostgres, std::string(kConnectionLost) + ": " + brokenBy_);
    }
    // Whether the server still takes a connection, within the connection's own time-out: a server
    // that is busy, or refuses for a moment, still answers; one that is frozen or cut off does not.
    bool serverAnswers() const {
        const Keywords k = keywords();
        const PGPing ping = PQpingParams(k.keys.data(), k.values.data(), 1);
        return ping != PQPING_NO_RESPONSE;
    }
    // Sends what libpq holds of the statements sent at `sent`, and waits until their next answer
    // is in hand (PQgetResult then returns without waiting). A server silent for the connection's
    // wait is asked whether it still answers, and given up when it does not; one that answers
    // nothing within the statement's wait and a connection's more is given up all the same.
    void awaitAnswer(Clock::time_point sent) {
        // Most answers are in hand already, read with the ones before: no clock is asked for them.
        if (const int flushed = PQflush(conn_); flushed < 0)
            lost();
        else if (flushed == 0 && !PQisBusy(conn_))
            return;
        auto heard = Clock::now();
        const auto last = sent + waits_.statement + waits_.connect;
        for (;;) {
            const int flushed = PQflush(conn_);
            if (flushed < 0) lost();
            if (flushed == 0 && !PQisBusy(conn_)) return;
            const auto now = Clock::now();
            const auto until = std::min(heard + waits_.connect, last);
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            pollfd p{PQsocket(conn_), static_cast<short>(POLLIN | (flushed ? POLLOUT : 0)), 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
            if (n < 0) {
                if (errno == EINTR) continue;
                giveUp(std::string("waiting for the server: ") + std::strerror(errno));
            }
            if (n == 0) {
                if (Clock::now() >= last)
                    giveUp("no answer from the server within " +
                           std::to_string((waits_.statement + waits_.connect).count()) + " s");
                if (!serverAnswers())
                    giveUp("the server said nothing for " + std::to_string(waits_.connect.count()) +
                           " s and takes no connection either");
                heard = Clock::now();
                continue;
            }
            if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
                if (!PQconsumeInput(conn_)) lost();
                heard = Clock::now();
            }
        }
    }
    // The next result of what was sent at `sent`; null past the last result of a statement.
    ResultPtr nextResult(Clock::time_point sent) {
        awaitAnswer(sent);
        return ResultPtr(PQgetResult(conn_));
    }
    // Every result of the statements sent at `sent` (outside a pipeline): the first failing one,
    // else the last, as PQexec answers.
    ResultPtr answer(Clock::time_point sent) {
        ResultPtr kept;
        while (ResultPtr r = nextResult(sent)) {
            const auto status = PQresultStatus(kept.get());
            if (kept && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) continue;
            kept = std::move(r);
        }
        if (!kept) lost();
        return kept;
    }

    // The planner's costs of a database held in memory, and one plan for each kept statement,
    // set where the server's configuration (its file, the database's or the role's settings, the
    // connection's options) names none.
    static constexpr const char* kPlanning =
        "SELECT set_config(s.name, c.value, false) FROM pg_settings s JOIN (VALUES ('random_page_cost', '1.1'), "
        "('cpu_tuple_cost', '0.03'), ('plan_cache_mode', 'force_generic_plan')) AS c(name, value) ON c.name = s.name "
        "WHERE s.source = 'default'";
    static constexpr const char* kNoWait = "SELECT set_config('lock_timeout', '1ms', true)";
    static constexpr const char* kNoWaitCondition = "(SELECT set_config('lock_timeout', '1ms', true)) IS NOT NULL";

    // `described`, where given, receives the columns of a kept statement's answer (describedBy).
    ResultPtr run(const std::string& given, const Params& givenParams, Description* described = nullptr) {
        if (broken_) raiseEngineError(kPostgres, std::string(kConnectionLost) + ": " + brokenBy_);
        // The values the text carries are bound instead, so that one kept statement serves them all.
        const std::shared_ptr<const BoundStatement> bound = bindValues(given, givenParams, Engine::PostgreSQL);
        const std::string& sql = bound ? bound->text : given;
        const Params& params = *(bound ? &bound->values : &givenParams);  // never a copy: b points into it
        BoundParams b(params, bound ? &bound->types : nullptr);
        const bool idle = PQtransactionStatus(conn_) == PQTRANS_IDLE;
        if (noWait_ && !sessionNoWait_ && idle) {
            // A write carries the setting in its own condition, evaluated before any row is
            // touched: one statement, kept prepared as any other.
            if (const auto& gated = gatedText(sql)) {
                if (ResultPtr r = runPrepared(*gated, b)) return r;
                return runAsSent(*gated, b);
            }
            if (givenParams.empty()) return runWithNoWait(sql, b);
            ownStatement("set lock_timeout = '1ms'");
            runAsSent("set lock_timeout = '1ms'", BoundParams(Params{}));
            sessionNoWait_ = true;
        }
        if (idle && preparable(sql))
            if (ResultPtr r = runPrepared(sql, b, described)) return r;
        return runAsSent(sql, b);
    }
    // The text with the lock wait's setting in its own condition, if it is a write that takes one;
    // rewritten once per text, since the rewriting reads the whole statement. Valid until the next
    // call.
    const std::optional<std::string>& gatedText(const std::string& sql) {
        if (auto it = gated_.find(sql); it != gated_.end()) return it->second;
        if (gated_.size() >= kMaxGated) gated_.clear();
        return gated_.emplace(sql, withCondition(sql, kNoWaitCondition)).first->second;
    }
    // The statement after the setting of the lock wait for its own transaction, both in one round
    // trip: the two run in one implicit transaction up to the pipeline's end (or, after BEGIN, in
    // the transaction it opens), so the session's own setting never changes. Outside a
    // transaction both go by the names of their kept statements once kept, as any statement does;
    // when the session no longer holds one, both are sent again as they are.
    ResultPtr runWithNoWait(const std::string& sql, const BoundParams& b, bool byName = true) {
        static const std::string noWait = kNoWait;
        const bool opens = sql == "BEGIN";
        ownStatement(kNoWait, true);
        const BoundParams none(Params{});
        const std::string& firstSql = opens ? sql : noWait;
        const std::string& secondSql = opens ? noWait : sql;
        const BoundParams& secondParams = opens ? none : b;
        const StatementKeyView keys[2] = {StatementKeyView(firstSql), StatementKeyView(secondSql, secondParams.types)};
        PreparedStatements::Plan plans[2];
        if (byName && !opens) {
            plans[0] = prepared_.planRun(*this, keys[0], firstSql, none);
            if (preparable(sql)) plans[1] = prepared_.planRun(*this, keys[1], secondSql, secondParams);
        }
        auto sendOne = [&](const std::string& text, const BoundParams& p, const PreparedStatements::Plan& plan) {
            const int n = static_cast<int>(p.values.size());
            return plan.name.empty() ? PQsendQueryParams(conn_, text.c_str(), n, p.types.data(), p.values.data(),
                                                         p.lengthsIfAny(), p.formatsIfAny(), 0)
                                     : PQsendQueryPrepared(conn_, plan.name.c_str(), n, p.values.data(), p.lengthsIfAny(),
                                                           p.formatsIfAny(), 0);
        };
        const auto sent = Clock::now();
        bool ok = PQenterPipelineMode(conn_) && sendOne(firstSql, none, plans[0]) &&
                  sendOne(secondSql, secondParams, plans[1]) && PQpipelineSync(conn_);
        if (!ok) brokenPipeline();
        auto take = [&] {
            ResultPtr r = nextResult(sent);
            while (r && nextResult(sent)) {
            }
            return r;
        };
        ResultPtr answers[2];
        answers[0] = take();
        answers[1] = take();
        ResultPtr sync = nextResult(sent);
        if (PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || !PQexitPipelineMode(conn_)) brokenPipeline();
        for (int i = 0; i < 2; ++i) {
            auto status = PQresultStatus(answers[i].get());
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) continue;
            // The pipeline ran as one transaction: nothing of it holds, so both go again.
            if (!plans[i].name.empty() && keptStatementStale(answers[i].get())) {
                prepared_.drop(*this, keys[i]);
                return runWithNoWait(sql, b, false);
            }
            fail(conn_, answers[i].get());
        }
        return std::move(answers[opens ? 0 : 1]);
    }
    // A pipeline that could not be ended leaves the session unfit for any other statement: it
    // fails from now on with the cause, and is never lent again.
    [[noreturn]] void brokenPipeline() {
        broken_ = true;
        brokenBy_ = PQerrorMessage(conn_);
        while (!brokenBy_.empty() && (brokenBy_.back() == '\n' || brokenBy_.back() == ' ')) brokenBy_.pop_back();
        raiseEngineError(kPostgres, std::string(kConnectionLost) + ": " + brokenBy_);
    }
    ResultPtr runAsSent(const std::string& sql, const BoundParams& b) {
        const auto sent = Clock::now();
        send(PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(b.values.size()), b.types.data(), b.values.data(),
                               b.lengthsIfAny(), b.formatsIfAny(), 0));
        ResultPtr r = answer(sent);
        auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(conn_, r.get());
        return r;
    }
    // The answer of the text's kept statement; null when the text is to run as sent.
    ResultPtr runPrepared(const std::string& sql, const BoundParams& b, Description* described = nullptr) {
        const StatementKeyView key(sql, b.types);
        const PreparedStatements::Plan plan = prepared_.planRun(*this, key, sql, b);
        if (plan.name.empty()) return nullptr;
        const auto sent = Clock::now();
        send(PQsendQueryPrepared(conn_, plan.name.c_str(), static_cast<int>(b.values.size()), b.values.data(),
                                 b.lengthsIfAny(), b.formatsIfAny(), 0));
        ResultPtr r = answer(sent);
        auto status = PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (described) {
                *described = describedBy(r.get(), plan.columns);
                if (*described != plan.columns) prepared_.describe(key, *described);
            }
            return r;
        }
        if (keptStatementStale(r.get()) && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            prepared_.drop(*this, key);
            return nullptr;
        }
        fail(conn_, r.get());
    }
    // One pipeline of the reads `left` (the text of each by its number, with its values): answers
    // what it can into `answers` and answers the reads to send again (those the server skipped
    // after a failure, and those whose kept statement must go). A read whose preparing failed is
    // marked `asSent`.
    template <typename Texts>
    std::vector<std::size_t> pipeline(const Texts& sqls, const std::vector<BoundParams>& params,
                                      const std::vector<std::size_t>& left, std::vector<bool>& asSent,
                                      std::vector<Answer>& answers) {
        struct Sent {
            std::size_t index;
            StatementKeyView key;
            PreparedStatements::Plan plan;
        };
        // Planned before the pipeline begins: making room for a new kept statement runs a statement.
        std::vector<Sent> sent;
        sent.reserve(left.size());
        for (std::size_t i : left) {
            Sent s{i, StatementKeyView(sqls(i), params[i].types, params[i].textHash), {}};
            if (!asSent[i] && preparable(sqls(i))) s.plan = prepared_.plan(*this, s.key);
            sent.push_back(std::move(s));
        }
        if (!PQenterPipelineMode(conn_)) fail(conn_, nullptr);
        // Buffered while sent, then written out whole while the answers are waited for (read
        // meanwhile, should the server's answers fill the socket first).
        const auto started = Clock::now();
        bool ok = true;
        for (const Sent& s : sent) {
            const char* sql = sqls(s.index).c_str();
            const char* name = s.plan.name.c_str();
            const BoundParams& b = params[s.index];
            const int n = static_cast<int>(b.values.size());
            if (s.plan.prepare) ok = ok && PQsendPrepare(conn_, name, sql, n, b.types.data());
            ok = ok && (s.plan.name.empty() ? PQsendQueryParams(conn_, sql, n, b.types.data(), b.values.data(),
                                                                b.lengthsIfAny(), b.formatsIfAny(), 0)
                                            : PQsendQueryPrepared(conn_, name, n, b.values.data(), b.lengthsIfAny(),
                                                                  b.formatsIfAny(), 0));
        }
        ok = ok && PQpipelineSync(conn_);
        if (!ok) {
            // The connection failed: every read answers its error, and the session is not reused.
            std::exception_ptr error = engineError(nullptr);
            for (const Sent& s : sent) answers[s.index].error = error;
            leavePipeline();
            return {};
        }

        // The results come in the order sent, each followed by an empty one.
        auto next = [&] { return nextResult(started); };
        auto take = [&] {
            ResultPtr r = next();
            while (r && next()) {
            }
            return r;
        };
        std::vector<std::size_t> again;
        std::vector<StatementKeyView> stale;
        try {
        for (const Sent& s : sent) {
            if (s.plan.prepare) {
                ResultPtr r = take();
                if (PQresultStatus(r.get()) == PGRES_COMMAND_OK)
                    prepared_.keep(s.key, s.plan.name);
                else
                    asSent[s.index] = true;  // what preparing met, the text meets as sent
            }
            ResultPtr r = take();
            switch (PQresultStatus(r.get())) {
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK: {
                // A kept statement answers in the same shape each time: its description is made once.
                Description columns = describedBy(r.get(), s.plan.columns);
                if (!s.plan.name.empty() && columns != s.plan.columns) prepared_.describe(s.key, columns);
                answers[s.index].rows = std::make_unique<PostgresRows>(std::move(r), std::move(columns));
                break;
            }
            case PGRES_PIPELINE_ABORTED: again.push_back(s.index); break;
            default: {
                if (!s.plan.name.empty() && keptStatementStale(r.get())) {
                    stale.push_back(s.key);
                    again.push_back(s.index);
                } else {
                    answers[s.index].error = engineError(r.get());
                }
            }
            }
        }
        ResultPtr sync = next();  // the pipeline's end
        if (PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || !PQexitPipelineMode(conn_)) {
            std::exception_ptr error = engineError(sync.get());
            for (std::size_t i : again) answers[i].error = error;
            leavePipeline();
            return {};
        }
        } catch (const com::ComError&) {
            // The session was given up while its answers were awaited: every read not answered
            // yet answers why.
            const std::exception_ptr error = std::current_exception();
            for (const Sent& s : sent)
                if (!answers[s.index].rows && !answers[s.index].error) answers[s.index].error = error;
            return {};
        }
        for (const auto& key : stale) prepared_.drop(*this, key);
        return again;
    }
    // After a pipeline that failed: out of pipeline mode, or, where libpq cannot leave it (the
    // session lost with answers outstanding), the session marked broken.
    void leavePipeline() {
        if (broken_ || PQpipelineStatus(conn_) == PQ_PIPELINE_OFF || PQexitPipelineMode(conn_)) return;
        try {
            brokenPipeline();
        } catch (const com::ComError&) {
            platform::com::passOver("the session is marked broken by the failure itself");
        }
    }
    std::exception_ptr engineError(const PGresult* r) {
        try {
            fail(conn_, r);
        } catch (...) {
            return std::current_exception();
        }
    }

    DatabaseWaits waits_;
    // The session's own bound of a lock wait, set again when a wait without one ends.
    const std::string waitAgain_ = "set lock_timeout = " + std::to_string(waits_.lock.count() * 1000);
    std::vector<std::pair<std::string, std::string>> params_;  // the connection's keys, asked again by serverAnswers
    PGconn* conn_ = nullptr;
    PreparedStatements prepared_;
    static constexpr std::size_t kMaxGated = 256;
    std::unordered_map<std::string, std::optional<std::string>> gated_;  // gatedText()'s, by the text as asked
    bool noWait_ = false;         // locks are not waited for (waitForLocks)
    bool sessionNoWait_ = false;  // ... by the session's own setting
    bool broken_ = false;         // a pipeline left the session unusable
    std::shared_ptr<SharedReads> shared_;     // the answers shared across snapshots, once one began
    bool schemaChangedInTransaction_ = false;  // the open transaction changed the schema
    std::string brokenBy_;
};

}  // namespace

std::unique_ptr<Driver> openPostgres(const std::string& conninfo, const std::string& user, const std::string& password,
                                     bool readOnly, const DatabaseWaits& waits) {
    return std::make_unique<PostgresDriver>(conninfo, user, password, readOnly, waits);
}

}  // namespace platform::ado::detail
