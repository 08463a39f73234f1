// Golden_test.cpp - real pages read and written back: tests/data/NAME.in.html beside the
// expected NAME.out.html. VORPIX_UPDATE_GOLDEN=1 rewrites the expected files (review the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dom/Document.h"
#include "platform/dom/tests/FileContents.h"

using namespace platform::dom;
namespace fs = std::filesystem;

namespace {

using platform::dom::testing::slurp;

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, ReadAndWrittenBackAsExpected) {
    fs::path dir = VORPIX_TEST_DATA;
    std::string input = slurp(dir / (GetParam() + ".in.html"));
    auto doc = Document::create();
    doc->setDocumentHTML(input);
    std::string written = doc->documentHTML();
    fs::path expected = dir / (GetParam() + ".out.html");
    if (std::getenv("VORPIX_UPDATE_GOLDEN")) {
        std::ofstream(expected, std::ios::binary) << written;
    }
    EXPECT_EQ(written, slurp(expected));
    // What was written reads back to the same text: nothing drifts on the next round.
    auto again = Document::create();
    again->setDocumentHTML(written);
    EXPECT_EQ(again->documentHTML(), written);
}

INSTANTIATE_TEST_SUITE_P(Pages, Golden, ::testing::Values("word2000", "customtags", "tables", "forms"));

}  // namespace
