// StepRunner.h - the step runner of the editing surface's and the editor control's members.
#pragma once

namespace scrivane::steps {

// Runs one step of an operation that goes on after a failed step; true when the step ran through.
template <typename F>
bool Try(F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace scrivane::steps
