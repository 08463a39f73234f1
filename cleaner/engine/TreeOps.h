// TreeOps.h - the operations through which the core changes the document tree, and two element
// checks shared by the lexer and the attribute checkers.
//
// After every operation: a node's prev.next and next.prev are the node itself, a node without
// prev is its parent's firstChild, one without next its parent's lastChild, and every node is
// among its parent's children. VerifyTreeLinks tests exactly that (without recursion).
#pragma once

#include <string_view>

#include "cleaner/engine/DocNode.h"

namespace scrivane::cleaner {

class LexerState;
class TagDictionary;

void InsertAtStart(DocNode* parent, DocNode* node);
void InsertAtEnd(DocNode* parent, DocNode* node);
void InsertBefore(DocNode* element, DocNode* node);
void InsertAfter(DocNode* element, DocNode* node);
// node takes element's place among its siblings and element becomes node's only child.
void InsertAsParent(DocNode* element, DocNode* node);
// Unlinks node from its parent and siblings and clears those three links.
void RemoveFromTree(DocNode* node);
// Removes node with its subtree, releases it and returns its former next sibling (null for null).
DocNode* RemoveAndDelete(DocNode* node);
// Comments, processing instructions, CDATA, sections and server blocks are appended; true then.
bool AppendSpecialNode(DocNode* parent, DocNode* node);
bool IsSpecialNode(const DocNode* node);

bool VerifyTreeLinks(const DocNode* node);

// The first child of the root of kind DocType; the first child of the root bound to html; the
// first child of that html element bound to head. Null when there is none.
DocNode* FindDoctypeNode(DocNode* root);
DocNode* FindHtmlElement(DocNode* root, const TagDictionary& tags);
DocNode* FindHeadElement(DocNode* root, const TagDictionary& tags);

// No attributes, or a "language" or "type" attribute (any case) whose value contains "javascript".
bool HasJavaScriptType(const DocNode* node);
// The name/id check of anchors: differing values report IdNameMismatch; under output-xml a name
// without id adds the id.
void CheckNameAndId(LexerState& lexer, DocNode* node);

}  // namespace scrivane::cleaner
