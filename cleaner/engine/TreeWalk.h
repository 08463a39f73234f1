// TreeWalk.h - stepping through a subtree without recursion, for the clean-up steps.
//
// The walks of the clean-up change the tree as they go, so they are written as loops over these
// steps rather than as visitors: each caller decides where to go on after its change.
#pragma once

#include "cleaner/engine/DocNode.h"

namespace scrivane::cleaner::walk {

// The node after n's subtree in document order, not leaving the children of `top` (null: the
// whole tree). Null when there is none.
inline DocNode* SkipSubtree(DocNode* n, const DocNode* top) {
    for (;;) {
        if (n->next) return n->next;
        n = n->parent;
        if (!n || n == top) return nullptr;
    }
}

// The next node in document order (pre-order), not leaving the children of `top`.
inline DocNode* NextInOrder(DocNode* n, const DocNode* top) {
    return n->firstChild ? n->firstChild : SkipSubtree(n, top);
}

// The first node of n's subtree in post-order (its deepest first descendant).
inline DocNode* FirstInPostOrder(DocNode* n) {
    while (n->firstChild) n = n->firstChild;
    return n;
}

// The node after n in post-order, not leaving the children of `top`. Computed before n is
// processed, it stays right as long as processing n changes only n's own subtree.
inline DocNode* NextInPostOrder(DocNode* n, const DocNode* top) {
    if (n->next) return FirstInPostOrder(n->next);
    return n->parent == top ? nullptr : n->parent;
}

inline bool IsElementNode(const DocNode* n) {
    return n && (n->kind == NodeKind::StartTag || n->kind == NodeKind::EmptyTag);
}

inline bool HasOnlyChild(const DocNode* n) { return n->firstChild && n->firstChild == n->lastChild; }

}  // namespace scrivane::cleaner::walk
