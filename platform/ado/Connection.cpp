// Connection.cpp - opening by connection text, statements and transactions.
#include "platform/ado/Connection.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "platform/ado/AdoError.h"
#include "platform/ado/Driver.h"
#include "platform/ado/HashedText.h"
#include "platform/ado/KeptReads.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"

namespace platform::ado {

namespace {
constexpr std::string_view kSource = "ado.Connection";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && com::iequals(s.substr(0, prefix.size()), prefix);
}

// "key=value" pairs of libpq's keyword form name at least one of these.
bool hasKeyword(std::string_view s, std::string_view key) {
    std::string lower = com::asciiLowerCopy(s);
    std::size_t pos = 0;
    while ((pos = lower.find(key, pos)) != std::string::npos) {
        bool atStart = pos == 0 || lower[pos - 1] == ' ' || lower[pos - 1] == '\t';
        std::size_t after = pos + key.size();
        while (after < lower.size() && lower[after] == ' ') ++after;
        if (atStart && after < lower.size() && lower[after] == '=') return true;
        pos += key.size();
    }
    return false;
}

void requireOpen(const Connection& c) {
    if (!c.IsOpen()) raiseAdoError(adoerr::kObjectClosed, kSource);
}
}  // namespace

ConnectionTarget parseConnectionText(std::string_view text) {
    std::string_view t = trim(text);
    if (startsWithNoCase(t, "sqlite:")) {
        std::string_view path = t.substr(7);
        if (path.substr(0, 2) == "//") path.remove_prefix(2);  // sqlite:///abs/path
        if (!path.empty()) return {Engine::SQLite, std::string(path)};
    } else if (startsWithNoCase(t, "postgresql://") || startsWithNoCase(t, "postgres://") || hasKeyword(t, "dbname") ||
               hasKeyword(t, "host")) {
        return {Engine::PostgreSQL, std::string(t)};
    } else if (t.size() > 3 && com::iequals(t.substr(t.size() - 3), ".db") && t.find('=') == std::string_view::npos) {
        return {Engine::SQLite, std::string(t)};
    }
    throw com::ComError(adoerr::kProviderError, std::string(kSource),
                        "The connection text names no known database driver (expected sqlite:<path>, a path ending "
                        "in .db, postgresql://... or host=... dbname=...)");
}

Connection::Connection() = default;

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        platform::com::passOver("a failing rollback at destruction leaves the engine to discard the transaction");
    }
}

namespace detail {
std::shared_ptr<Driver> openEngine(const DataSource& source, OpenMode mode) {
    ConnectionTarget target = parseConnectionText(source.text);
    if (target.engine == Engine::SQLite) return openSqlite(target.target, mode);
    return openPostgres(target.target, source.user, source.password, mode == OpenMode::ReadOnly, source.waits);
}
}  // namespace detail

void Connection::Open(std::string_view connectionText, std::string_view user, std::string_view password, OpenMode mode) {
    Open(DataSource{std::string(connectionText), std::string(user), std::string(password), {}}, mode);
}

void Connection::Open(const DataSource& source, OpenMode mode) {
    if (driver_) raiseAdoError(adoerr::kObjectOpen, kSource);
    driver_ = detail::observed(detail::openEngine(source, mode));
}

void Connection::adopt(std::shared_ptr<detail::Driver> engine, GiveBack giveBack) {
    if (driver_) raiseAdoError(adoerr::kObjectOpen, kSource);
    driver_ = detail::observed(engine);
    engine_ = std::move(engine);
    giveBack_ = std::move(giveBack);
}

bool Connection::Reusable() const { return driver_ && driver_->reusable(); }

std::string Connection::ReadOnlyBecause() const { return driver_ ? driver_->readOnlyBecause() : std::string(); }

void Connection::Close() {
    if (!driver_) return;
    auto driver = std::move(driver_);
    auto engine = std::move(engine_);
    auto giveBack = std::move(giveBack_);
    driver_.reset();
    engine_.reset();
    giveBack_ = nullptr;
    // Only a clean engine goes back: none of our recordsets still reads through it, and no
    // transaction was left open (that one is undone and the engine closed, in case the rollback
    // left anything behind).
    bool clean = engine && giveBack;
    if (driver->inTransaction()) {
        clean = false;
        driver->rollback();
    }
    driver.reset();
    // A recordset still open holds the engine (or the observer's wrapper holding it).
    if (clean && engine.use_count() == 1) giveBack(std::move(engine));
}

Engine Connection::engine() const {
    requireOpen(*this);
    return driver_->engine();
}

const std::shared_ptr<detail::Driver>& Connection::driver() const {
    requireOpen(*this);
    return driver_;
}

