// ReadmeBlocks.h - the README's blocks as an operator reads them, for the tests that run them.
//
// A test that checks a recipe of the README reads the recipe from README.md when it runs, so that
// what the README says and what the test runs cannot drift apart. A block is a run of indented
// lines (a code block of the README's Markdown: four spaces more than the text it stands in, a
// list item's text counting from its words) and the blank lines inside it; it is given with that
// indentation taken off. What a test must change to run it here (the example's folders, ports,
// accounts) it gives through the settings the README offers, or by plain replacement of the
// example's names, never by rewriting the block.
#pragma once

#include <string>
#include <vector>

namespace vorpix::testsupport {

// The text of the checkout's README.md.
std::string readmeText();

// The blocks of the README's section whose heading line is `heading` ("### Backing up and
// restoring"), up to the next heading of its level or above; in order. Raises std::runtime_error
// when the README has no such section.
std::vector<std::string> readmeBlocks(const std::string& heading);

// The first block that follows the first line of the README holding `marker`. Raises
// std::runtime_error when there is none.
std::string readmeBlockAfter(const std::string& marker);

}  // namespace vorpix::testsupport
