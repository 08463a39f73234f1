// RegistryBase.cpp - creation and page identity of the registry classes.
#include "cms/sites/RegistryBase.h"

#include "cms/core/PageIdentity.h"
#include "platform/com/ComError.h"

namespace vorpix {

// Holds the request context and connection that the registry classes work with, and refuses
// creation without a context. That check lets load dereference context_ without testing it again.
RegistryBase::RegistryBase(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
}

std::string RegistryBase::getNodeId(double pageId) const { return identity::getNodeId(conn_, pageId); }

double RegistryBase::getPageId(std::string_view nodeId) const { return identity::getPageId(conn_, nodeId); }

bool RegistryBase::load(const RegistryKind& kind, std::int16_t id) {
    // Emptied first, so that if loadRegistryItem raises, the assignment below never happens and no
    // earlier item remains.
    record_ = RegistryRecord{};
    record_ = loadRegistryItem(conn_, kind, id, *context_);
    return record_.exists;
}

}  // namespace vorpix
