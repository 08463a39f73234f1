// FuzzInputs_test.cpp - the inputs the document model's fuzz target found, run again as the
// target runs them (tests/data/fuzz; byte 0 and the command bytes, then the markup).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fuzz/dom_fuzz_input.h"

namespace {

TEST(FuzzInputs, EachKeepsTheModelsInvariants) {
    const std::filesystem::path folder = std::filesystem::path(VORPIX_TEST_DATA) / "fuzz";
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string input = bytes.str();
        EXPECT_NO_THROW(domfuzz::runInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(),
                                          [](const char* what) { throw std::runtime_error(what); }));
        ++seen;
    }
    EXPECT_GT(seen, 0u);
}

}  // namespace
