// UnitOfWork.cpp - own connections and the transaction guard.
#include "platform/ado/UnitOfWork.h"

#include "platform/ado/ConnectionPool.h"

namespace platform::ado {

std::shared_ptr<Connection> openOwnConnection(std::string_view dataSource, std::string_view user,
                                              std::string_view password) {
    return ConnectionPool::own().open(dataSource, user, password);
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.BeginTrans(); }

Transaction::~Transaction() {
    if (done_) return;
    try {
        if (connection_.InTransaction()) connection_.RollbackTrans();
    } catch (...) {
        // The connection is closed right after; the engine discards what was not committed.
    }
}

void Transaction::commit() {
    connection_.CommitTrans();
    done_ = true;
}

}  // namespace platform::ado
