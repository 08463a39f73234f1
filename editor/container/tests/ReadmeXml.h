// ReadmeXml.h - the files of the README's section on editing XML, made as it says: its
// configuration (the program's own with the XML bar and the custom-tag settings added), the
// article schema, and the article its printf writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "editor/container/tests/qt/ContainerTestFiles.h"

namespace scrivane::container::testing {

// The README's section on XML: its indented blocks, in order (the bar, the custom-tag settings,
// the shell lines).
inline std::vector<std::string> ReadmeXmlBlocks() {
    const std::string readme = Read(std::filesystem::path(VORPIX_SOURCE_DIR) / "README.md");
    const std::size_t from = readme.find("### Editing XML against its schema");
    const std::size_t to = readme.find("\n### ", from + 1);
    std::istringstream section(readme.substr(from, to - from));
    std::vector<std::string> blocks;
    std::string line, block;
    bool in = false;
    while (std::getline(section, line)) {
        if (line.rfind("    ", 0) == 0) {
            block += line.substr(4) + "\n";
            in = true;
        } else if (in && !line.empty()) {
            blocks.push_back(block);
            block.clear();
            in = false;
        }
    }
    if (in) blocks.push_back(block);
    return blocks;
}

// The README's files in a folder: its configuration (the program's own with the XML bar and the
// custom-tag settings added as it says), the article schema, and the article its printf writes.
struct ReadmeFiles {
    std::filesystem::path config;
    std::string article;
    explicit ReadmeFiles(const std::filesystem::path& folder) {
        const auto blocks = ReadmeXmlBlocks();
        EXPECT_EQ(blocks.size(), 3u);
        if (blocks.size() < 3) return;
        std::string xml = Read(std::filesystem::path(VORPIX_CONTAINER_DIR) / "scrivane.xml");
        xml.insert(xml.find("</interface>"), blocks[0]);
        xml.insert(xml.find("</features>"), blocks[1]);
        config = folder / "scrivane-xml.xml";
        std::ofstream(config) << xml;
        std::filesystem::copy_file(std::filesystem::path(VORPIX_SOURCE_DIR) / "editor/customtags/xml/tests/data/article.xsd",
                                   folder / "article.xsd", std::filesystem::copy_options::overwrite_existing);
        std::smatch m;
        EXPECT_TRUE(std::regex_search(blocks[2], m, std::regex("printf '([^']*)' > article.xml")));
        article = std::regex_replace(m[1].str(), std::regex("\\\\n"), "\n");
    }
};

}  // namespace scrivane::container::testing
