// StepRunner.h - the step runner of the editing surface's and the editor control's members.
#pragma once

namespace scrivane::steps {

// Runs one step of an operation that goes on after a failed step.
template <typename F>
void Try(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace scrivane::steps
