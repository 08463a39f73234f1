// PassedOver.h - the one way a failure is passed over: told, with why the work goes on without it.
//
// Called inside a catch block, passOver writes one line to standard error: "passed over: " the
// reason the caller goes on, ": " and what was caught (a ComError's number and description, a
// standard exception's text, or that its type is unknown). Line breaks and other control
// characters of the caught text are written as \xNN, so no caught text can forge a log line. A
// ResponseEnd is never passed over: it is thrown on, as every wrapper must let it pass.
#pragma once

#include <string>
#include <string_view>

namespace platform::com {

// Only inside a catch block.
void passOver(std::string_view why);

// The text of the exception being handled, as passOver writes it; only inside a catch block.
std::string caughtText();

}  // namespace platform::com
