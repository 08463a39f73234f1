// DhtmlEditInternal.h - what the editing surface's files share among themselves.
#pragma once

namespace scrivane::dhtmledit {

// Runs one step of an operation that goes on after a failed step.
template <typename F>
void Try(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace scrivane::dhtmledit
