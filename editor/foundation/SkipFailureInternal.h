// SkipFailureInternal.h - the steps of the framework's tear-downs and loads whose failure is passed over.
#pragma once

#include <exception>

namespace scrivane {

// Runs one step; any failure of it is passed over.
template <typename F>
void skipFailure(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

// Runs one step of a tear-down or a lookup; a std::exception it raises is passed over, anything
// else goes on to the caller.
template <typename Step>
void tryStep(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace scrivane
