// ListEntry.h - the index of a list or combo box entry by its text, for the dialogs' tests to pick it.
#pragma once

#include <string>

#include "platform/ui/ListControls.h"

namespace scrivane::testing {

// The index of the first entry that reads `text`, or -1.
inline int Entry(const platform::ui::ListControl& list, const std::string& text) {
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == text) return i;
    return -1;
}

}  // namespace scrivane::testing
