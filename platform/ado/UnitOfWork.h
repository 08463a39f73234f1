// UnitOfWork.h - own connections and units of work in one transaction.
//
// An operation that must not depend on the caller's connection (the start-up, the audit trail,
// every operation that writes several rows as one unit) opens a connection of its own from the
// configured data source, user and password, and closes it before returning (which gives it back
// to the pool of own connections, ConnectionPool.h). A unit of work begins a transaction right
// after opening and commits at the end; any failure inside rolls it back, closes the connection
// and passes the failure on unchanged.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/com/PassedOver.h"

namespace platform::ado {

// An open connection of the caller's own, from the process's pool (ConnectionPool::own): an idle
// one of the same data source, user and password when there is one. Closing it, or the last
// reference going, gives it back when clean.
std::shared_ptr<Connection> openOwnConnection(const DataSource& source);
std::shared_ptr<Connection> openOwnConnection(std::string_view dataSource, std::string_view user,
                                              std::string_view password);

// Rolls back at destruction unless committed: for units whose refusal is a normal answer, not
// an error (return early, and the transaction is undone).
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

// How a unit holds a key (holdAgainstWriters). Alone keeps out every other unit that holds the
// key either way; Shared keeps out only a unit that holds it Alone. Writers below a parent (a
// site's folders, a language's titles) hold the parent's key Shared and its deletion holds it
// Alone, so a child is never written beside a parent that goes while the two writers of children
// never wait for each other.
enum class Hold { Alone, Shared };

struct HeldKey {
    template <typename Text>
        requires std::convertible_to<const Text&, std::string_view>
    HeldKey(const Text& text, Hold mode = Hold::Alone) : key(std::string_view(text)), how(mode) {}
    std::string key;
    Hold how;
};
using HeldKeys = std::vector<HeldKey>;

// The one order in which a unit takes its keys: by their text with ASCII letters lower-cased
// (letter case never makes two keys), each once, a key asked both ways held Alone. A unit that
// takes keys in this order never waits for one that takes them in it too.
HeldKeys keysInHoldOrder(HeldKeys keys);

// Inside the connection's transaction: holds `keys` (the names of what the unit computes a value
// from: a parent's children, a module's list, a table's names) against every other unit that holds
// the same keys, until the transaction ends, so that what the unit read there (a free tree path,
// the next number, whether a name is taken, whether the parent is still there) is still true when
// it writes. SQLite's write transaction already keeps every other writer out; PostgreSQL takes a
// lock of the transaction on each key (letter case ignored), waiting for the unit that holds it.
// Take them before the unit's first read of what they guard, all at once in keysInHoldOrder; a
// key taken later in the same transaction must come after every key already taken in that order
// (or be one of them, held as strongly): a test build (VORPIX_BUILD_TESTS) refuses one that does
// not with kNotSupported, so that no two units can wait for each other in a circle. Raises
// kNotSupported outside a transaction.
void holdAgainstWriters(Connection& connection, const HeldKeys& keys);
void holdAgainstWriters(Connection& connection, std::string_view key);

// A write on the caller's connection that decides from what is there (a row updated, else
// added; a name still free): it runs inside the connection's transaction when one is open, else
// in one of its own, begun here, committed by commit() and rolled back when the scope ends
// without it; `keys` are held against other writers either way (holdAgainstWriters).
class HeldTransaction {
public:
    HeldTransaction(Connection& connection, const HeldKeys& keys);
    HeldTransaction(Connection& connection, std::string_view key);
    ~HeldTransaction();
    HeldTransaction(const HeldTransaction&) = delete;
    HeldTransaction& operator=(const HeldTransaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool own_ = false;
    bool done_ = false;
};

// Opens an own connection, runs work(connection) in one transaction and commits; the connection is
// closed on every path. Answers what work answers.
template <typename Work>
auto runUnitOfWork(const DataSource& source, Work&& work) -> std::invoke_result_t<Work, Connection&> {
    auto connection = openOwnConnection(source);
    struct Closer {
        Connection& c;
        ~Closer() {
            try {
                c.Close();
            } catch (...) {
                platform::com::passOver("the connection is left to close with its session");
            }
        }
    } closer{*connection};
    Transaction tx(*connection);
    if constexpr (std::is_void_v<std::invoke_result_t<Work, Connection&>>) {
        std::forward<Work>(work)(*connection);
        tx.commit();
    } else {
        auto result = std::forward<Work>(work)(*connection);
        tx.commit();
        return result;
    }
}

// The same with the default waits.
template <typename Work>
auto runUnitOfWork(std::string_view dataSource, std::string_view user, std::string_view password, Work&& work)
    -> std::invoke_result_t<Work, Connection&> {
    return runUnitOfWork(DataSource{std::string(dataSource), std::string(user), std::string(password), {}},
                         std::forward<Work>(work));
}

}  // namespace platform::ado
