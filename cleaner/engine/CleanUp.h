// CleanUp.h - the clean-up between parse and print: presentational markup to style rules.
//
// The run applies, in this order: CollapseNestedEmphasis, ListsToBlockquotes, BlockquotesToDivs
// (always; they tidy what the parser's repairs leave), UseLogicalEmphasis (logical-emphasis), the
// Word 2000 steps (Word2000.h), and ConvertPresentationalMarkup (clean or drop-font-tags), which
// turns center, font, align attributes, bold or italic wrappers and nested lists and divs into
// CSS declarations; under clean every style attribute then becomes a generated class whose rule is
// written into a style element in the head.
//
// Every step walks the tree without recursion (a tree may be deeper than the parser's nesting
// limit) and leaves its links consistent. None of them reports anything.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace scrivane::cleaner {

class LexerState;
struct DocNode;
struct NodeAttribute;

// Each step works on node, its descendants and its following siblings.
void CollapseNestedEmphasis(LexerState& lexer, DocNode* node);
void ListsToBlockquotes(LexerState& lexer, DocNode* node);
void BlockquotesToDivs(LexerState& lexer, DocNode* node);
void UseLogicalEmphasis(LexerState& lexer, DocNode* node);
void ConvertPresentationalMarkup(LexerState& lexer, DocNode* root);

// Under clean: every style attribute becomes a generated class (rules in lexer.styles), then the
// rules and the body's colour attributes are written into a style element in the head.
void StylesToClasses(LexerState& lexer, DocNode* root);
void WriteStyleElement(LexerState& lexer, DocNode* root);

// The element goes, its children take its place; `next` is the first of them, or the element's
// former next sibling when it had none.
void UnwrapElement(DocNode* element, DocNode*& next);
// The element's only child goes and the element adopts that child's children.
void AbsorbOnlyChild(DocNode* element);
// Merges one declaration into the "style" attribute (a new one goes to the head of the list, so
// it prints last).
void AddStyleDeclaration(DocNode* node, std::string_view declaration);
// The declarations of both texts, sorted by name; for a name in both, first's value wins.
std::string MergeDeclarations(std::string_view first, std::string_view second);
// The inner element's style merged into the outer one's (the outer declarations win).
void MergeChildStyle(DocNode* outer, const DocNode* inner);
// The declarations of a font's face, color and size attributes, added to node; a size on a p
// may rename it to a heading instead.
void FontAttributesToStyle(LexerState& lexer, DocNode* node, const NodeAttribute* attributes);
// The font-size value of a font size attribute ("" when none).
std::string FontSizeValue(std::string_view size);

// The number of the next generated class ("c%d"): process-wide, starting at 1 and never reset
// by the library, so later runs continue the numbering.
std::atomic<int>& GeneratedClassCounter();

}  // namespace scrivane::cleaner
