// ErrorOf.h - test helper: the number of the ComError a call raises, 0 when it raises none.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/com/ComError.h"

namespace platform::com::test_support {

inline std::int32_t errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ComError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace platform::com::test_support
