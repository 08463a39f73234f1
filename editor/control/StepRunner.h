// StepRunner.h - the step runner of the editing surface's and the editor control's members.
#pragma once

#include "platform/com/PassedOver.h"

namespace scrivane::steps {

// Runs one step of an operation that goes on after a failed step; true when the step ran through.
// A failed step is told (platform/com PassedOver.h).
template <typename F>
bool Try(F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        platform::com::passOver("the operation goes on without that step");
        return false;
    }
}

}  // namespace scrivane::steps
