// MutationLog.h - what the changes of a document's body altered, operation by operation, for a
// view that holds a copy of the body and follows the model change by change.
//
// Made by Document::createMutationLog; the document feeds every log it made, while the log
// lives, from its one mutation code (insertBefore/removeChild, CharacterData::replaceData,
// Element's attribute members). Each change of the body is kept as one operation on the body as
// it stood just before that change, so that a copy of the body that replays the operations of a
// take in order becomes the body again:
// - Insert: `node` put into the node at `path` before its child `index` (at its end when index is
//   its child count). Null `node` is a stand-in that a later operation of the same take removes
//   again (any node will do there).
// - Remove: the child `index` of the node at `path` taken out.
// - Text: in the character data at `path`, `count` units at `offset` replaced by `text`.
// - Attributes: the element at `path` now has the attributes of `node`.
// Paths are child indices from the body down; the body's own path is empty. Text offsets and
// counts are UTF-16 units, as a page's script counts them (ViewPath.h).
//
// An inserted node and an element's attributes are handed over as they stand when the log is
// taken: so the changes made inside a node inserted since the last take are not kept (the node
// carries them), and a copy must take the node's state at take(). Changes outside the body (the
// head, nodes not in the document) and of the body's own attributes are not kept. A change the
// log cannot describe makes the next take `whole` (the copy is made anew from the body): the body
// itself replaced or taken out, more than kMaxOperations operations, or markWhole(). A new log's
// first take is whole: there is no copy yet.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/dom/Node.h"

namespace platform::dom {

class CharacterData;
class Document;
class Element;

class MutationLog {
public:
    static constexpr std::size_t kMaxOperations = 20000;

    enum class Kind { Insert, Remove, Text, Attributes };
    struct Operation {
        Kind kind = Kind::Insert;
        std::vector<std::size_t> path;
        std::size_t index = 0;              // Insert, Remove
        NodePtr node;                       // Insert: the node; Attributes: the element
        std::size_t offset = 0, count = 0;  // Text
        std::string text;                   // Text
    };
    struct Changes {
        bool whole = false;   // the body is to be shown anew; `operations` is then empty
        bool styles = false;  // a style sheet's element or rules may have changed, anywhere (always when whole)
        std::vector<Operation> operations;
        bool empty() const { return !whole && !styles && operations.empty(); }
    };

    explicit MutationLog(const std::shared_ptr<Document>& document);

    // The changes since the last take (or since the log was made), and a new start from the body
    // as it now stands.
    Changes take();
    // The next take answers `whole`: the copy no longer holds what the body held.
    void markWhole() { whole_ = true; }
    bool empty() const { return !whole_ && !styles_ && operations_.empty(); }
    // True when the next take is whole or inserts or removes nodes, so that paths taken in the
    // copy before it may name other nodes of the body.
    bool changesShape() const { return whole_ || shape_; }

    // Called by the document's mutation code only.
    void inserted(Node& parent, std::size_t index);
    void removing(Node& parent, std::size_t index, Node& child);
    void textReplacing(CharacterData& node, std::size_t offset, std::size_t count, std::string_view text);
    void attributesChanged(Element& element);
    void rulesChanged() { styles_ = true; }

private:
    // Body: in the body, `path` its path from it; Carried: inside a node inserted since the last
    // take; Outside: elsewhere in the document; Detached: in no document.
    enum class Place { Body, Carried, Outside, Detached };
    Place place(const Node& node, std::vector<std::size_t>& path) const;
    void keep(Operation op);
    void restart();

    std::weak_ptr<Document> document_;
    const Node* body_ = nullptr;  // the body the operations are on (alive while not whole)
    bool whole_ = true;
    bool styles_ = true;
    bool shape_ = false;
    std::vector<Operation> operations_;
    std::unordered_set<const Node*> inserted_;  // inserted since the last take (held by operations_)
};

}  // namespace platform::dom
