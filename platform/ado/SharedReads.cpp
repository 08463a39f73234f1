// SharedReads.cpp - the store of answers across views, its validity by the tables' changes, and
// the reading of which tables a read's text names.
#include "platform/ado/SharedReads.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

#include "platform/ado/ChangeListener.h"
#include "platform/com/Ascii.h"

namespace platform::ado::detail {

namespace {
// How long a view waits for the listener's ping before it does without the store.
constexpr std::chrono::seconds kViewPingWait{2};

bool sqlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool sqlNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool sqlNamePart(char c) { return sqlNameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

struct Token {
    enum class Kind { Word, Literal, Number, Mark } kind;
    std::string text;  // a word lower-cased; a mark's one character
};

// The tokens of a text; nothing where its quoting is one this reading does not follow (quoted
// names, dollar quotes, escape strings, an unended literal or comment).
std::optional<std::vector<Token>> tokens(std::string_view sql) {
    std::vector<Token> out;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        if (sqlBlank(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos) return std::nullopt;
            i = end + 2;
        } else if (c == '\'') {
            std::string text;
            for (++i;; ++i) {
                if (i >= n) return std::nullopt;
                if (sql[i] == '\'') {
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        text.push_back('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text.push_back(sql[i]);
            }
            out.push_back({Token::Kind::Literal, std::move(text)});
        } else if (c == '"' || c == '`' || c == '[') {
            return std::nullopt;  // quoted names: whatever they hold is not read here
        } else if (c == '$') {
            if (i + 1 >= n || sql[i + 1] < '0' || sql[i + 1] > '9') return std::nullopt;  // a dollar quote
            ++i;
            while (i < n && sql[i] >= '0' && sql[i] <= '9') ++i;
            out.push_back({Token::Kind::Number, "$"});
        } else if (sqlNameStart(c)) {
            const std::size_t start = i;
            while (i < n && sqlNamePart(sql[i])) ++i;
            // e'...', b'...', x'...', u&'...': literals read otherwise.
            if (i < n && (sql[i] == '\'' || sql[i] == '&')) return std::nullopt;
            out.push_back({Token::Kind::Word, com::asciiLowerCopy(sql.substr(start, i - start))});
        } else if (c >= '0' && c <= '9') {
            while (i < n && (sqlNamePart(sql[i]) || sql[i] == '.')) ++i;
            out.push_back({Token::Kind::Number, {}});
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            return std::nullopt;  // a name in letters beyond ASCII
        } else {
            out.push_back({Token::Kind::Mark, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

// Words whose answer changes without a table changing, or that read or do what no table's rows
// say: a text naming one is never kept.
bool unsteady(const std::string& w) {
    static const std::array<std::string_view, 33> kWords = {
        "now", "current_date", "current_time", "current_timestamp", "localtime", "localtimestamp",
        "clock_timestamp", "statement_timestamp", "transaction_timestamp", "timeofday", "random", "setseed",
        "nextval", "currval", "lastval", "setval", "version", "current_user", "session_user", "user",
        "current_role", "current_catalog", "current_schema", "current_schemas", "current_database",
        "current_setting", "set_config", "gen_random_uuid", "age", "into", "for", "information_schema", "tablesample"};
    if (std::find(kWords.begin(), kWords.end(), w) != kWords.end()) return true;
    for (std::string_view prefix : {"pg_", "txid_", "lo_", "inet_", "uuid_", "dblink"})
        if (w.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// Words that may stand before "(" in a plain read: the grammar's own, and functions whose answer
// follows from their arguments. Any other call (a function of the database's own, which may read
// tables the text does not name) keeps the text out.
bool steadyCall(const std::string& w) {
    static const std::array<std::string_view, 62> kWords = {
        "select", "from", "join", "on", "using", "where", "and", "or", "not", "in", "exists", "any", "all", "some",
        "values", "when", "then", "else", "having", "by", "as", "between", "like", "ilike", "is", "distinct",
        "case", "over", "filter", "array", "row", "union", "intersect", "except", "limit", "offset", "count", "sum",
        "min", "max", "avg", "coalesce", "nullif", "lower", "upper", "length", "char_length", "substr",
        "substring", "trim", "ltrim", "rtrim", "replace", "position", "strpos", "concat", "abs", "round", "floor",
        "ceil", "cast", "greatest"};
    static const std::array<std::string_view, 13> kMore = {"materialized", "least", "mod", "sign", "array_agg", "string_agg",
                                                           "bool_and", "bool_or", "array_length", "cardinality",
                                                           "left", "right", "extract"};
    return std::find(kWords.begin(), kWords.end(), w) != kWords.end() ||
           std::find(kMore.begin(), kMore.end(), w) != kMore.end();
}

// Words that end a from list at their depth.
bool endsFromList(const std::string& w) {
    static const std::array<std::string_view, 12> kWords = {"where",  "group",     "having", "order",  "limit", "offset",
                                                            "union",  "intersect", "except", "window", "fetch", "select"};
    return std::find(kWords.begin(), kWords.end(), w) != kWords.end();
}

// Literals a date or time column reads as the moment of reading: any that holds one of the words
// for it (a time may go with it, "today 10:00", or an array hold it, "{now}").
bool momentLiteral(const std::string& text) {
    const std::string t = com::asciiLowerCopy(text);
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] < 'a' || t[i] > 'z') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < t.size() && t[i] >= 'a' && t[i] <= 'z') ++i;
        const std::string_view word(t.data() + start, i - start);
        if (word == "now" || word == "today" || word == "tomorrow" || word == "yesterday") return true;
    }
    return false;
}
}  // namespace

std::optional<std::vector<std::string>> SharedReads::storable(std::string_view sql) {
    if (!KeptReads::keepable(sql)) return std::nullopt;
    auto list = tokens(sql);
    if (!list) return std::nullopt;
    const auto& t = *list;
    std::vector<std::string> tables;
    std::vector<bool> inFrom{false};  // whether each open parenthesis (and the text) is in a from list
    bool tableNext = false;           // the next token stands where a from list names a table
    // The names a with list gives its queries, each with the depth whose parenthesis holds it: a
    // from list names them only within it.
    std::vector<std::pair<std::string, std::size_t>> named;
    auto isWord = [&](std::size_t at, std::string_view w) {
        return at < t.size() && t[at].kind == Token::Kind::Word && t[at].text == w;
    };
    auto isMark = [&](std::size_t at, char m) {
        return at < t.size() && t[at].kind == Token::Kind::Mark && t[at].text[0] == m;
    };
    // Reads the names of the with list at `at` (its queries are read as any other tokens).
    auto withList = [&](std::size_t at) -> bool {
        std::size_t j = at + 1;
        if (isWord(j, "recursive")) ++j;
        for (;;) {
            if (j >= t.size() || t[j].kind != Token::Kind::Word || !isWord(j + 1, "as")) return false;
            named.emplace_back(t[j].text, inFrom.size());
            std::size_t k = j + 2;
            if (isWord(k, "not")) ++k;
            if (isWord(k, "materialized")) ++k;
            if (!isMark(k, '(')) return false;
            int depth = 0;
            for (; k < t.size(); ++k) {
                if (isMark(k, '(')) ++depth;
                if (isMark(k, ')') && --depth == 0) break;
            }
            if (k >= t.size()) return false;
            if (!isMark(k + 1, ',')) return true;
            j = k + 2;
        }
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        const bool callFollows = i + 1 < t.size() && t[i + 1].kind == Token::Kind::Mark && t[i + 1].text == "(";
        if (k.kind == Token::Kind::Literal) {
            if (tableNext || momentLiteral(k.text)) return std::nullopt;
            continue;
        }
        if (k.kind == Token::Kind::Mark) {
            const char m = k.text[0];
            if (m == ';') return std::nullopt;  // one statement only
            if (tableNext) {
                if (m != '(') return std::nullopt;
                tableNext = false;
            }
            if (m == '(' || m == '[') {
                inFrom.push_back(false);
            } else if (m == ')' || m == ']') {
                if (inFrom.size() == 1) return std::nullopt;
                inFrom.pop_back();
                while (!named.empty() && named.back().second > inFrom.size()) named.pop_back();
            } else if (m == ',' && inFrom.back()) {
                tableNext = true;
            }
            continue;
        }
        if (k.kind == Token::Kind::Number) {
            if (tableNext) return std::nullopt;
            continue;
        }
        const std::string& w = k.text;
        if (unsteady(w)) return std::nullopt;
        if (tableNext) {
            tableNext = false;
            // A plain table name: never a schema's, a function's or the grammar's.
            if (callFollows || (i + 1 < t.size() && t[i + 1].kind == Token::Kind::Mark && t[i + 1].text == "."))
                return std::nullopt;
            if (w == "only" || w == "lateral" || w == "rows" || w == "select" || w == "values") return std::nullopt;
            const bool query = std::any_of(named.begin(), named.end(), [&](const auto& n) { return n.first == w; });
            if (!query && std::find(tables.begin(), tables.end(), w) == tables.end()) tables.push_back(w);
            continue;
        }
        if (callFollows && !steadyCall(w)) return std::nullopt;
        if (w == "with") {
            if (!withList(i)) return std::nullopt;
        } else if (w == "from" || w == "join") {
            inFrom.back() = true;
            tableNext = true;
        } else if (endsFromList(w)) {
            inFrom.back() = false;
        }
    }
    if (tableNext || inFrom.size() != 1) return std::nullopt;
    return tables;
}

std::shared_ptr<const std::vector<std::string>> SharedReads::tablesOf(HashedText sql) {
    const std::size_t end = sql.text.find('\0');
    const HashedText text = end == std::string_view::npos ? sql : HashedText(sql.text.substr(0, end));
    {
        std::lock_guard lock(textsMutex_);
        if (auto it = texts_.find(text); it != texts_.end()) return it->second;
    }
    auto tables = storable(text.text);
    auto found = tables ? std::make_shared<const std::vector<std::string>>(std::move(*tables)) : nullptr;
    std::lock_guard lock(textsMutex_);
    if (texts_.size() >= kTextsKept) texts_.clear();
    texts_.emplace(TextKey(text), found);
    return found;
}

bool SharedReads::changesSchema(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && sqlBlank(sql[i])) ++i;
    std::size_t end = i;
    while (end < sql.size() && sqlNamePart(sql[end])) ++end;
    const std::string word = com::asciiLowerCopy(sql.substr(i, end - i));
    static const std::array<std::string_view, 27> kRows = {
        "select",  "insert",   "update", "delete", "with",    "set",     "show",       "begin",      "start",
        "commit",  "end",      "rollback", "abort", "savepoint", "release", "lock",     "values",     "explain",
        "listen",  "unlisten", "notify", "prepare", "execute", "deallocate", "declare", "fetch", "close"};
    return std::find(kRows.begin(), kRows.end(), word) == kRows.end();
}

std::shared_ptr<SharedReads> SharedReads::of(const Keywords& keywords, bool make) {
    // Never destroyed: a connection held by a static made before the first store may still
    // change the schema (and so ask here) while the process exits.
    static auto* mutex = new std::mutex;
    static auto* stores = new std::map<std::string, std::weak_ptr<SharedReads>>;
    std::string key;
    for (const auto& [k, v] : keywords) key.append(k).push_back('\0'), key.append(v).push_back('\0');
    std::lock_guard lock(*mutex);
    for (auto it = stores->begin(); it != stores->end();) it = it->second.expired() ? stores->erase(it) : std::next(it);
    if (auto it = stores->find(key); it != stores->end()) return it->second.lock();
    if (!make) return nullptr;
    auto store = std::make_shared<SharedReads>();
    store->listener_ = std::make_unique<ChangeListener>(*store, keywords);
    (*stores)[key] = store;
    return store;
}

SharedReads::SharedReads(std::size_t budget) : budget_(budget) {}

SharedReads::~SharedReads() { listener_.reset(); }  // its thread calls back until it is stopped

SharedReads::Point SharedReads::fresh() {
    std::unique_lock lock(mutex_);
    if (!listening_) return {};
    const std::uint64_t epoch = epoch_;
    // Read before the ping is asked for: a write counted later may have committed after it.
    const std::uint64_t writes = writes_.load(std::memory_order_acquire);
    if (listener_) {
        const std::uint64_t ticket = ++asked_;
        lock.unlock();
        listener_->wake();
        lock.lock();
        const bool answered = pings_.wait_for(
            lock, kViewPingWait, [&] { return answered_ >= ticket || !listening_ || epoch_ != epoch; });
        if (!answered) {
            lock.unlock();
            listener_->giveUpSession();  // a ping lost: the session cannot be trusted to tell
            return {};
        }
    }
    if (!listening_ || epoch_ != epoch) return {};
    return Point{epoch_, changes_, true, writes};
}

std::uint64_t SharedReads::pingWanted() const {
    std::lock_guard lock(mutex_);
    return asked_ > answered_ ? asked_ : 0;
}

std::shared_ptr<const SharedReads::Result> SharedReads::find(const Point& at, HashedText key) {
    std::lock_guard lock(mutex_);
    if (!at.valid || !listening_ || at.epoch != epoch_) return nullptr;
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    Entry& e = *it->second;
    for (std::uint32_t table : e.tables)
        if (lastChange_[table] > e.changes) {
            drop(it);  // a table it read changed: it never serves again
            return nullptr;
        }
    order_.splice(order_.end(), order_, it->second);
    hits_.fetch_add(1, std::memory_order_relaxed);
    return e.result;
}

namespace {
std::size_t bytesOf(const com::Variant& v) {
    std::size_t n = sizeof(com::Variant);
    switch (v.type()) {
    case com::VarType::String: n += v.asString().capacity(); break;
    case com::VarType::Bytes: n += v.asBytes().size(); break;
    case com::VarType::Array:
        for (const auto& item : v.asArray()) n += bytesOf(item);
        break;
    default: break;
    }
    return n;
}
}  // namespace

void SharedReads::put(const Point& at, HashedText key, std::shared_ptr<const Result> result) {
    if (!at.valid || !result || result->base) return;
    // The key is the text, then its values after a NUL: the text alone tells the tables.
    const auto tables = tablesOf(key);
    if (!tables) return;
    std::size_t bytes = sizeof(Entry) + sizeof(Result) + 2 * key.text.size() + 64;
    for (const auto& v : result->values) bytes += bytesOf(v);
    if (bytes > budget_ / 8) return;  // one answer never takes the room of many
    std::lock_guard lock(mutex_);
    if (!listening_ || at.epoch != epoch_) return;
    std::vector<std::uint32_t> indexes;
    indexes.reserve(tables->size());
    for (const auto& name : *tables) {
        if (!covered_.count(name)) return;
        const std::uint32_t index = tableIndex(name);
        if (lastChange_[index] > at.changes) return;  // changed since the view's point: maybe not what it read
        indexes.push_back(index);
    }
    if (auto old = entries_.find(key); old != entries_.end()) drop(old);
    order_.push_back(Entry{std::string(key.text), key.hash, std::move(result), std::move(indexes), at.changes, bytes});
    auto placed = std::prev(order_.end());
    entries_.emplace(HashedText(placed->key, key.hash), placed);
    bytes_ += bytes;
    while (bytes_ > budget_ && !order_.empty()) drop(entries_.find(HashedText(order_.front().key, order_.front().hash)));
}

void SharedReads::forget() {
    std::lock_guard lock(mutex_);
    ++epoch_;  // a view that stood before the change neither takes nor puts answers any more
    clear();
    pings_.notify_all();
}

void SharedReads::listening(std::vector<std::string> covered) {
    std::lock_guard lock(mutex_);
    ++epoch_;
    clear();
    covered_.clear();
    for (auto& name : covered) covered_.insert(com::asciiLowerCopy(name));
    listening_ = true;
    pings_.notify_all();
}

void SharedReads::notListening() {
    std::lock_guard lock(mutex_);
    ++epoch_;
    clear();
    listening_ = false;
    pings_.notify_all();
}

void SharedReads::changed(std::string_view table) {
    if (table == kEverythingChanged) return forget();
    std::lock_guard lock(mutex_);
    const std::uint32_t index = tableIndex(com::asciiLowerCopy(table));
    lastChange_[index] = ++changes_;
}

void SharedReads::pinged(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    answered_ = std::max(answered_, ticket);
    pings_.notify_all();
}

std::uint32_t SharedReads::tableIndex(std::string_view name) {
    auto [it, added] = tableIndexes_.try_emplace(std::string(name), static_cast<std::uint32_t>(lastChange_.size()));
    if (added) lastChange_.push_back(0);
    return it->second;
}

void SharedReads::drop(Entries::iterator it) {
    if (it == entries_.end()) return;
    const Order::iterator placed = it->second;
    bytes_ -= placed->bytes;
    entries_.erase(it);
    order_.erase(placed);
}

void SharedReads::clear() {
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

std::size_t SharedReads::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t SharedReads::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

int SharedReads::listenerProcess() const { return listener_ ? listener_->process() : 0; }

bool SharedReads::waitListening(double seconds) {
    std::unique_lock lock(mutex_);
    return pings_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return listening_; });
}

}  // namespace platform::ado::detail
