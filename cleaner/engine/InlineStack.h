// InlineStack.h - the stack of open inline elements that misnested markup is repaired with.
//
// Each open inline element (b, i, font, custom inline containers ...) is recorded when its parse
// begins; when a block starts inside it, the recorded elements are delivered by NextToken as
// implied copies, outermost first, so that they re-open inside the block. Entries below
// inlineStackBase belong to an enclosing context (an object, a table) and are not re-opened.
//
// Two bounds keep hostile documents linear: the stack holds at most kMaxInlineStack entries
// (further inline elements are simply not recorded), and a run makes at most its reopen budget
// of copies (set by the lexer from the input's size); after that nothing is re-opened.
#pragma once

#include <cstddef>

namespace scrivane::cleaner {

class LexerState;
struct DocNode;

inline constexpr std::size_t kMaxInlineStack = 256;

void RecordOpenInline(LexerState& lexer, const DocNode* node);
// With a node: an a pops up to and including the nearest a entry (all when there is none); any
// other inline node pops the top entry whatever its tag. Null pops the top entry.
void DropOpenInline(LexerState& lexer, const DocNode* node);
bool IsOpenInline(const LexerState& lexer, const DocNode* node);
// Arranges for the entries above the base to be delivered, then `node`; returns how many.
std::size_t ReopenInlines(LexerState& lexer, DocNode* node);
void CancelReopen(LexerState& lexer);
// The next copy (or the held node) for NextToken.
DocNode* NextReopenedInline(LexerState& lexer);
// Pops entries until the stack holds `count` (never below zero).
void PopInlinesTo(LexerState& lexer, std::size_t count);

}  // namespace scrivane::cleaner
