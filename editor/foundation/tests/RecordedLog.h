// RecordedLog.h - what a test's doubles write down: one line a call or event, in the order they came.
#pragma once

#include <string>
#include <vector>

namespace scrivane::testing {

using Log = std::vector<std::string>;

}  // namespace scrivane::testing
