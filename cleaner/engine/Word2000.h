// Word2000.h - removing what Microsoft Word 2000 writes into the HTML it saves.
//
// Under word-2000, and only for a document whose html element declares Word's "xmlns:o"
// namespace, the run drops Word's conditional sections (<![if ...]> ... <![endif]>), then its
// style sheet, metas, comments, spans, file-list links and empty paragraphs, the class, style and
// lang attributes, and turns its bullet paragraphs into list items and its code paragraphs into
// preformatted lines. Both steps work on node, its descendants and its following siblings,
// without recursion. Each bullet paragraph is reported as a replaced element; nothing else.
#pragma once

namespace scrivane::cleaner {

class LexerState;
struct DocNode;

bool LooksLikeWord2000(LexerState& lexer, DocNode* root);
void DropConditionalSections(LexerState& lexer, DocNode* node);
void StripWord2000Markup(LexerState& lexer, DocNode* node);

}  // namespace scrivane::cleaner
