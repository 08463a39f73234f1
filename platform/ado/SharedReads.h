// SharedReads.h - the answers of plain reads kept across views by the connections of one process
// to one PostgreSQL database; internal to platform/ado.
//
// A view's read that its snapshot has not kept yet (KeptReads.h) is looked up here before the
// engine is asked, and what the engine answers is put here. An answer stays valid while no
// transaction that changed a table its text names has committed: every table of the system's
// schema carries a trigger that notifies the channel kChangesChannel with the table's schema and
// name at commit (made by the schema), and a listener connection of this process (ChangeListener.h) counts
// those notifications. A view takes the store only once the listener has taken in every
// notification committed before the view began (fresh()): a change committed before a view began
// is always seen by it, and one that this process commits during it is seen by its reads after
// the commit (wrote()). While the listener is not listening the store is empty and unused.
//
// Only plain reads are put here: a text that starts with select, names only tables the triggers
// cover (each plainly, without a schema), and calls only functions whose answer follows from the
// rows read (storable()); a text the reading of which is unsure is not kept. The answers own their
// memory and are shared read-only between threads; together they stay within a byte budget, the
// one used longest ago giving way first.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ado/Engine.h"
#include "platform/ado/HashedText.h"
#include "platform/ado/KeptReads.h"

namespace platform::ado::detail {

// Notified (in place of a table's name) by a change of the schema: every answer may differ.
inline constexpr std::string_view kEverythingChanged = "*";

class ChangeListener;

class SharedReads {
public:
    using Result = KeptReads::Result;
    using Keywords = std::vector<std::pair<std::string, std::string>>;
    static constexpr std::size_t kDefaultBudget = 64u << 20;

    // Where a view stands: the changes taken in when its freshness was reached, under one
    // listening session (epoch). Not `valid`: the view does without the store.
    struct Point {
        std::uint64_t epoch = 0;
        std::uint64_t changes = 0;
        bool valid = false;
        std::uint64_t writes = 0;  // the process's writes counted before its ping was sent (wrote())
    };

    // The store of the database the libpq connection keywords name, made (with its listener) for
    // the first connection and shared by the process's connections until the last one goes; with
    // `make` false, only one made already (else null).
    static std::shared_ptr<SharedReads> of(const Keywords& keywords, bool make = true);
    // A store without a listener of its own, for tests that play the listener's part.
    explicit SharedReads(std::size_t budget = kDefaultBudget);
    ~SharedReads();
    SharedReads(const SharedReads&) = delete;
    SharedReads& operator=(const SharedReads&) = delete;

    // Waits until the listener has taken in what was committed before the call (a ping sent
    // after it has come back), and answers where the view stands then; not valid while the
    // listener is not listening, or when the ping does not come back.
    Point fresh();
    // The answer kept for `key` that is still valid for a view at `at`; null when none.
    std::shared_ptr<const Result> find(const Point& at, HashedText key);
    // Keeps `result` as the answer of `key` (the read's text, then its values after a NUL), read
    // after `at` was reached; nothing when the text is not storable or the listener moved on.
    void put(const Point& at, HashedText key, std::shared_ptr<const Result> result);
    // Empties the store: the schema changed, so any answer may.
    void forget();
    // For the process's connections, after a commit or a write outside a transaction: a view
    // whose point counted fewer writes takes a new one before it uses the store again, since the
    // listener may not have taken in the notification of that write yet when its writer goes on
    // to read. Counted for the whole process: a write may go through any database's connection.
    static void wrote() { writes_.fetch_add(1, std::memory_order_acq_rel); }
    static std::uint64_t writes() { return writes_.load(std::memory_order_acquire); }

    // For the listener: it listens now, over triggers on `covered` (lower-cased names).
    void listening(std::vector<std::string> covered);
    // For the listener: it stopped listening; nothing is used until it listens again.
    void notListening();
    // For the listener: a notification naming `table` (or kEverythingChanged) came.
    void changed(std::string_view table);
    // For the listener: the pings up to `ticket` came back; the waiting views are told.
    void pinged(std::uint64_t ticket);
    // For the listener: the ticket a ping sent now answers, or 0 when no view waits for one.
    std::uint64_t pingWanted() const;

    // The names of the tables a read's text names, lower-cased, when it is a plain read whose
    // answer follows from those tables' rows alone; nothing when it is not, or when unsure.
    static std::optional<std::vector<std::string>> storable(std::string_view sql);
    // The same for a text asked before, read once (the store's own memo of texts); null when the
    // text is not storable. `sql` may carry values after a NUL, which do not count.
    std::shared_ptr<const std::vector<std::string>> tablesOf(HashedText sql);
    // Whether a statement may change what reads answer otherwise than by changing rows (DDL).
    static bool changesSchema(std::string_view sql);

    // For tests: the bytes and answers held, the budget, the answers served, and the listener's
    // server process.
    std::size_t bytes() const;
    std::size_t size() const;
    std::size_t budget() const { return budget_; }
    std::size_t hits() const { return hits_.load(); }
    int listenerProcess() const;
    // For tests: waits until the listener listens (true), or gives up after `seconds`.
    bool waitListening(double seconds);

private:
    struct Entry {
        std::string key;
        std::size_t hash = 0;
        std::shared_ptr<const Result> result;
        std::vector<std::uint32_t> tables;  // indexes into lastChange_
        std::uint64_t changes = 0;          // the point its reading view stood at
        std::size_t bytes = 0;
    };
    using Order = std::list<Entry>;  // used longest ago first
    using Entries = std::unordered_map<HashedText, Order::iterator, TextKeyHash, TextKeyEqual>;  // keys point into order_

    std::uint32_t tableIndex(std::string_view name);  // under mutex_
    void drop(Entries::iterator it);  // under mutex_
    void clear();                                     // under mutex_

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::condition_variable pings_;
    bool listening_ = false;
    std::uint64_t epoch_ = 0;
    std::uint64_t changes_ = 0;  // notifications taken in
    std::uint64_t asked_ = 0;    // pings asked for
    std::uint64_t answered_ = 0;  // pings come back
    std::unordered_set<std::string> covered_;
    std::unordered_map<std::string, std::uint32_t> tableIndexes_;
    std::vector<std::uint64_t> lastChange_;  // the count of changes at each table's last one
    Order order_;
    Entries entries_;
    std::size_t bytes_ = 0;
    std::atomic<std::size_t> hits_{0};  // answers served, for tests
    static inline std::atomic<std::uint64_t> writes_{0};  // wrote()
    // The tables of each text read lately (null: not storable), emptied when it grows past its room.
    static constexpr std::size_t kTextsKept = 4096;
    std::mutex textsMutex_;
    std::unordered_map<TextKey, std::shared_ptr<const std::vector<std::string>>, TextKeyHash, TextKeyEqual> texts_;
    std::unique_ptr<ChangeListener> listener_;  // last: it calls back into the members above
};

}  // namespace platform::ado::detail
