// TreeDump.h - a small text form of a document tree, for tests and diagnostics.
//
// One node per line, two spaces of indent per level: elements as <name a="v" b> in source order
// (an implied element ends with "*", an empty tag with "/>"), text in double quotes with \n, \t,
// \" and \\ escaped, comments as <!--text>, <!DOCTYPE text>, <?text>, <![CDATA[text]]>,
// <![text]>, <%text%>, <#text#>. The root itself is not written. Depth costs no stack.
#pragma once

#include <string>

namespace scrivane::cleaner {

class LexerState;
struct DocNode;

std::string DumpTree(const LexerState& lexer, const DocNode* root);

}  // namespace scrivane::cleaner
