// ObjectRegistry.h - creation of objects from a ProgID held in configuration.
//
// Each library registers its classes from one explicit function (never a static initialiser);
// ProgIDs ("vorpix_3_1.cServer") match without regard to case. Creating an unknown ProgID
// raises 429 as the runtime does.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/com/NoCase.h"

namespace platform::com {

class ObjectRegistry {
public:
    using Factory = std::function<ObjectRef()>;

    // The registry of the process; libraries add themselves to it at start-up.
    static ObjectRegistry& instance();

    void add(std::string progId, Factory factory);
    bool has(std::string_view progId) const;
    ObjectRef create(std::string_view progId) const;
    // Every ProgID added, in order without regard to case (the installation wizard records them).
    std::vector<std::string> progIds() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Factory, NoCaseLess> factories_;
};

}  // namespace platform::com