std::int64_t Connection::Execute(std::string_view sql) {
    requireOpen(*this);
    if (kept_) kept_->stop();
    std::int64_t changed = 0;
    for (const auto& st : detail::rewrite(sql, driver_->engine())) {
        if (st.kind == detail::Statement::Kind::IdentityInsert)
            driver_->identityInsert(st.table, st.on);
        else
            changed += driver_->execute(st.text);
    }
    return changed;
}

std::int64_t Connection::Execute(std::string_view sql, const std::vector<com::Variant>& values) {
    requireOpen(*this);
    if (kept_) kept_->stop();
    auto statements = detail::rewrite(sql, driver_->engine());
    if (statements.size() != 1 || statements[0].kind != detail::Statement::Kind::Sql)
        raiseAdoError(adoerr::kInvalidArgument, kSource, "values are bound to one statement");
    return driver_->execute(statements[0].text, values);
}

void Connection::BeginTrans() {
    requireOpen(*this);
    if (driver_->inTransaction()) raiseAdoError(adoerr::kNotSupported, kSource, "a transaction is already open");
    heldKeys_.clear();
    driver_->begin();
}

void Connection::BeginApartTrans() {
    requireOpen(*this);
    if (driver_->inTransaction()) raiseAdoError(adoerr::kNotSupported, kSource, "a transaction is already open");
    driver_->beginApart();
}

void Connection::CommitTrans() {
    requireOpen(*this);
    if (!driver_->inTransaction()) raiseAdoError(adoerr::kNotSupported, kSource, "no transaction is open");
    heldKeys_.clear();
    driver_->commit();
}

void Connection::RollbackTrans() {
    requireOpen(*this);
    if (!driver_->inTransaction()) raiseAdoError(adoerr::kNotSupported, kSource, "no transaction is open");
    heldKeys_.clear();
    driver_->rollback();
}

bool Connection::InTransaction() const { return driver_ && driver_->inTransaction(); }

com::Variant Connection::get(std::string_view name) {
    if (com::iequals(name, "State")) return com::Variant(static_cast<std::int32_t>(IsOpen() ? 1 : 0));
    return Dispatch::get(name);
}

com::Variant Connection::call(std::string_view name, std::vector<com::Variant>& args) {
    auto text = [&](std::size_t i) -> std::string {
        if (i >= args.size() || args[i].isEmpty()) return {};
        if (!args[i].isString()) raiseAdoError(adoerr::kInvalidArgument, kSource);
        return args[i].asString();
    };
    if (com::iequals(name, "Open")) {
        Open(text(0), text(1), text(2));
        return {};
    }
    if (com::iequals(name, "Execute")) return com::Variant(Execute(text(0)));
    if (com::iequals(name, "Close")) return Close(), com::Variant();
    if (com::iequals(name, "BeginTrans")) return BeginTrans(), com::Variant();
    if (com::iequals(name, "CommitTrans")) return CommitTrans(), com::Variant();
    if (com::iequals(name, "RollbackTrans")) return RollbackTrans(), com::Variant();
    return Dispatch::call(name, args);
}

void moveIdentitiesPastHighest(Connection& connection, const std::vector<std::string>& tables) {
    requireOpen(connection);
    if (connection.keptReads()) connection.keptReads()->stop();
    connection.driver()->moveIdentitiesPastHighest(tables);
}

ReadSnapshot::ReadSnapshot(Connection& connection) : connection_(&connection) {
    requireOpen(connection);
    if (connection.InTransaction()) {
        connection_ = nullptr;
        return;
    }
    connection.driver()->beginRead();
    connection.kept_ = std::make_unique<detail::KeptReads>(connection.driver()->sharedReads());
}

ReadSnapshot::~ReadSnapshot() {
    try {
        end();
    } catch (...) {
        platform::com::passOver("only reads ran: a failing end leaves nothing to undo; the connection closes unkept");
    }
}

void ReadSnapshot::end() {
    if (!connection_) return;
    Connection* c = connection_;
    connection_ = nullptr;
    std::shared_ptr<detail::KeptReads::Arena> arena = c->kept_ ? c->kept_->arena() : nullptr;
    c->kept_.reset();
    detail::KeptReads::recycle(std::move(arena));
    if (c->IsOpen()) c->driver()->endRead();
}

NoLockWait::NoLockWait(Connection& connection) : connection_(&connection) {
    requireOpen(connection);
    if (connection.InTransaction()) {
        connection_ = nullptr;
        return;
    }
    connection.driver()->waitForLocks(false);
}

