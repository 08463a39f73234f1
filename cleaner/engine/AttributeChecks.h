// AttributeChecks.h - the checks that run on every start tag as the lexer reads it.
//
// They report unknown, repeated, missing and bad attributes, narrow the document's candidate
// HTML versions, set the accessibility advice flags and add the few attributes the output needs.
#pragma once

namespace scrivane::cleaner {

class LexerState;
struct DocNode;
struct NodeAttribute;
struct AttrDef;

const AttrDef* ValidateAttribute(LexerState& lexer, DocNode* node, NodeAttribute* attribute);
void ValidateAttributes(LexerState& lexer, DocNode* node);
void CheckRepeatedAttributes(LexerState& lexer, DocNode* node);
// Runs the tag checker of the node's tag (nothing for CheckerKind::None).
void RunTagChecker(LexerState& lexer, DocNode* node);
// What the lexer runs on each start or empty tag outside XML input.
void CheckTagAttributes(LexerState& lexer, DocNode* node);

void CheckHtmlTag(LexerState& lexer, DocNode* node);
void CheckLinkTag(LexerState& lexer, DocNode* node);
void CheckStyleTag(LexerState& lexer, DocNode* node);
void CheckScriptTag(LexerState& lexer, DocNode* node);
void CheckTableTag(LexerState& lexer, DocNode* node);
void CheckHrTag(LexerState& lexer, DocNode* node);
void CheckCaptionTag(LexerState& lexer, DocNode* node);
void CheckCellTag(LexerState& lexer, DocNode* node);
void CheckAnchorTag(LexerState& lexer, DocNode* node);
void CheckImgTag(LexerState& lexer, DocNode* node);
void CheckAreaTag(LexerState& lexer, DocNode* node);

}  // namespace scrivane::cleaner
