// UnitOfWork.cpp - own connections and the transaction guard.
#include "platform/ado/UnitOfWork.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/ConnectionPool.h"
#include "platform/ado/Driver.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"

namespace platform::ado {

std::shared_ptr<Connection> openOwnConnection(const DataSource& source) { return ConnectionPool::own().open(source); }

std::shared_ptr<Connection> openOwnConnection(std::string_view dataSource, std::string_view user,
                                              std::string_view password) {
    return ConnectionPool::own().open(dataSource, user, password);
}

void holdAgainstWriters(Connection& connection, std::string_view key) {
    if (!connection.InTransaction())
        raiseAdoError(adoerr::kNotSupported, "ado.Connection", "a key is held only inside a transaction");
    connection.driver()->holdAgainstWriters(com::asciiLowerCopy(key));
}

HeldTransaction::HeldTransaction(Connection& connection, std::string_view key) : connection_(connection) {
    if (!connection_.InTransaction()) {
        connection_.BeginTrans();
        own_ = true;
    }
    try {
        holdAgainstWriters(connection_, key);
    } catch (...) {
        if (own_) connection_.RollbackTrans();
        throw;
    }
}

HeldTransaction::~HeldTransaction() {
    if (!own_ || done_) return;
    try {
        if (connection_.InTransaction()) connection_.RollbackTrans();
    } catch (...) {
        platform::com::passOver("the engine discards what was not committed when the connection closes");
    }
}

void HeldTransaction::commit() {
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
    done_ = true;
}

}  // namespace platform::ado
