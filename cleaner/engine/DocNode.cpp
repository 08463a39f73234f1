// DocNode.cpp - allocating, copying and releasing nodes and attributes.
#include "cleaner/engine/DocNode.h"

#include <algorithm>
#include <new>

#include "cleaner/engine/AttrDictionary.h"

namespace scrivane::cleaner {

NodeStore::~NodeStore() {
    for (DocNode* n : nodes_) n->~DocNode();
    for (NodeAttribute* a : attributes_) a->~NodeAttribute();
}

template <typename T>
void* NodeStore::Pool<T>::take() {
    if (!free_.empty()) {
        T* record = free_.back();
        free_.pop_back();
        return record;
    }
    if (used_ == kChunk) {
        // Giving back never allocates: room for every record, grown by doubling like a vector's.
        const std::size_t records = (chunks_.size() + 1) * kChunk;
        if (free_.capacity() < records) free_.reserve(std::max(records, free_.capacity() * 2));
        chunks_.push_back(std::make_unique<Room[]>(kChunk));
        used_ = 0;
    }
    return &chunks_.back()[used_++];
}

namespace {

// Room for one more entry before the record is made, so that a failed allocation leaks nothing.
template <typename T>
void roomForOne(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(v.capacity() * 2 + 64);
}

}  // namespace

DocNode* NodeStore::newNode() {
    roomForOne(nodes_);
    auto* n = new (nodePool_.take()) DocNode;
    n->store = this;
    n->storeSlot = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(n);
    return n;
}

NodeAttribute* NodeStore::newAttribute() {
    roomForOne(attributes_);
    auto* a = new (attributePool_.take()) NodeAttribute;
    a->store = this;
    a->storeSlot = static_cast<std::uint32_t>(attributes_.size());
    attributes_.push_back(a);
    return a;
}

void NodeStore::release(DocNode* node) {
    std::uint32_t slot = node->storeSlot;
    DocNode* last = nodes_.back();
    nodes_[slot] = last;
    last->storeSlot = slot;
    nodes_.pop_back();
    node->~DocNode();
    nodePool_.giveBack(node);
}

void NodeStore::release(NodeAttribute* attribute) {
    std::uint32_t slot = attribute->storeSlot;
    NodeAttribute* last = attributes_.back();
    attributes_[slot] = last;
    last->storeSlot = slot;
    attributes_.pop_back();
    attribute->~NodeAttribute();
    attributePool_.giveBack(attribute);
}

void NodeAttribute::setName(std::string text) {
    name_ = std::move(text);
    def = AttrDefByName(name_);
    if (store) store->noteName(def);
}

void NodeStore::noteName(const AttrDef* def) {
    if (!def) return;
    if (namedDefs_.size() <= def->index / 64u) namedDefs_.resize(def->index / 64u + 1, 0);
    namedDefs_[def->index / 64u] |= std::uint64_t{1} << (def->index % 64u);
}

bool NodeStore::mayHoldName(std::string_view name) const {
    const AttrDef* def = AttrDefByName(name);
    if (!def) return true;
    return def->index / 64u < namedDefs_.size() && ((namedDefs_[def->index / 64u] >> (def->index % 64u)) & 1u);
}

DocNode* CreateNode(NodeStore& store) { return store.newNode(); }
NodeAttribute* CreateAttribute(NodeStore& store) { return store.newAttribute(); }

bool TakesContent(const DocNode* node) {
    return node && node->kind == NodeKind::StartTag && (!node->tag || !node->tag->has(ContentEmpty));
}

NodeAttribute* AttributeByName(const DocNode* node, std::string_view name) {
    // Past the first few records of a long list, a name that no record of the store has ever
    // carried ends the walk: one look-up instead of a walk of every record. (A list's records all
    // come from one store, its lexer's.)
    constexpr int kAskFrom = 16;
    int walked = 0;
    for (NodeAttribute* a = node->attributes; a; a = a->next) {
        if (!a->isServerEntry() && a->name == name) return a;
        if (++walked == kAskFrom && a->next && !a->store->mayHoldName(name)) return nullptr;
    }
    return nullptr;
}

NodeAttribute* AppendAttribute(DocNode* node, std::string_view name, std::optional<std::string_view> value) {
    NodeAttribute* a = node->store->newAttribute();
    a->setName(std::string(name));
    if (value) a->value = std::string(*value);
    a->quote = '"';
    NodeAttribute** link = &node->attributes;
    while (*link) link = &(*link)->next;
    *link = a;
    return a;
}

void DeleteAttribute(NodeAttribute* attribute) {
    if (attribute) attribute->store->release(attribute);
}

void DeleteAttributeList(NodeAttribute* list) {
    while (list) {
        NodeAttribute* next = list->next;
        DeleteAttribute(list);
        list = next;
    }
}

void DeleteAttributes(DocNode* node) {
    DeleteAttributeList(node->attributes);
    node->attributes = nullptr;
}

void DetachAttribute(DocNode* node, NodeAttribute* attribute) {
    for (NodeAttribute** link = &node->attributes; *link; link = &(*link)->next) {
        if (*link == attribute) {
            *link = attribute->next;
            DeleteAttribute(attribute);
            return;
        }
    }
}

NodeAttribute* CopyAttributes(NodeStore& store, const NodeAttribute* list) {
    NodeAttribute* head = nullptr;
    NodeAttribute** tail = &head;
    for (const NodeAttribute* a = list; a; a = a->next) {
        NodeAttribute* c = store.newAttribute();
        c->setName(a->name);
        c->value = a->value;
        c->quote = a->quote;
        c->aspNode = a->aspNode;
        c->phpNode = a->phpNode;
        *tail = c;
        tail = &c->next;
    }
    return head;
}

void DeleteTree(DocNode* node) {
    if (!node) return;
    // Descend to a leaf, release it, go on with its next sibling or climb. The walk writes each
    // node's parent as it goes, so climbing never depends on links it has not seen.
    DocNode* top = node->parent;
    DocNode* n = node;
    for (;;) {
        if (n->firstChild) {
            DocNode* child = n->firstChild;
            n->firstChild = nullptr;
            n->lastChild = nullptr;
            child->parent = n;
            n = child;
            continue;
        }
        DocNode* next = n->next;
        DocNode* up = n->parent;
        DeleteAttributes(n);
        n->store->release(n);
        if (next) {
            next->parent = up;
            n = next;
            continue;
        }
        if (up == top) break;
        n = up;
    }
}

}  // namespace scrivane::cleaner
