// NvClean_test.cpp - the cleaner wrapper: its body wrapping, its options file and its options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/cleaning/NvClean.h"

using namespace scrivane;
namespace fs = std::filesystem;

// Checks CNvClean from three sides: the markup it returns for text with and without a body, the
// settings it takes from an XML options file, and its properties before and after Reset. Each
// test, and each options case, builds its own object, so no setting carries over.
TEST(NvClean, WrapsATextWithoutBody) {
    CNvClean clean;
    clean.NvCleanMark(false);
    clean.Wrap(0);
    // A lone paragraph is handed over inside a body; a body of its own is handed over as it is.
    const std::string lone = clean.NvCleanMemToMem("<p>one</p>");
    EXPECT_NE(lone.find("<body>\r\n<p>one</p>"), std::string::npos) << lone;
    // The upper-case tag comes back in lower case with its class kept, so the search is for the
    // lower-case form.
    const std::string own = clean.NvCleanMemToMem("<BODY class=\"c\"><p>two</p></BODY>");
    EXPECT_NE(own.find("<body class=\"c\">"), std::string::npos) << own;
    EXPECT_EQ(clean.TotalErrors(), 0);
}

TEST(NvClean, OptionsFile) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("nvclean-options-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        const char* xml;
        cleaner::IndentScheme indent;
        std::int32_t wrap;
    } cases[] = {
        {"blocks and 68", "<options indent=\"blocks\" wrap=\"68\"/>", cleaner::IndentScheme::IndentBlocks, 68},
        {"auto", "<options indent=\"auto\"/>", cleaner::IndentScheme::AutoIndent, 10},
        {"an indent of yes changes nothing", "<options indent=\"yes\" wrap=\"40\"/>", cleaner::IndentScheme::NoIndent, 40},
        {"not well-formed: nothing changes", "<options indent=\"blocks\" wrap=\"68\">", cleaner::IndentScheme::NoIndent, 10},
    };
    for (const auto& c : cases) {
        CNvClean clean;
        clean.Indent(cleaner::IndentScheme::NoIndent);
        // Starting from NoIndent and 10 makes an untouched setting visible: the "auto" file has no
        // wrap, so 10 must remain.
        clean.Wrap(10);
        const std::string path = (dir / "options.xml").string();
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // OptionsFile reads it.
        std::ofstream(path) << c.xml;
        clean.OptionsFile(path);
        EXPECT_EQ(clean.Indent(), c.indent) << c.name;
        EXPECT_EQ(clean.Wrap(), c.wrap) << c.name;
        // The path reads back even when the file was not well-formed and changed no setting.
        EXPECT_EQ(clean.OptionsFile(), path) << c.name;
    }
    fs::remove_all(dir);
}

TEST(NvClean, OptionsReadBackWhatWasWritten) {
    CNvClean clean;
    clean.IndentSpace(7);
    clean.doctype("strict");
    clean.OutputXhtml(true);
    clean.CharEncoding(cleaner::CharEncoding::Latin1);
    EXPECT_EQ(clean.IndentSpace(), 7);
    EXPECT_EQ(clean.doctype(), "strict");
    EXPECT_TRUE(clean.OutputXhtml());
    EXPECT_EQ(clean.CharEncoding(), cleaner::CharEncoding::Latin1);
    clean.Reset();
    // Reset returns the indent from 7 to 2 and switches XHTML output off again.
    EXPECT_EQ(clean.IndentSpace(), 2);
    EXPECT_FALSE(clean.OutputXhtml());
}
