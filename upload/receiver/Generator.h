// Generator.h - the running numbers of upload file records, one counter per thread.
#pragma once

#include <cstdint>

namespace scrivane::upload {

// Answers the calling thread's counter, then advances it: 0, 1, 2, ... per thread, never reset.
std::int32_t NextRecordId();

}  // namespace scrivane::upload
