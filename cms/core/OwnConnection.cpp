// OwnConnection.cpp - the installation's data source for the library's own connections.
#include "cms/core/OwnConnection.h"

#include "platform/com/PassedOver.h"

namespace vorpix {

std::shared_ptr<platform::ado::Connection> openOwnConnection(const platform::asp::Application& application) {
    return platform::ado::openOwnConnection(dataSourceOf(application));
}

ClosedAtExit::~ClosedAtExit() {
    try {
        connection_.Close();
    } catch (...) {
        platform::com::passOver("the connection is left to close with its session");
    }
}

}  // namespace vorpix
