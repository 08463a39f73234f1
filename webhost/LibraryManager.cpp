// LibraryManager.cpp - the request's cManager by ProgID over a pooled connection.
#include "webhost/LibraryManager.h"

#include "platform/ado/Connection.h"
#include "platform/com/ObjectRegistry.h"
#include "webhost/AspBinding.h"
#include "webhost/Exchange.h"

namespace webhost {

using platform::com::Variant;

namespace {
ConnectionPool::Lease leaseFor(Exchange& ex) {
    ex.asp();  // the object context the manager takes its session from, bound first
    return ex.app.connections->borrow();
}
}  // namespace

LibraryManager::LibraryManager(Exchange& ex)
    : lease_(leaseFor(ex)), manager_(platform::com::ObjectRegistry::instance().create("vorpix_3_1.cManager")) {
    call("connect", {Variant(lease_.connection())});
}

Variant LibraryManager::call(std::string_view member, std::vector<Variant> args) { return manager_->call(member, args); }

}  // namespace webhost
