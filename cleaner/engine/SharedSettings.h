// SharedSettings.h - the option settings every cleaner object of the process shares.
//
// The cleaner objects read and write one process-wide set of settings (creating an object resets
// them for all). They are kept here behind one mutex: every access goes through With(), and a run
// takes its own copy (Snapshot) so that it never reads settings another thread is changing. The
// derived settings of a run (AdjustSettings) are written back under the lock, as the settings
// are meant to stay changed after a run.
#pragma once

#include <mutex>
#include <utility>

#include "cleaner/engine/Entities.h"
#include "cleaner/engine/Options.h"

namespace scrivane::cleaner {

struct ProcessSettings {
    Options options;
    PreservedChars preserveChars;  // lasts until it is set again
};

class SharedSettings {
public:
    static SharedSettings& Instance();

    // Runs f(ProcessSettings&) under the lock and returns its result.
    template <typename F>
    decltype(auto) With(F&& f) {
        std::lock_guard<std::mutex> guard(mutex_);
        return std::forward<F>(f)(settings_);
    }

    // A copy of the settings taken under the lock.
    ProcessSettings Snapshot();

private:
    SharedSettings() = default;
    std::mutex mutex_;
    ProcessSettings settings_;
};

}  // namespace scrivane::cleaner
