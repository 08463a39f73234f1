// AttributeListing.h - the attributes of one tag in list order, and which names repeat.
//
// A tag's list holds its attributes in reverse source order. The checks read it in list order and
// ask, for each attribute, whether its name (in any letter case) stands again later in the list.
// A listing answers both from an array, so the checks read the records in an order known ahead
// instead of link by link. It is made as the tag is read (ParseAttributes adds each attribute as
// it makes it, while its record is in the cache), or from a list by walking it.
#pragma once

#include <cstddef>
#include <vector>

#include "cleaner/engine/PlacedNames.h"
#include "platform/com/RepeatedNames.h"

namespace scrivane::cleaner {

struct DocNode;
struct NodeAttribute;

class AttributeListing {
public:
    // Starts over for the list of `node`; add() then takes each entry as it is put at the list's
    // head, and finish() marks the repeats.
    void start(const DocNode* node);
    void add(NodeAttribute* attribute);
    void finish();
    void clear() { start(nullptr); }

    // The listing of the node's list as it stands, made by walking it.
    static AttributeListing of(const DocNode* node);

    // True when this is a finished listing of the node's list with the list's head and tail still
    // its first and last. The lexer makes one for each tag it reads and drops it once the tag's
    // checks are done; they change no list before their last look at it.
    bool isOf(const DocNode* node) const;

    std::size_t size() const { return reading_.size(); }
    // The i-th entry of the list, 0 being its head.
    NodeAttribute* at(std::size_t i) const { return reading_[reading_.size() - 1 - i]; }
    // The i-th entry's name stands again later in the list (earlier in the source).
    bool repeatedLater(std::size_t i) const {
        const std::size_t r = reading_.size() - 1 - i;
        return r < repeated_.size() && repeated_[r];
    }

private:
    const DocNode* node_ = nullptr;
    bool finished_ = false;
    std::vector<NodeAttribute*> reading_;                    // in the order added: the list's tail first
    PlacedNames<platform::com::RepeatedNames> names_;        // of the named entries, places in reading_
    std::vector<bool> repeated_;                             // by place in reading_; empty when no name repeats
};

}  // namespace scrivane::cleaner
