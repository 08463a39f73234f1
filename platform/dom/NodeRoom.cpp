// NodeRoom.cpp - the blocks of room for read nodes.
#include "platform/dom/NodeRoom.h"

#include <cstdlib>

namespace platform::dom {

// Cuts small requests one after another from aligned blocks and sends larger ones to the heap.
// give needs the byte count that take got, as the size decides which way the memory goes back.
// Masking an address finds its block's header and count.
void* NodeRoom::take(std::size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes);
    constexpr std::size_t align = alignof(std::max_align_t);
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (!block_ || at + bytes > kBlock) {
        void* memory = std::aligned_alloc(kBlock, kBlock);
        if (!memory) throw std::bad_alloc();
        leaveBlock();
        block_ = new (memory) Header;
        at = kFirst;
    }
    ++taken_;
    used_ = at + bytes;
    return reinterpret_cast<char*>(block_) + at;
}

void NodeRoom::give(void* p, std::size_t bytes) noexcept {
    if (bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    release(reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlock - 1)), 1);
}

void NodeRoom::release(Header* h, std::uint32_t count) noexcept {
    if (h->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        h->~Header();
        std::free(h);
    }
}

void NodeRoom::leaveBlock() noexcept {
    // With 3 taken and 1 given back, the count is kHeld - 1; subtracting kHeld - 3 leaves the 2
    // still live.
    if (block_) release(block_, kHeld - taken_);
    block_ = nullptr;
    used_ = 0;
    taken_ = 0;
}

}  // namespace platform::dom
