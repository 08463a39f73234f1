// DocNode.h - the document tree: nodes, their attributes and the store that owns them.
//
// A node's literal text is a range of its lexer's text buffer (see Lexer.h); element names and
// attribute names and values are owned copies. Every node and attribute is allocated from one
// NodeStore (the lexer's), which releases whatever is left when it goes: the tree lives as long as
// the LexerState that read it. Nodes refer to their TagDef in the run's TagDictionary.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaner/engine/TagDef.h"

namespace scrivane::cleaner {

struct AttrDef;
class NodeStore;

enum class NodeKind : std::uint8_t {
    Root = 0,
    DocType = 1,
    Comment = 2,
    ProcessingInstruction = 3,
    Text = 4,
    StartTag = 5,
    EndTag = 6,
    EmptyTag = 7,
    CData = 8,
    Section = 9,
    Asp = 10,
    Jste = 11,
    Php = 12,
};

struct DocNode;

struct NodeAttribute {
    NodeAttribute() = default;
    NodeAttribute(const NodeAttribute&) = delete;  // `name` refers to the record's own text
    NodeAttribute& operator=(const NodeAttribute&) = delete;

    // The fields a walk of the list reads stand first, on the record's first cache line.
    NodeAttribute* next = nullptr;
    DocNode* aspNode = nullptr;     // an ASP block that stood between attributes (entry has no name)
    DocNode* phpNode = nullptr;     // a PHP block likewise
    // Read-only: a name is given by setName alone, which tells the store (NodeStore::mayHoldName).
    const std::string& name = name_;

private:
    std::string name_;

public:
    const AttrDef* def = nullptr;   // null when the name is unknown
    int quote = '"';                // 34 or 39; 34 for unquoted and missing values
    std::uint32_t storeSlot = 0;
    NodeStore* store = nullptr;
    std::optional<std::string> value;  // none when the attribute had no value

    bool isServerEntry() const { return aspNode != nullptr || phpNode != nullptr; }
    // Names the attribute and looks its definition up again.
    void setName(std::string text);
};

struct DocNode {
    DocNode* parent = nullptr;
    DocNode* prev = nullptr;
    DocNode* next = nullptr;
    DocNode* firstChild = nullptr;
    DocNode* lastChild = nullptr;
    NodeAttribute* attributes = nullptr;  // singly linked, in reverse source order as read
    std::string name;                     // empty for nodes that are not elements
    std::uint32_t textStart = 0;          // half-open range in the lexer's text buffer
    std::uint32_t textEnd = 0;
    NodeKind kind = NodeKind::Text;
    bool closed = false;                  // the element's end has been seen
    bool implicit = false;                // inferred by the cleaner, no start tag in the source
    bool newlineAfter = false;            // a line break followed this comment in the source
    const TagDef* formerTag = nullptr;    // the tag before the parser replaced it
    const TagDef* tag = nullptr;          // null when the element is unknown

    bool hasName() const { return !name.empty(); }
    bool isElement() const { return kind == NodeKind::StartTag || kind == NodeKind::EndTag || kind == NodeKind::EmptyTag; }
    bool has(std::uint32_t bits) const { return tag && tag->has(bits); }

    NodeStore* store = nullptr;
    std::uint32_t storeSlot = 0;
};

// Owns every node and attribute of one run; releases the survivors when it goes. Records come
// from chunks of the store's own (a run makes millions of them), and a released record's room is
// used again.
class NodeStore {
public:
    NodeStore() = default;
    NodeStore(const NodeStore&) = delete;
    NodeStore& operator=(const NodeStore&) = delete;
    ~NodeStore();

    DocNode* newNode();                // kind Text, everything else null, zero or false
    NodeAttribute* newAttribute();     // every field null or zero
    void release(DocNode* node);       // one node only: name and record, not its links
    void release(NodeAttribute* attribute);

    std::size_t liveNodes() const { return nodePool_.live(); }
    std::size_t liveAttributes() const { return attributePool_.live(); }

    // False when no attribute record of this store has ever been given this name, which is
    // certain only for the names of the built-in attribute table (true for any other name).
    bool mayHoldName(std::string_view name) const;
    void noteName(const AttrDef* def);  // by NodeAttribute::setName

private:
    // Records of one type, in chunks of rooms. A record's storeSlot is its room's number; a
    // released room holds the number of the next free one, so giving back needs no list of its
    // own, and a bit for each room in use tells the pool which records to destroy when it goes.
    // The chunks' memory is kept for the thread's next store, up to a bound (DocNode.cpp).
    template <typename T>
    class Pool {
    public:
        Pool() = default;
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;
        ~Pool();

        T* make();  // a default record, its storeSlot set
        void release(T* record);
        std::size_t live() const { return live_; }

    private:
        // Each record starts a cache line: a walk of a long attribute list reads the links and
        // names at the head of each record from one line instead of two.
        struct alignas(alignof(T) > 64 ? alignof(T) : 64) Room {
            unsigned char bytes[sizeof(T)];
        };
        static constexpr std::uint32_t kChunk = 512;
        static constexpr std::uint32_t kNone = UINT32_MAX;
        struct Chunk {
            Room* rooms = nullptr;  // kChunk of them, in a block of the thread's spare room
            std::uint64_t inUse[kChunk / 64] = {};
        };
        Room& room(std::uint32_t slot) { return chunks_[slot / kChunk].rooms[slot % kChunk]; }
        void mark(std::uint32_t slot, bool inUse);

        std::vector<Chunk> chunks_;
        std::uint32_t used_ = kChunk;    // rooms of the last chunk handed out so far
        std::uint32_t firstFree_ = kNone;
        std::size_t live_ = 0;
    };

    std::vector<std::uint64_t> namedDefs_;  // a bit for each built-in attribute some record was named
    Pool<DocNode> nodePool_;
    Pool<NodeAttribute> attributePool_;
};

// Node makers (the lexer-bound ones are in Lexer.h).
DocNode* CreateNode(NodeStore& store);
NodeAttribute* CreateAttribute(NodeStore& store);

// True for a StartTag whose tag is unknown or lacks ContentEmpty.
bool TakesContent(const DocNode* node);

// Attributes. AttributeByName matches exactly and skips the nameless ASP and PHP entries.
NodeAttribute* AttributeByName(const DocNode* node, std::string_view name);
// A new attribute (copies, quote 34, def looked up) at the end of the list.
NodeAttribute* AppendAttribute(DocNode* node, std::string_view name, std::optional<std::string_view> value);
void DeleteAttributes(DocNode* node);
void DeleteAttribute(NodeAttribute* attribute);
void DetachAttribute(DocNode* node, NodeAttribute* attribute);
// A deep copy of an attribute list: names and values copied, AttrDef looked up again, ASP and PHP
// node references shared.
NodeAttribute* CopyAttributes(NodeStore& store, const NodeAttribute* list);
// Releases a whole attribute list.
void DeleteAttributeList(NodeAttribute* list);

// Releases node, all its descendants and every sibling after it. Iterative: depth costs no stack.
void DeleteTree(DocNode* node);

}  // namespace scrivane::cleaner
