// MessageSink.h - where the core hands every message fragment.
//
// A message is a series of fragments ending with a single line feed; the sink assembles and keeps
// them (RunState does it the way the cleaner objects read them back).
#pragma once

#include <string_view>

namespace scrivane::cleaner {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Fragment(std::string_view fragment) = 0;
};

}  // namespace scrivane::cleaner
