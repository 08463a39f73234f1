// UnitOfWork.cpp - own connections and the transaction guard.
#include "platform/ado/UnitOfWork.h"

#include <algorithm>

#include "platform/ado/AdoError.h"
#include "platform/ado/ConnectionPool.h"
#include "platform/ado/Driver.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"

namespace platform::ado {

// Hands out connections from the process's own pool and guards the transactions run on them. Keys
// are put into one common order before the driver locks them, and each one taken is noted on the
// connection, where later calls in the same transaction find it. The two guard classes roll back
// in their destructors unless commit was reached; HeldTransaction also joins a transaction that is
// already open and then leaves its end to whoever began it.
std::shared_ptr<Connection> openOwnConnection(const DataSource& source) { return ConnectionPool::own().open(source); }

std::shared_ptr<Connection> openOwnConnection(std::string_view dataSource, std::string_view user,
                                              std::string_view password) {
    return ConnectionPool::own().open(dataSource, user, password);
}

HeldKeys keysInHoldOrder(HeldKeys keys) {
    for (auto& held : keys) held.key = com::asciiLowerCopy(held.key);
    // Sorting the lower-cased keys puts equal ones side by side, so comparing with the last kept
    // key finds every duplicate. B Shared, a Alone, b Alone comes out as a Alone, b Alone.
    std::stable_sort(keys.begin(), keys.end(), [](const HeldKey& a, const HeldKey& b) { return a.key < b.key; });
    HeldKeys once;
    for (auto& held : keys) {
        if (!once.empty() && once.back().key == held.key) {
            if (held.how == Hold::Alone) once.back().how = Hold::Alone;
            continue;
        }
        once.push_back(std::move(held));
    }
    return once;
}

namespace {

#ifdef VORPIX_REFUSE_KEYS_OUT_OF_ORDER
constexpr bool kRefuseOutOfOrder = true;
#else
constexpr bool kRefuseOutOfOrder = false;
#endif

// Whether `held` may be taken after what the transaction holds: after every key taken, or one of
// them already held at least as strongly (a shared hold made alone later could wait for a unit
// that waits for this one).
bool inOrder(const std::vector<std::pair<std::string, bool>>& taken, const HeldKey& held) {
    for (const auto& [key, shared] : taken)
        if (key == held.key) return shared ? held.how == Hold::Shared : true;
    // With only "c" taken, "d" passes and "b" does not; the first key of a transaction passes
    // whatever it is.
    return taken.empty() || taken.back().first < held.key;
}

}  // namespace

void holdAgainstWriters(Connection& connection, const HeldKeys& keys) {
    if (!connection.InTransaction())
        raiseAdoError(adoerr::kNotSupported, "ado.Connection", "a key is held only inside a transaction");
    auto& taken = connection.heldKeys();
    for (const HeldKey& held : keysInHoldOrder(keys)) {
        // The message may read taken.back() because inOrder accepts any key while the list is
        // empty, so a refusal means there is an entry.
        if (kRefuseOutOfOrder && !inOrder(taken, held))
            raiseAdoError(adoerr::kNotSupported, "ado.Connection",
                          "the key \"" + held.key + "\" is taken out of the order of keys after \"" + taken.back().first +
                              "\"");
        connection.driver()->holdAgainstWriters(held.key, held.how == Hold::Shared);
        // Noted only after the driver call returns, so a key whose lock failed is not listed as
        // held.
        taken.emplace_back(held.key, held.how == Hold::Shared);
    }
}

void holdAgainstWriters(Connection& connection, std::string_view key) { holdAgainstWriters(connection, HeldKeys{key}); }

HeldTransaction::HeldTransaction(Connection& connection, const HeldKeys& keys) : connection_(connection) {
    if (!connection_.InTransaction()) {
        connection_.BeginTrans();
        own_ = true;
    }
    // A constructor that throws gets no destructor call, so a transaction begun here must be
    // rolled back here. One that the caller began is left open for the caller to end.
    try {
        holdAgainstWriters(connection_, keys);
    } catch (...) {
        if (own_) connection_.RollbackTrans();
        throw;
    }
}

HeldTransaction::HeldTransaction(Connection& connection, std::string_view key)
    : HeldTransaction(connection, HeldKeys{key}) {}

HeldTransaction::~HeldTransaction() {
    if (!own_ || done_) return;
    try {
        // The transaction may already have ended, and then there is nothing to roll back. The
        // catch keeps a failed rollback inside, since an exception leaving a destructor ends the
        // program.
        if (connection_.InTransaction()) connection_.RollbackTrans();
    } catch (...) {
        platform::com::passOver("the engine discards what was not committed when the connection closes");
    }
}

void HeldTransaction::commit() {
    // In a joined transaction nothing is committed here: the writes last only if the outer owner
    // commits. A second call does nothing.
    if (own_ && !done_) connection_.CommitTrans();
    done_ = true;
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.BeginTrans(); }

Transaction::~Transaction() {
    if (done_) return;
    try {
        if (connection_.InTransaction()) connection_.RollbackTrans();
    } catch (...) {
        platform::com::passOver("the connection is closed right after; the engine discards what was not committed");
    }
}

void Transaction::commit() {
    connection_.CommitTrans();
    // Set only after CommitTrans returns, so when it throws the destructor still rolls back a
    // transaction left open.
    done_ = true;
}

}  // namespace platform::ado
