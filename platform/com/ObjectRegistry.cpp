// ObjectRegistry.cpp - the ProgID to factory map.
#include "platform/com/ObjectRegistry.h"

#include "platform/com/ComError.h"

namespace platform::com {

// Keeps one process-wide map from names to factories, built when instance() is first called. The
// other methods take the same mutex, so threads may add and look up concurrently.
ObjectRegistry& ObjectRegistry::instance() {
    static ObjectRegistry registry;
    return registry;
}

void ObjectRegistry::add(std::string progId, Factory factory) {
    std::lock_guard lock(mutex_);
    // Adding a name again, even in other letter case, replaces its factory but keeps the first
    // spelling.
    factories_[std::move(progId)] = std::move(factory);
}

bool ObjectRegistry::has(std::string_view progId) const {
    std::lock_guard lock(mutex_);
    return factories_.find(progId) != factories_.end();
}

ObjectRef ObjectRegistry::create(std::string_view progId) const {
    // Copied under the lock and called after its release, so a factory may itself use the registry
    // without deadlock.
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        auto it = factories_.find(progId);
        if (it == factories_.end()) raise(err::CannotCreateObject);
        factory = it->second;
    }
    auto object = factory();
    if (!object) raise(err::CannotCreateObject);
    return object;
}

std::vector<std::string> ObjectRegistry::progIds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : factories_) out.push_back(entry.first);
    return out;
}

}  // namespace platform::com
