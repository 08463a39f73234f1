// AnswerOrRaised.h - a member's answer, or what it raised, as one text the tests' tables compare.
#pragma once

#include <functional>
#include <string>

#include "platform/com/ComError.h"

namespace vorpix::testing {

// What `change` answers; when it raises, "raised " and the error's description.
inline std::string answerOrRaised(const std::function<std::string()>& change) {
    try {
        return change();
    } catch (const platform::com::ComError& e) {
        return "raised " + e.description();
    }
}

}  // namespace vorpix::testing
