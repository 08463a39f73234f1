// Generator.cpp - per-thread record numbering.
#include "upload/receiver/Generator.h"

namespace scrivane::upload {

std::int32_t NextRecordId() {
    thread_local std::int32_t counter = 0;
    return counter++;
}

}  // namespace scrivane::upload
