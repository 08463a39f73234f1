// OwnConnection.cpp - the installation's data source for the library's own connections, and the
// deletion of an item's rows in one unit on one of them.
#include "cms/core/OwnConnection.h"

#include "platform/com/ComError.h"

namespace vorpix {

std::shared_ptr<platform::ado::Connection> openOwnConnection(const platform::asp::Application& application) {
    return platform::ado::openOwnConnection(dataSourceOf(application));
}

ClosedAtExit::~ClosedAtExit() {
    try {
        connection_.Close();
    } catch (...) {
    }
}

bool deleteRowsInOneUnit(platform::ado::Connection& own, std::initializer_list<const char*> tables,
                         std::string_view column, std::string_view id) {
    try {
        platform::ado::Transaction tx(own);
        for (const char* table : tables)
            own.Execute(std::string("delete from ") + table + " where " + std::string(column) + " = " + std::string(id));
        tx.commit();
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return false;
    }
    own.Close();
    return true;
}

}  // namespace vorpix
