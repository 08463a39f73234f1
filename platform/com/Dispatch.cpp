// Dispatch.cpp - the default late-bound members: every name is unknown.
#include "platform/com/Dispatch.h"

#include "platform/com/ComError.h"

namespace platform::com {

Variant Dispatch::get(std::string_view) { raise(err::NotSupported); }
void Dispatch::put(std::string_view, const Variant&) { raise(err::NotSupported); }
Variant Dispatch::call(std::string_view, std::vector<Variant>&) { raise(err::NotSupported); }

}  // namespace platform::com
