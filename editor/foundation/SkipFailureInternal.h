// SkipFailureInternal.h - the steps of the framework's tear-downs and loads whose failure is passed over.
#pragma once

#include <exception>
#include <string_view>

#include "platform/com/PassedOver.h"

namespace scrivane {

// Runs one step; any failure of it is passed over, told with `why` the work goes on.
template <typename F>
void skipFailure(F&& step, std::string_view why = "the other steps of the tear-down or load still run") {
    try {
        step();
    } catch (...) {
        platform::com::passOver(why);
    }
}

// Runs one step of a tear-down or a lookup; a std::exception it raises is passed over, anything
// else goes on to the caller.
template <typename Step>
void tryStep(Step&& step, std::string_view why = "the other steps of the tear-down or lookup still run") {
    try {
        step();
    } catch (const std::exception&) {
        platform::com::passOver(why);
    }
}

}  // namespace scrivane
