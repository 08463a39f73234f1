// SharedSettings.cpp - the one process-wide settings instance.
#include "cleaner/engine/SharedSettings.h"

namespace scrivane::cleaner {

SharedSettings& SharedSettings::Instance() {
    static SharedSettings instance;
    return instance;
}

ProcessSettings SharedSettings::Snapshot() {
    std::lock_guard<std::mutex> guard(mutex_);
    return settings_;
}

}  // namespace scrivane::cleaner
