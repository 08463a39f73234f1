// DocNode.cpp - allocating, copying and releasing nodes and attributes.
#include "cleaner/engine/DocNode.h"

#include <cstring>
#include <new>

#include "cleaner/engine/AttrDictionary.h"

namespace scrivane::cleaner {

namespace {

// The memory of the chunks that a thread's stores have given back, kept for its next store up to
// a bound. A run of a long document takes room for hundreds of thousands of records; handed back
// to the system at the run's end, all of it would come afresh in the next run, a page fault for
// every 32 records. Kept, the next run finds it in place.
class SpareRoom {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;  // a chunk of 512 rooms of 128 bytes
    static constexpr std::size_t kKeptBlocks = 256;        // 16 MiB a thread at most

    SpareRoom() {
        try {
            blocks_.reserve(kKeptBlocks);
        } catch (const std::bad_alloc&) {
            // Nothing is kept then: every block goes back to the system.
        }
    }
    ~SpareRoom() {
        for (void* block : blocks_) release(block);
        thread().room = nullptr;
        thread().gone = true;
    }

    static void* take(std::size_t bytes) {
        SpareRoom* spare = bytes == kBlockBytes ? of(true) : nullptr;
        if (spare && !spare->blocks_.empty()) {
            void* block = spare->blocks_.back();
            spare->blocks_.pop_back();
            return block;
        }
        return ::operator new(bytes, std::align_val_t{64});
    }
    static void giveBack(void* block, std::size_t bytes) noexcept {
        SpareRoom* spare = bytes == kBlockBytes ? of(false) : nullptr;
        // Room reserved beforehand: keeping a block never allocates.
        if (spare && spare->blocks_.size() < spare->blocks_.capacity()) spare->blocks_.push_back(block);
        else release(block);
    }

private:
    static void release(void* block) noexcept { ::operator delete(block, std::align_val_t{64}); }
    // The thread's spare room, once a store of the thread has taken a block; none once it has gone
    // among the thread's last destructors (a store destroyed after it gives its blocks back).
    struct OfThread {
        SpareRoom* room = nullptr;
        bool gone = false;
    };
    static OfThread& thread() noexcept {
        thread_local OfThread of;
        return of;
    }
    static SpareRoom* of(bool make) {
        OfThread& t = thread();
        if (!t.room && make && !t.gone) {
            thread_local SpareRoom spare;
            t.room = &spare;
        }
        return t.room;
    }

    std::vector<void*> blocks_;
};

}  // namespace

NodeStore::~NodeStore() = default;

template <typename T>
NodeStore::Pool<T>::~Pool() {
    static_assert(sizeof(Room) * kChunk == SpareRoom::kBlockBytes, "a chunk is one block of the spare room");
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        for (std::uint32_t w = 0; w < kChunk / 64; ++w) {
            for (std::uint64_t bits = chunks_[c].inUse[w]; bits; bits &= bits - 1) {
                const auto i = static_cast<std::uint32_t>(__builtin_ctzll(bits));
                std::launder(reinterpret_cast<T*>(chunks_[c].rooms[w * 64 + i].bytes))->~T();
            }
        }
        SpareRoom::giveBack(chunks_[c].rooms, sizeof(Room) * kChunk);
    }
}

template <typename T>
void NodeStore::Pool<T>::mark(std::uint32_t slot, bool inUse) {
    std::uint64_t& word = chunks_[slot / kChunk].inUse[slot % kChunk / 64];
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    word = inUse ? word | bit : word & ~bit;
}

template <typename T>
T* NodeStore::Pool<T>::make() {
    std::uint32_t slot;
    if (firstFree_ != kNone) {
        slot = firstFree_;
        std::memcpy(&firstFree_, room(slot).bytes, sizeof firstFree_);
    } else {
        if (used_ == kChunk) {
            if (chunks_.size() >= kNone / kChunk) throw std::bad_alloc();
            if (chunks_.size() == chunks_.capacity()) chunks_.reserve(chunks_.capacity() * 2 + 8);
            // Rooms are left as they come: each record is made in full where it is put.
            Chunk chunk;
            chunk.rooms = static_cast<Room*>(SpareRoom::take(sizeof(Room) * kChunk));
            chunks_.push_back(chunk);
            used_ = 0;
        }
        slot = static_cast<std::uint32_t>((chunks_.size() - 1) * kChunk + used_++);
    }
    T* record = new (room(slot).bytes) T;
    record->storeSlot = slot;
    mark(slot, true);
    ++live_;
    return record;
}

template <typename T>
void NodeStore::Pool<T>::release(T* record) {
    const std::uint32_t slot = record->storeSlot;
    record->~T();
    std::memcpy(room(slot).bytes, &firstFree_, sizeof firstFree_);
    firstFree_ = slot;
    mark(slot, false);
    --live_;
}

DocNode* NodeStore::newNode() {
    DocNode* n = nodePool_.make();
    n->store = this;
    return n;
}

NodeAttribute* NodeStore::newAttribute() {
    NodeAttribute* a = attributePool_.make();
    a->store = this;
    return a;
}

void NodeStore::release(DocNode* node) { nodePool_.release(node); }
void NodeStore::release(NodeAttribute* attribute) { attributePool_.release(attribute); }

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
