// ReadmeBlocks.cpp - reading the README's code blocks.
#include "cms/testsupport/ReadmeBlocks.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace vorpix::testsupport {

namespace {

// Counts spaces only: a tab is text, so a line that begins with a tab has indentation 0.
std::size_t indentOf(const std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

// An empty line and a line of nothing but spaces are both blank, because the count then reaches
// the line's end.
bool blank(const std::string& line) { return indentOf(line) == line.size(); }

// The blocks of `lines`: a block begins with a line indented four spaces past the text before it
// (that text's own indentation, or where a list item's words begin), after a blank line.
std::vector<std::string> blocksOf(const std::vector<std::string>& lines) {
    // The length of the match is the column where the item's words begin: "  - Run" matches four
    // characters, so `text` becomes 4 and a block under that item needs eight spaces.
    static const std::regex listItem(R"(^( *)(?:[-*]|\d+\.) +)");
    std::vector<std::string> blocks;
    std::size_t text = 0;  // indentation of the text the lines stand in
    // Starting as if a blank line came before lets a block begin on the very first line given.
    bool afterBlank = true;
    std::string block;
    std::size_t blockIndent = 0;
    bool inBlock = false;
    // Blank lines are added while the block is read, since only the next line tells whether the
    // block goes on; the ones that turn out to trail it are taken off again here.
    auto finish = [&] {
        while (block.size() >= 2 && block.ends_with("\n\n")) block.pop_back();
        blocks.push_back(block);
        block.clear();
        inBlock = false;
    };
    for (const std::string& line : lines) {
        if (inBlock) {
            if (blank(line)) {
                block += "\n";
                continue;
            }
            // Deeper lines keep their extra spaces. A line with less indentation ends the block
            // and is then judged again below; `afterBlank` is still true from the block's start,
            // so with text at 0 and a block at 6, a line at 4 opens a second block at once.
            if (indentOf(line) >= blockIndent) {
                block += line.substr(blockIndent) + "\n";
                continue;
            }
            finish();
        }
        if (blank(line)) {
            afterBlank = true;
            continue;
        }
        const std::size_t indent = indentOf(line);
        if (afterBlank && indent >= text + 4) {
            inBlock = true;
            blockIndent = indent;
            block = line.substr(indent) + "\n";
            continue;
        }
        std::smatch m;
        // A wrapped line that is indented deeper leaves `text` as it is, so it does not raise the
        // indentation the next block has to reach.
        if (std::regex_search(line, m, listItem)) text = static_cast<std::size_t>(m.length(0));
        else if (afterBlank || indent < text) text = indent;
        afterBlank = false;
    }
    // A block that runs to the last line has no later line to end it.
    if (inBlock) finish();
    return blocks;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Answers 0 for everything that is not a heading: "#include" has no space after its marks, and a
// shell comment in an indented block begins with a space.
std::size_t headingLevel(const std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == '#') ++n;
    return n > 0 && n < line.size() && line[n] == ' ' ? n : 0;
}

}  // namespace

std::string readmeText() {
    std::ifstream in(std::filesystem::path(VORPIX_SOURCE_DIR) / "README.md", std::ios::binary);
    if (!in) throw std::runtime_error("README.md cannot be read");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> readmeBlocks(const std::string& heading) {
    const auto lines = linesOf(readmeText());
    const std::size_t level = headingLevel(heading);
    std::size_t from = 0;
    while (from < lines.size() && lines[from] != heading) ++from;
    // The heading must equal the whole line, marks included; one given without its "#" marks is
    // refused even if such a line exists.
    if (level == 0 || from == lines.size()) throw std::runtime_error("README.md has no section " + heading);
    // Deeper headings stay inside the section: for a "###" heading, "####" is read over, while
    // "###" or "##" ends it.
    std::size_t to = from + 1;
    while (to < lines.size() && (headingLevel(lines[to]) == 0 || headingLevel(lines[to]) > level)) ++to;
    return blocksOf(std::vector<std::string>(lines.begin() + static_cast<long>(from) + 1, lines.begin() + static_cast<long>(to)));
}

std::string readmeBlockAfter(const std::string& marker) {
    const auto lines = linesOf(readmeText());
    std::size_t at = 0;
    while (at < lines.size() && lines[at].find(marker) == std::string::npos) ++at;
    if (at == lines.size()) throw std::runtime_error("README.md has no line holding " + marker);
    // The marker's line is text: the blocks from it on, the first of which is the one after it.
    const auto blocks = blocksOf(std::vector<std::string>(lines.begin() + static_cast<long>(at), lines.end()));
    if (blocks.empty()) throw std::runtime_error("README.md has no block after " + marker);
    return blocks.front();
}

}  // namespace vorpix::testsupport
