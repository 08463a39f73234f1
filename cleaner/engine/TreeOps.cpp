// TreeOps.cpp - linking and unlinking nodes, and checking the links.
#include "cleaner/engine/TreeOps.h"

#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/TagDictionary.h"

namespace scrivane::cleaner {

// The node's old sibling and parent links are overwritten, so it must already be out of any other
// list. In an empty parent it becomes lastChild as well.
void InsertAtStart(DocNode* parent, DocNode* node) {
    node->parent = parent;
    node->prev = nullptr;
    node->next = parent->firstChild;
    if (parent->firstChild) parent->firstChild->prev = node;
    else parent->lastChild = node;
    parent->firstChild = node;
}

void InsertAtEnd(DocNode* parent, DocNode* node) {
    node->parent = parent;
    node->next = nullptr;
    node->prev = parent->lastChild;
    if (parent->lastChild) parent->lastChild->next = node;
    else parent->firstChild = node;
    parent->lastChild = node;
}

// Works for an element without a parent too; then only sibling links change. node->prev has to be
// read from element->prev before that link is pointed at node.
void InsertBefore(DocNode* element, DocNode* node) {
    DocNode* parent = element->parent;
    node->parent = parent;
    node->next = element;
    node->prev = element->prev;
    element->prev = node;
    if (node->prev) node->prev->next = node;
    else if (parent) parent->firstChild = node;
}

void InsertAfter(DocNode* element, DocNode* node) {
    DocNode* parent = element->parent;
    node->parent = parent;
    node->prev = element;
    node->next = element->next;
    element->next = node;
    if (node->next) node->next->prev = node;
    else if (parent) parent->lastChild = node;
}

// Copies element's links to node before clearing them: siblings A, E, B become A, N, B with E
// below N. Child links that node had before are overwritten, so pass a node without children.
void InsertAsParent(DocNode* element, DocNode* node) {
    DocNode* parent = element->parent;
    node->parent = parent;
    node->prev = element->prev;
    node->next = element->next;
    if (node->prev) node->prev->next = node;
    else if (parent) parent->firstChild = node;
    if (node->next) node->next->prev = node;
    else if (parent) parent->lastChild = node;
    node->firstChild = node->lastChild = element;
    element->parent = node;
    element->prev = element->next = nullptr;
}

// The parent's ends move only if they really point at node, so a node that carries a parent link
// but is not in its child list leaves that list alone. The node keeps its own children.
void RemoveFromTree(DocNode* node) {
    if (node->prev) node->prev->next = node->next;
    else if (node->parent && node->parent->firstChild == node) node->parent->firstChild = node->next;
    if (node->next) node->next->prev = node->prev;
    else if (node->parent && node->parent->lastChild == node) node->parent->lastChild = node->prev;
    node->parent = node->prev = node->next = nullptr;
}

// The next sibling is saved first because RemoveFromTree clears the link; a loop over siblings can
// continue from the returned node.
DocNode* RemoveAndDelete(DocNode* node) {
    if (!node) return nullptr;
    DocNode* next = node->next;
    RemoveFromTree(node);
    DeleteTree(node);
    return next;
}

bool IsSpecialNode(const DocNode* node) {
    switch (node->kind) {
    case NodeKind::Comment:
    case NodeKind::ProcessingInstruction:
    case NodeKind::CData:
    case NodeKind::Section:
    case NodeKind::Asp:
    case NodeKind::Jste:
    case NodeKind::Php: return true;
    default: return false;
    }
}

// On false nothing has been linked, and the node is still the caller's to place or release.
bool AppendSpecialNode(DocNode* parent, DocNode* node) {
    if (!IsSpecialNode(node)) return false;
    InsertAtEnd(parent, node);
    return true;
}

// Checks the child lists at and below node, but not node's own parent and sibling links. A null
// node counts as correct.
bool VerifyTreeLinks(const DocNode* node) {
    if (!node) return true;
    // Pre-order walk over the subtree with the links themselves as the stack.
    const DocNode* n = node;
    for (;;) {
        for (const DocNode* c = n->firstChild; c; c = c->next) {
            if (c->parent != n) return false;
            // A child with a prev must be that node's next; one without must be the parent's
            // firstChild. The following line mirrors this for next and lastChild.
            if (c->prev ? c->prev->next != c : n->firstChild != c) return false;
            if (c->next ? c->next->prev != c : n->lastChild != c) return false;
        }
        // Catches a lastChild left behind in a node without firstChild, where the loop above has
        // nothing to visit.
        if ((n->firstChild == nullptr) != (n->lastChild == nullptr)) return false;
        if (n->firstChild) {
            n = n->firstChild;
            continue;
        }
        while (n != node && !n->next) n = n->parent;
        // Climbing back to the start means that every level below it is done. The parent links
        // used for the climb were checked before the walk went down through them.
        if (n == node) return true;
        n = n->next;
    }
}

DocNode* FindDoctypeNode(DocNode* root) {
    for (DocNode* n = root ? root->firstChild : nullptr; n; n = n->next)
        if (n->kind == NodeKind::DocType) return n;
    return nullptr;
}

DocNode* FindHtmlElement(DocNode* root, const TagDictionary& tags) {
    const TagDef* html = tags.well().html;
    // The test for a null html entry matters while the well-known tags are unset: without it, a
    // node whose tag is null would match.
    for (DocNode* n = root ? root->firstChild : nullptr; n; n = n->next)
        if (html && n->tag == html) return n;
    return nullptr;
}

DocNode* FindHeadElement(DocNode* root, const TagDictionary& tags) {
    // A missing html element leaves the loop below without a start, so the result is null.
    DocNode* html = FindHtmlElement(root, tags);
    const TagDef* head = tags.well().head;
    for (DocNode* n = html ? html->firstChild : nullptr; n; n = n->next)
        if (head && n->tag == head) return n;
    return nullptr;
}

bool HasJavaScriptType(const DocNode* node) {
    // A script without attributes counts as JavaScript, but one whose attributes include no match
    // does not, even if they are all server entries. For example type="text/JavaScript" gives
    // true.
    if (!node->attributes) return true;
    for (const NodeAttribute* a = node->attributes; a; a = a->next) {
        if (a->isServerEntry()) continue;
        if ((TextEqualsNoCase(a->name, "language") || TextEqualsNoCase(a->name, "type")) && a->value &&
            TextContainsNoCase(*a->value, "javascript"))
            return true;
    }
    return false;
}

void CheckNameAndId(LexerState& lexer, DocNode* node) {
    NodeAttribute* name = AttributeByName(node, "name");
    NodeAttribute* id = AttributeByName(node, "id");
    if (name && id) {
        // Two attributes that both lack a value compare as equal and give no message.
        if (name->value != id->value) ReportAttributeMessage(lexer, node, "name", AttrMessage::IdNameMismatch);
    } else if (name && lexer.opts().outputXml) {
        // A name without a value yields an id without a value, rather than an empty one. An id
        // without a name is left as it is.
        AppendAttribute(node, "id", name->value ? std::optional<std::string_view>(*name->value) : std::nullopt);
    }
}

}  // namespace scrivane::cleaner
