// OwnConnection.h - connections of the library's own, opened from the installation's data source.
//
// The start-up, the audit trail and every operation that writes several rows as one unit must not
// depend on the caller's connection: they open one of their own with the installation's database
// settings in the Application store (DatabaseSettings.h), and close it before returning. The data
// layer's UnitOfWork.h does the work.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "cms/core/DatabaseSettings.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/asp/Application.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

// Opens a connection from the settings; raises the engine's error when it cannot.
std::shared_ptr<platform::ado::Connection> openOwnConnection(const platform::asp::Application& application);

// Closes a connection when the scope holding it ends, on every way out; a failing close there is
// dropped, the answer being decided by then.
class ClosedAtExit {
public:
    explicit ClosedAtExit(platform::ado::Connection& connection) : connection_(connection) {}
    ~ClosedAtExit();
    ClosedAtExit(const ClosedAtExit&) = delete;
    ClosedAtExit& operator=(const ClosedAtExit&) = delete;

private:
    platform::ado::Connection& connection_;
};

// runUnitOfWork of the data layer with the installation's data source: own connection, one
// transaction, commit at the end, rollback and close on any failure.
template <typename Work>
auto runUnitOfWork(const platform::asp::Application& application, Work&& work) {
    return platform::ado::runUnitOfWork(dataSourceOf(application), std::forward<Work>(work));
}

}  // namespace vorpix