NoLockWait::~NoLockWait() {
    if (!connection_ || !connection_->IsOpen()) return;
    try {
        connection_->driver()->waitForLocks(true);
    } catch (...) {
        // A connection whose setting cannot be put back is no longer fit for the pool.
        try {
            connection_->Close();
        } catch (...) {
            platform::com::passOver("the connection is dropped from the pool unclosed");
        }
    }
}

namespace {
// The text a key column's value is found by: a text as it is, a whole number in its digits
// (written into `digits`); anything else matches no key.
std::optional<std::string_view> keyText(const com::Variant& value, std::array<char, 24>& digits) {
    auto number = [&](long long v) {
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), v).ptr;
        return std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
    };
    switch (value.type()) {
    case com::VarType::String: return std::string_view(value.asString());
    case com::VarType::Integer: return number(value.asInteger());
    case com::VarType::Long: return number(value.asLong());
    case com::VarType::Double: {
        const double v = value.asDouble();
        if (std::fabs(v) < 1e15 && std::trunc(v) == v) return number(static_cast<long long>(v));
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// The columns a batch's answers take (keepReadsOf): the key's column, the description of the
// columns named (the batch's own where none are), and where each lies in the batch's values.
struct Chosen {
    std::shared_ptr<const std::vector<detail::ColumnInfo>> batch;  // held, so that no other takes its address
    std::vector<std::string> columns;
    std::string keyColumn;
    std::size_t key = 0;
    std::shared_ptr<const std::vector<detail::ColumnInfo>> named;
    std::shared_ptr<const std::pmr::vector<std::size_t>> taken;
};

Chosen choose(const detail::KeptReads::Result& all, std::string_view keyColumn, const std::vector<std::string>& columns) {
    const auto& have = *all.columns;
    auto indexOf = [&](std::string_view name) {
        for (std::size_t c = 0; c < have.size(); ++c)
            if (com::iequals(have[c].name, name)) return c;
        raiseAdoError(adoerr::kInvalidArgument, kSource, "the batch holds no column " + std::string(name));
    };
    Chosen chosen;
    chosen.key = indexOf(keyColumn);
    auto taken = std::make_shared<std::pmr::vector<std::size_t>>();
    if (columns.empty()) {
        chosen.named = all.columns;  // none named: the batch's own description, shared
        for (std::size_t at = 0; at < have.size(); ++at) taken->push_back(all.columnAt(at));
    } else {
        auto renamed = std::make_shared<std::vector<detail::ColumnInfo>>();
        renamed->reserve(columns.size());
        for (const auto& c : columns) {
            const std::size_t at = indexOf(c);
            taken->push_back(all.columnAt(at));
            renamed->push_back({c, have[at].kind});
        }
        chosen.named = std::move(renamed);
    }
    chosen.taken = std::move(taken);
    return chosen;
}

// The choice made for the same batch's description and the same names by a request before: a
// kept statement's description serves every request, so its answers' description is made once
// too (and a recordset finds its names where one before found them, Recordset.cpp). A batch
// whose values lie in another answer's (a base) is chosen anew.
const Chosen& chosenColumns(const detail::KeptReads::Result& all, std::string_view keyColumn,
                            const std::vector<std::string>& columns) {
    // Two places for each set, the one used longer ago making room, for the few dozen batches of
    // a view.
    constexpr std::size_t kSets = 64;
    thread_local detail::TwoWaySets<Chosen, kSets> before;
    thread_local Chosen fresh;
    if (all.base) return fresh = choose(all, keyColumn, columns);
    // One batch is taken with several lists of columns: the names count in the set too.
    std::uint64_t mixed = reinterpret_cast<std::uintptr_t>(all.columns.get()) * 0x9e3779b97f4a7c15ULL ^ detail::textHash(keyColumn);
    for (const auto& c : columns) mixed = (mixed ^ detail::textHash(c)) * 0x9e3779b97f4a7c15ULL;
    const std::size_t set = static_cast<std::size_t>((mixed * 0xd6e8feb86659fd93ULL) >> 58);  // kSets: the top six bits
    if (const Chosen* found = before.find(set, [&](const Chosen& c) {
            return c.batch == all.columns && c.keyColumn == keyColumn && c.columns == columns;
        }))
        return *found;
    Chosen& room = before.room(set);
    room = choose(all, keyColumn, columns);
    room.batch = all.columns;
    room.keyColumn.assign(keyColumn);
    room.columns = columns;
    return room;
}

std::shared_ptr<const std::string> adjusted(detail::HashedText sql, Engine engine) {
    auto query = detail::adjustedQuery(sql, engine);
    if (!query) raiseAdoError(adoerr::kInvalidArgument, kSource, "a kept read is one query");
    return query;
}
}  // namespace

void keepReadsOf(Connection& connection, std::string_view batch, std::string_view keyColumn,
                 const std::vector<std::string>& columns, const std::vector<std::string>& keys,
                 const std::function<std::string(const std::string& key)>& single, KeptRows rows, Absent absent) {
    if (!connection.KeepsReads() || keys.empty()) return;
    detail::KeptReads* kept = connection.keptReads();
    const detail::HashedText batchText(batch);
    auto all = kept->result(batchText,
                            [&] { return connection.driver()->query(*adjusted(batchText, connection.engine())); });
    // Every key's answer shares the batch's values and one description of its columns (taken
    // out of the choice, which a read made meanwhile could choose anew).
    const Chosen& chosen = chosenColumns(*all, keyColumn, columns);
    const std::size_t key = chosen.key;
    const std::shared_ptr<const std::pmr::vector<std::size_t>> taken = chosen.taken;
    const std::shared_ptr<const std::vector<detail::ColumnInfo>> named = chosen.named;
    // The rows of each key asked, in the batch's order: only the asked keys are looked up, each
    // row's key text made without a copy of its own. Made in the snapshot's arena, where the
    // answers take their rows over.
    using Starts = std::pmr::vector<std::size_t>;
    struct KeyHash {
        std::size_t operator()(std::string_view k) const noexcept { return detail::textHash(k); }
    };
    std::pmr::unordered_map<std::string_view, Starts, KeyHash> found(kept->memory());
    found.reserve(keys.size());
    std::vector<std::pair<const std::string*, Starts*>> asked;  // a key given twice is kept once
    asked.reserve(keys.size());
    for (const std::string& k : keys)
        if (auto [at, added] = found.try_emplace(k); added) asked.emplace_back(&k, &at->second);
    std::array<char, 24> digits;
    for (std::size_t row = 0; row < all->rowCount(); ++row)
        if (auto k = keyText(all->value(row, key), digits))
            if (auto at = found.find(*k); at != found.end()) {
                if (rows == KeptRows::First && !at->second.empty()) continue;
                at->second.push_back(all->rowStart(row));
            }
    const auto base = all->base ? all->base : all;
    for (auto& [k, starts] : asked) {
        if (starts->empty() && absent == Absent::Asked) continue;
        auto answer = kept->make();
        answer->columns = named;
        answer->base = base;
        answer->rows = std::move(*starts);
        answer->taken = taken;
        std::string read = single(*k);
        if (detail::KeptReads::keepable(read)) kept->keep(detail::HashedText(read), std::move(answer));
    }
}

bool Connection::KeepsReads() const { return kept_ && !kept_->stopped(); }

bool Connection::ReadsAhead() const { return KeepsReads() && driver_->roundTrips(); }

void readAhead(Connection& connection, const std::vector<std::string>& reads) {
    if (!connection.ReadsAhead()) return;
    detail::KeptReads* kept = connection.keptReads();
    std::vector<detail::HashedText> texts;
    std::vector<std::string> sent;
    for (const auto& read : reads) {
        if (!detail::KeptReads::keepable(read)) continue;
        const detail::HashedText text(read);
        if (kept->known(text) || std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.text == text.text; }))
            continue;
        auto query = detail::adjustedQuery(text, connection.engine());
        if (!query) continue;  // not one query: its own read reports that
        texts.push_back(text);
        sent.push_back(*query);
    }
    if (sent.empty()) return;
    auto answers = connection.driver()->queryTogether(sent);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (answers[i].error) {
            kept->keepError(texts[i], answers[i].error);
            continue;
        }
        try {
            kept->keepRead(texts[i], *answers[i].rows);
        } catch (...) {
            kept->keepError(texts[i], std::current_exception());
        }
    }
}

std::shared_ptr<Connection> connectionFrom(const com::Variant& activeConnection) {
    if (activeConnection.isObject()) {
        // Mostly a Connection itself: told by its type at one look, without a search of the
        // object's classes.
        const auto& object = activeConnection.asObject();
        std::shared_ptr<Connection> conn;
        if (object && typeid(*object) == typeid(Connection))
            conn = std::static_pointer_cast<Connection>(object);
        else
            conn = std::dynamic_pointer_cast<Connection>(object);
        if (!conn) raiseAdoError(adoerr::kInvalidArgument, kSource, "the object is no connection");
        if (!conn->IsOpen()) raiseAdoError(adoerr::kObjectClosed, kSource);
        return conn;
    }
    if (activeConnection.isString()) {
        auto conn = std::make_shared<Connection>();
        conn->Open(activeConnection.asString());
        return conn;
    }
    raiseAdoError(adoerr::kInvalidArgument, kSource, "an open connection or a connection text is needed");
}

}  // namespace platform::ado
