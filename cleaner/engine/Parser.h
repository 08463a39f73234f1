// Parser.h - from the lexer's tokens to a repaired document tree.
//
// The parser infers html, head, body and title when they are missing, moves head elements out
// of the body, keeps frameset documents in shape, ends elements whose end tag is missing, drops
// stray end tags, re-opens misnested inline elements inside blocks and trims surplus white space.
// Every repair is a warning or error through Messages.h; nothing stops a parse before the end of
// its input. The tree belongs to the caller's LexerState (its node store).
//
// Hostile input stays bounded: element nesting deeper than kMaxParseDepth is not parsed further
// (the element is kept, its content goes to the enclosing element, "can't be nested" is
// reported), and a token that routines keep handing back to each other without progress is
// discarded (see Lexer.h), so every input ends in a tree.
#pragma once

#include <string_view>

#include "cleaner/engine/DocNode.h"

namespace scrivane::cleaner {

class LexerState;

inline constexpr int kMaxParseDepth = 512;

DocNode* BuildDocumentTree(LexerState& lexer);
DocNode* BuildXmlDocumentTree(LexerState& lexer);

// Parses the content of an element whose start tag was just read, by its tag's parser kind.
void ParseContent(LexerState& lexer, DocNode* node, int mode);

void TrimEdgeSpaces(LexerState& lexer, DocNode* element);
void PruneIfEmpty(LexerState& lexer, DocNode* element);
bool IsPrunable(const LexerState& lexer, const DocNode* element);
bool HasAncestor(const DocNode* element, const TagDef* tag);
// True for a null node, a node without tag, or a tag with ContentCustom.
bool IsCustomElement(const DocNode* node);
// Appends " " + name to the "class" attribute, or adds the attribute.
void AppendClassName(DocNode* node, std::string_view name);
// True when the element keeps its white space: xml:space="preserve", pre, script, style,
// xsl:text, or a pre-like tag.
bool KeepsWhiteSpace(const DocNode* node);

// Parser-specific tree operations.
void RetagElement(LexerState& lexer, DocNode* node, const TagDef* tag);
void MoveIntoHead(LexerState& lexer, DocNode* element, DocNode* node);
void MoveInFrontOfTable(LexerState& lexer, DocNode* row, DocNode* node);
void EnsureRowCell(LexerState& lexer, DocNode* row);

// The parse routines, each (lexer, element, mode).
void ParseHtmlElement(LexerState& lexer, DocNode* html, int mode);
void ParseHeadElement(LexerState& lexer, DocNode* head, int mode);
void ParseTitleElement(LexerState& lexer, DocNode* title, int mode);
void ParseScriptElement(LexerState& lexer, DocNode* element, int mode);
void ParseBodyElement(LexerState& lexer, DocNode* body, int mode);
void ParseFramesetElement(LexerState& lexer, DocNode* frameset, int mode);
void ParseNoFramesElement(LexerState& lexer, DocNode* noframes, int mode);
void ParseBlockElement(LexerState& lexer, DocNode* element, int mode);
void ParseInlineElement(LexerState& lexer, DocNode* element, int mode);
void ParseListElement(LexerState& lexer, DocNode* list, int mode);
void ParseDefListElement(LexerState& lexer, DocNode* dl, int mode);
void ParsePreElement(LexerState& lexer, DocNode* pre, int mode);
void ParseTableElement(LexerState& lexer, DocNode* table, int mode);
void ParseColGroupElement(LexerState& lexer, DocNode* colgroup, int mode);
void ParseRowGroupElement(LexerState& lexer, DocNode* group, int mode);
void ParseRowElement(LexerState& lexer, DocNode* row, int mode);
void ParseSelectElement(LexerState& lexer, DocNode* select, int mode);
void ParseOptGroupElement(LexerState& lexer, DocNode* optgroup, int mode);
void ParseTextElement(LexerState& lexer, DocNode* element, int mode);
void ParseXmlContent(LexerState& lexer, DocNode* element, int mode);

}  // namespace scrivane::cleaner
