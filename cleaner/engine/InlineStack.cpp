// InlineStack.cpp - recording, dropping and re-opening open inline elements.
#include "cleaner/engine/InlineStack.h"

#include "cleaner/engine/Lexer.h"

namespace scrivane::cleaner {

namespace {

// Releases the entry's attribute copy before the entry goes. Each removal in this file runs
// through here, which also clears a delivery position left past the new top.
void popTop(LexerState& lexer) {
    if (lexer.inlineStack.empty()) return;
    DeleteAttributeList(lexer.inlineStack.back().attributes);
    lexer.inlineStack.pop_back();
    // A pending delivery never points past the top.
    if (lexer.inlineInsertPoint != NoInlineEntry && lexer.inlineInsertPoint >= lexer.inlineStack.size())
        lexer.inlineInsertPoint = NoInlineEntry;
}

}  // namespace

void RecordOpenInline(LexerState& lexer, const DocNode* node) {
    if (node->implicit || !node->tag) return;
    if (!node->tag->has(ContentInline) || node->tag->has(ContentObject)) return;
    // A second b inside an open b is not recorded, but nested font elements are, since each may
    // carry other attributes.
    if (node->tag != lexer.T().font && IsOpenInline(lexer, node)) return;
    if (lexer.inlineStack.size() >= kMaxInlineStack) return;
    // Capacity starts at 12 and doubles: 12, 24, 48 and so on.
    if (lexer.inlineStackCapacity < lexer.inlineStack.size() + 1) {
        lexer.inlineStackCapacity = (lexer.inlineStackCapacity == 0 ? 6 : lexer.inlineStackCapacity) * 2;
        lexer.inlineStack.reserve(lexer.inlineStackCapacity);
    }
    InlineEntry e;
    e.tag = node->tag;
    e.name = node->name;
    // The entry owns its copy, so the node may be changed or deleted while the entry stays; popTop
    // deletes the copy.
    e.attributes = CopyAttributes(lexer.store, node->attributes);
    lexer.inlineStack.push_back(std::move(e));
}

void DropOpenInline(LexerState& lexer, const DocNode* node) {
    if (!node) {
        popTop(lexer);
        return;
    }
    if (!node->tag || !node->tag->has(ContentInline) || node->tag->has(ContentObject)) return;
    if (node->tag == lexer.T().a) {
        // With b, a, i on the stack, dropping an a removes i and a and leaves b.
        while (!lexer.inlineStack.empty()) {
            bool wasAnchor = lexer.inlineStack.back().tag == lexer.T().a;
            popTop(lexer);
            if (wasAnchor) break;
        }
        return;
    }
    popTop(lexer);
}

bool IsOpenInline(const LexerState& lexer, const DocNode* node) {
    if (!node->tag) return false;
    for (const InlineEntry& e : lexer.inlineStack)
        if (e.tag == node->tag) return true;
    return false;
}

// With 5 entries and a base of 2, three copies are due and delivery starts at index 2. A result of
// 0 means that `node` is not held either, so the caller still has to place it.
std::size_t ReopenInlines(LexerState& lexer, DocNode* node) {
    std::size_t count = lexer.inlineStack.size();
    if (count <= lexer.inlineStackBase) return 0;
    std::size_t n = count - lexer.inlineStackBase;
    // All or nothing: a budget too small for the whole set drops to zero, which stops later,
    // smaller requests as well.
    if (lexer.reopenBudget < n) {
        lexer.reopenBudget = 0;
        return 0;
    }
    lexer.reopenBudget -= n;
    lexer.inlineInsertPoint = lexer.inlineStackBase;
    lexer.inlineInsertNode = node;
    return n;
}

void CancelReopen(LexerState& lexer) {
    lexer.inlineInsertPoint = NoInlineEntry;
    lexer.inlineInsertNode = nullptr;
}

DocNode* NextReopenedInline(LexerState& lexer) {
    // The copies are finished or were cancelled, so the held node is handed over once and
    // forgotten; null when none is held.
    if (lexer.inlineInsertPoint == NoInlineEntry || lexer.inlineInsertPoint >= lexer.inlineStack.size()) {
        lexer.inlineInsertPoint = NoInlineEntry;
        DocNode* node = lexer.inlineInsertNode;
        lexer.inlineInsertNode = nullptr;
        return node;
    }
    const InlineEntry& e = lexer.inlineStack[lexer.inlineInsertPoint];
    DocNode* n = CreateNode(lexer.store);
    n->kind = NodeKind::StartTag;
    n->implicit = true;
    n->textStart = n->textEnd = lexer.tokenStart;
    n->name = e.name;
    n->tag = e.tag;
    n->attributes = CopyAttributes(lexer.store, e.attributes);
    ++lexer.inlineInsertPoint;
    // After the last copy the position is cleared while the node stays held, so the next call
    // returns that node.
    if (lexer.inlineInsertPoint >= lexer.inlineStack.size()) lexer.inlineInsertPoint = NoInlineEntry;
    return n;
}

void PopInlinesTo(LexerState& lexer, std::size_t count) {
    while (lexer.inlineStack.size() > count) popTop(lexer);
}

}  // namespace scrivane::cleaner
