// TreeBound.cpp - what one parse may build, counted through the layer's allocator.
//
// A reply of a few megabytes of empty elements is a tree a hundred times its size; counting what
// the parser allocates bounds that whatever the markup's shape (elements, attributes, names).
#include "platform/xml/XmlInternal.h"

#include <algorithm>

namespace platform::xml::detail {

TreeBound*& TreeBound::active() {
    thread_local TreeBound* bound = nullptr;
    return bound;
}

TreeBound::TreeBound(xmlParserCtxtPtr ctxt, std::uint64_t bytes)
    : ctxt_(ctxt),
      limit_(static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, std::uint64_t(1) << 62))),
      previous_(active()) {
    active() = this;
}

TreeBound::~TreeBound() { active() = previous_; }

void TreeBound::allocated(std::int64_t bytes) {
    held_ += bytes;
    if (stopped_ || held_ <= limit_) return;
    stopped_ = true;
    // Not xmlStopParser: this runs inside one of the parser's allocations, whose input pointers
    // must stay as they are; without SAX calls the parser adds nothing more to the tree.
    if (ctxt_) ctxt_->disableSAX = 1;
}

std::optional<std::string> TreeBound::exceeded() const {
    if (!stopped_) return std::nullopt;
    return "The document needs more than " + std::to_string(limit_ / (1 << 20)) + " MB (" + std::to_string(limit_) +
           " bytes) of memory once read, the most it may take; it was not read.";
}

}  // namespace platform::xml::detail
