// Golden_test.cpp - whole runs from input text to output text, against files under data/golden.
//
// Each case names its input (NAME.in.html) and the configuration lines it runs with; its
// expected output is CASE.out.html (and CASE.messages.txt where the messages are the point).
// Every XHTML output must be well-formed XML. Set CLEANER_UPDATE_GOLDEN=1 to rewrite the expected
// files from the current output (then read the diff before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "RunSupport.h"

namespace {

using namespace cleaner_test;

struct GoldenCase {
    const char* name;
    const char* input;
    const char* config;
    bool xhtml;
    bool messages;
};

const GoldenCase kCases[] = {
    {"html-to-html", "basic", "", false, false},
    {"html-to-xhtml", "basic", "output-xhtml: yes\n", true, false},
    {"doctype-auto", "doctype", "doctype: auto\n", false, true},
    {"doctype-strict", "doctype", "doctype: strict\n", false, false},
    {"doctype-loose", "doctype", "doctype: loose\n", false, false},
    {"doctype-omit", "doctype", "doctype: omit\n", false, false},
    {"doctype-user", "doctype", "doctype: \"-//ACME//DTD HTML Extended//EN\"\n", false, false},
    {"doctype-xhtml-auto", "doctype", "output-xhtml: yes\n", true, false},
    {"doctype-xhtml-strict", "doctype", "output-xhtml: yes\ndoctype: strict\n", true, false},
    {"clean", "clean", "clean: yes\n", false, false},
    {"clean-xhtml", "clean", "clean: yes\noutput-xhtml: yes\n", true, false},
    {"drop-font-tags", "clean", "drop-font-tags: yes\n", false, false},
    {"logical-emphasis", "emphasis", "logical-emphasis: yes\n", false, false},
    {"word-2000", "word2000", "word-2000: yes\n", false, true},
    {"indent-wrap", "layout", "indent: auto\nwrap: 40\nindent-spaces: 3\noutput-xhtml: yes\n", true, false},
    {"indent-blocks", "layout", "indent: yes\nwrap: 0\n", false, false},
    {"errors-suppress-output", "errors", "", false, true},
};

std::string dataPath(const std::string& file) { return std::string(VORPIX_TEST_DATA) + "/golden/" + file; }

bool updating() {
    const char* v = std::getenv("CLEANER_UPDATE_GOLDEN");
    return v && *v == '1';
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputMatches) {
    const GoldenCase& c = GetParam();
    std::string input = readFile(dataPath(std::string(c.input) + ".in.html"));
    ASSERT_FALSE(input.empty()) << c.input;
    GeneratedClassCounter() = 1;  // classes are numbered per process; each case starts at c1
    Cleaned out = runOn(input, requestFrom(std::string("nvclean-mark: no\n") + c.config), std::string(c.input) + ".html");
    ASSERT_EQ(out.result.outcome, RunOutcome::RunCompleted);
    std::string messages = joinLines(out.messages);

    if (updating()) {
        std::ofstream(dataPath(std::string(c.name) + ".out.html"), std::ios::binary) << out.output;
        if (c.messages) {
            std::ofstream(dataPath(std::string(c.name) + ".messages.txt"), std::ios::binary) << messages;
        }
    }
    EXPECT_EQ(out.output, readFile(dataPath(std::string(c.name) + ".out.html")));
    if (c.messages) {
        EXPECT_EQ(messages, readFile(dataPath(std::string(c.name) + ".messages.txt")));
    }

    // Every line ends with CR LF, as text-mode output did.
    for (std::size_t i = out.raw.find('\n'); i != std::string::npos; i = out.raw.find('\n', i + 1)) {
        ASSERT_TRUE(i > 0 && out.raw[i - 1] == '\r') << "bare line feed at byte " << i;
    }
    if (c.xhtml) {
        EXPECT_EQ(xmlErrors(out.output), "") << out.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

TEST(GoldenErrors, DocumentWithErrorsHasNoOutputAndSaysWhy) {
    Cleaned out = runOn(readFile(dataPath("errors.in.html")), requestFrom(""));
    EXPECT_EQ(out.raw, "");
    EXPECT_EQ(out.result.status, 2);
    EXPECT_EQ(out.errors, 1);
    bool needsFixing = false;
    for (const std::string& line : out.messages)
        if (line.find("This document has errors that must be fixed before") != std::string::npos) needsFixing = true;
    EXPECT_TRUE(needsFixing);
}

}  // namespace
