// ChildList.cpp - the gap buffer of a node's children.
#include "platform/dom/ChildList.h"

#include <algorithm>

#include "platform/dom/Node.h"

namespace platform::dom {

// A child carries the number of its slot, counted with the gap, so whatever moves a pointer in
// slots_ must call this for the new place.
void ChildList::setSlot(std::size_t slot) { slots_[slot]->slot_ = slot; }

// Afterwards the gap starts at `i` and has at least `room` slots. Children before the gap stand at
// their index, those behind it at index plus gap().
void ChildList::openAt(std::size_t i, std::size_t room) {
    if (gap() < room) {
        // Grown to twice the children (at least what is asked): the copies are paid for by the
        // insertions the new room takes without one.
        const std::size_t n = size();
        // Three children and room for one give 3 + max(1, 3, 4) = 7 slots; with `i` 1 the first
        // child stays at 0 and the others go to 5 and 6.
        std::vector<value_type> grown(n + std::max({room, n, std::size_t{4}}));
        const std::size_t newGap = grown.size() - n;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t to = k < i ? k : k + newGap;
            // Reads through the old gap, so gapStart_ and gapEnd_ may change only after this loop.
            grown[to] = std::move(slots_[k < gapStart_ ? k : k + gap()]);
        }
        slots_ = std::move(grown);
        gapStart_ = i;
        gapEnd_ = i + newGap;
        for (std::size_t s = 0; s < slots_.size(); ++s)
            if (s < gapStart_ || s >= gapEnd_) setSlot(s);
        return;
    }
    if (i < gapStart_) {
        const std::size_t count = gapStart_ - i;
        // The children between `i` and the gap move to its far end, last first because the two
        // ranges can overlap. Only those moved are renumbered, so edits at one place stay cheap.
        std::move_backward(slots_.begin() + static_cast<std::ptrdiff_t>(i),
                           slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_),
                           slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_));
        gapStart_ = i;
        gapEnd_ -= count;
        for (std::size_t s = gapEnd_; s < gapEnd_ + count; ++s) setSlot(s);
    } else if (i > gapStart_) {
        const std::size_t count = i - gapStart_;
        std::move(slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_),
                  slots_.begin() + static_cast<std::ptrdiff_t>(gapEnd_ + count),
                  slots_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
        for (std::size_t s = gapStart_; s < gapStart_ + count; ++s) setSlot(s);
        gapStart_ += count;
        gapEnd_ += count;
    }
}

void ChildList::insert(std::size_t i, std::vector<value_type> nodes) {
    openAt(i, nodes.size());
    for (auto& node : nodes) {
        slots_[gapStart_] = std::move(node);
        setSlot(gapStart_++);
    }
}

void ChildList::insert(std::size_t i, value_type node) {
    openAt(i, 1);
    slots_[gapStart_] = std::move(node);
    setSlot(gapStart_++);
}

std::vector<ChildList::value_type> ChildList::erase(std::size_t i, std::size_t count) {
    // With the gap at `i`, the children to take out start at gapEnd_, and widening the gap over
    // them removes them. The caller keeps `i + count` within size().
    openAt(i, 0);
    std::vector<value_type> out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) out.push_back(std::move(slots_[gapEnd_ + k]));
    gapEnd_ += count;
    // A list that lost most of its children gives the room back.
    if (slots_.size() > 64 && size() * 4 < slots_.size()) {
        // For example, 24 children in 100 slots (96 < 100) are taken out and put into a new buffer
        // of 48. takeAll() leaves no slots, which makes insert() allocate.
        std::vector<value_type> kept = takeAll();
        insert(0, std::move(kept));
    }
    return out;
}

ChildList::value_type ChildList::erase(std::size_t i) { return std::move(erase(i, 1).front()); }

void ChildList::replace(std::size_t i, value_type node) {
    // Only the index is translated; the gap stays where it is.
    const std::size_t s = i < gapStart_ ? i : i + gap();
    slots_[s] = std::move(node);
    setSlot(s);
}

std::vector<ChildList::value_type> ChildList::takeAll() {
    std::vector<value_type> out;
    out.reserve(size());
    for (std::size_t s = 0; s < slots_.size(); ++s)
        if (s < gapStart_ || s >= gapEnd_) out.push_back(std::move(slots_[s]));
    slots_.clear();
    // Both ends return to 0 with the slots gone, so that the list counts as empty and can be
    // filled again.
    gapStart_ = gapEnd_ = 0;
    return out;
}

}  // namespace platform::dom
