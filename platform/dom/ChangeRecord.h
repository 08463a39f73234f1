// ChangeRecord.h - the changes of a document's nodes as operations that can be undone, for an
// undo stack whose steps cost what the change did rather than what the document holds.
//
// Made by Document::createChangeRecord; the document feeds every record it made, while the record
// lives, from its one mutation code (Node's tree changes, CharacterData::replaceData, Element's
// attribute members), for the nodes of the document's tree and those taken out of it (a node
// taken out and changed before it goes back in must come back as it was); a tree that never was
// in the document (a clone, a fragment being built) is not kept: it joins the document, if ever,
// by an insertion, as it then stands. Each operation names its nodes rather than their paths and
// keeps what it replaced:
// - Insert: `node` put into `parent` as its child `index`.
// - Remove: `node`, the child `index` of `parent`, taken out.
// - Text: in the character data `node`, `removed` at byte `offset` replaced by `inserted`.
// - Attributes: the element `node` had `attributes` before.
// revert() applies the inverses of a run of operations, last first, through the same mutation
// code: so the document is as before the run, and what the record kept meanwhile is the run that
// redoes it. Changes no node notifies (rules a script added to a sheet object, which no markup
// holds) are no part of it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dom/AttrList.h"
#include "platform/dom/Node.h"

namespace platform::dom {

class CharacterData;
class Element;

class ChangeRecord {
public:
    enum class Kind { Insert, Remove, Text, Attributes };
    struct Operation {
        Kind kind = Kind::Insert;
        NodePtr parent;                  // Insert, Remove
        NodePtr node;                    // the child; the character data; the element
        std::size_t index = 0;           // Insert, Remove
        std::size_t offset = 0;          // Text
        std::string removed, inserted;   // Text
        AttrList attributes;             // Attributes
    };
    using Operations = std::vector<Operation>;

    // The operations since the last take, and a new start.
    Operations take();
    bool empty() const { return operations_.empty(); }
    std::size_t size() const { return operations_.size(); }
    // Undoes `operations`, last first. A run that no longer fits the nodes (a change made
    // without the record) raises ComError 5 and leaves the document partly undone.
    static void revert(const Operations& operations);

    // While one lives the record keeps nothing: the changes are to be kept as replacedChildren
    // tells them.
    class Pause {
    public:
        explicit Pause(ChangeRecord& record) : record_(record) { ++record_.paused_; }
        ~Pause() { --record_.paused_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        ChangeRecord& record_;
    };
    // Keeps the change of `parent`'s children from `before` to those it has now as the removal of
    // the old ones and the insertion of the new, as they stand (what was done inside them while
    // paused is no part of it).
    void replacedChildren(Node& parent, const std::vector<NodePtr>& before);

    // Called by the document's mutation code only.
    void inserted(Node& parent, std::size_t index);
    void removing(Node& parent, std::size_t index, Node& child);
    void textReplacing(CharacterData& node, std::size_t offset, std::size_t count, std::string_view text);
    void attributesChanging(Element& element);

private:
    // True for a node of the document's tree or of a tree taken out of it.
    bool kept(const Node& node) const;

    Operations operations_;
    // The nodes taken out of a kept tree, each the root of its own tree then (weakly: a tree let go
    // of is gone for good).
    std::unordered_map<const Node*, std::weak_ptr<Node>> takenOut_;
    std::size_t pruneAt_ = 64;
    int paused_ = 0;
};

}  // namespace platform::dom
