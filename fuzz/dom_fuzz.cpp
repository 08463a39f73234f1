// dom_fuzz.cpp - the document model under arbitrary input (the steps and invariants of one input
// are in dom_fuzz_input.h, which the model's tests share for the inputs found here).
#include <cstdio>
#include <cstdlib>

#include "fuzz/dom_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    domfuzz::runInput(data, size, [](const char* what) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    });
    return 0;
}
