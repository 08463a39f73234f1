// AttributeListing.cpp - making a tag's listing as it is read or from its list.
#include "cleaner/engine/AttributeListing.h"

#include <string_view>

#include "cleaner/engine/DocNode.h"

namespace scrivane::cleaner {

void AttributeListing::start(const DocNode* node) {
    node_ = node;
    finished_ = false;
    reading_.clear();
    names_.clear();
    repeated_.clear();
}

void AttributeListing::add(NodeAttribute* attribute) {
    if (attribute->isServerEntry()) names_.skip();
    else names_.add(reading_.size(), attribute->name);
    reading_.push_back(attribute);
}

void AttributeListing::finish() {
    // A name added after the same name came earlier in the source, so it stands later in the list.
    names_.names().forEachAfterTheFirst(
        [&](std::size_t k) -> std::string_view { return reading_[names_.placeOf(k)]->name; },
        [&](std::size_t k) {
            if (repeated_.empty()) repeated_.assign(reading_.size(), false);
            repeated_[names_.placeOf(k)] = true;
        });
    finished_ = true;
}

AttributeListing AttributeListing::of(const DocNode* node) {
    std::vector<NodeAttribute*> list;
    for (NodeAttribute* a = node->attributes; a; a = a->next) list.push_back(a);
    AttributeListing listing;
    listing.start(node);
    listing.reading_.reserve(list.size());
    for (std::size_t i = list.size(); i > 0; --i) listing.add(list[i - 1]);
    listing.finish();
    return listing;
}

bool AttributeListing::isOf(const DocNode* node) const {
    if (!finished_ || !node || node != node_) return false;
    if (reading_.empty()) return node->attributes == nullptr;
    return node->attributes == reading_.back() && reading_.front()->next == nullptr;
}

}  // namespace scrivane::cleaner
