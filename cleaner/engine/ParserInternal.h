// ParserInternal.h - small helpers the parse routines share (not part of the parser's face).
#pragma once

#include "cleaner/engine/InlineStack.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/Parser.h"
#include "cleaner/engine/TreeOps.h"

namespace scrivane::cleaner::parse {

// The content model as the parser sees it. Empty elements declared through new-empty-tags carry
// neither block nor inline bits, so every routine would hand them upwards until the body gave up
// on the rest of the document; the parser takes them as inline content so that they stay where
// they stand.
inline std::uint32_t Model(const DocNode* n) {
    if (!n || !n->tag) return 0;
    std::uint32_t m = n->tag->model;
    if ((m & ContentCustom) && (m & ContentEmpty) && !(m & (ContentBlock | ContentInline))) m |= ContentInline;
    return m;
}
inline bool Has(const DocNode* n, std::uint32_t bits) { return (Model(n) & bits) != 0; }

inline bool IsStart(const DocNode* n) { return n->kind == NodeKind::StartTag; }
inline bool IsEnd(const DocNode* n) { return n->kind == NodeKind::EndTag; }
inline bool IsStartOrEmpty(const DocNode* n) { return n->kind == NodeKind::StartTag || n->kind == NodeKind::EmptyTag; }
inline bool IsText(const DocNode* n) { return n->kind == NodeKind::Text; }
inline bool Is(const DocNode* n, const TagDef* t) { return n && t && n->tag == t; }
inline bool IsEndOf(const DocNode* n, const TagDef* t) { return IsEnd(n) && Is(n, t); }

// Releases a token that is not linked into the tree.
inline void Discard(DocNode* n) {
    if (!n) return;
    n->next = nullptr;  // a token is never part of a sibling chain
    DeleteTree(n);
}

inline void Warn(LexerState& l, const DocNode* element, const DocNode* node, TagMessage code) {
    ReportTagWarning(l, element, node, code);
}

// Reports and releases a token.
inline void DiscardUnexpected(LexerState& l, const DocNode* element, DocNode* node) {
    Warn(l, element, node, TagMessage::UnexpectedDiscarded);
    Discard(node);
}

// A stray form end tag: advice on misplaced forms, and the token goes.
inline bool DiscardStrayFormEnd(LexerState& l, const DocNode* element, DocNode* node) {
    if (!IsEndOf(node, l.T().form)) return false;
    l.formFlags = 1;
    DiscardUnexpected(l, element, node);
    return true;
}

// A text node that is a single space.
inline bool IsSingleSpace(const LexerState& l, const DocNode* n) {
    return IsText(n) && n->textEnd == n->textStart + 1 && l.text[n->textStart] == ' ';
}

// Parses an element's content with the given routine (not its tag's), counting the depth as
// ParseContent does.
void ParseContentWith(LexerState& l, DocNode* node, int mode, void (*routine)(LexerState&, DocNode*, int));

// A list item or definition part met where only blocks may stand: hands the token back and
// answers the implied list (ul class="noindent", or dl) that will hold it; nullptr for any other
// token.
DocNode* ImplyListFor(LexerState& l, DocNode* node);

// Moves a misplaced DOCTYPE in front of the html element, or drops it when there is none.
void MoveDoctypeBeforeHtml(LexerState& l, DocNode* from, DocNode* doctype);

}  // namespace scrivane::cleaner::parse
