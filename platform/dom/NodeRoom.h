// NodeRoom.h - room for the nodes a reading makes, taken from blocks: a page of tens of thousands
// of nodes costs an allocation and a release a block instead of one each, and its nodes lie in
// memory in the order they are read, written and released. A block goes back to the allocator
// when the last node in it goes, so a document that keeps a few nodes of a page read long ago
// keeps those nodes' blocks, not the page's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace platform::dom {

class NodeRoom {
public:
    NodeRoom() = default;
    NodeRoom(const NodeRoom&) = delete;
    NodeRoom& operator=(const NodeRoom&) = delete;
    ~NodeRoom() { leaveBlock(); }

    // Room for `bytes` aligned as the heap aligns; from the heap alone when it is no small node's.
    void* take(std::size_t bytes);
    // Gives back what take gave (by the block its address lies in): usable from any thread,
    // after the room itself is gone.
    static void give(void* p, std::size_t bytes) noexcept;

    // An allocator for std::allocate_shared of a node (and its count) in this room.
    template <class T>
    struct Allocator {
        using value_type = T;
        NodeRoom* room;
        explicit Allocator(NodeRoom& r) : room(&r) {}
        template <class U>
        Allocator(const Allocator<U>& other) : room(other.room) {}
        T* allocate(std::size_t n) {
            static_assert(alignof(T) <= alignof(std::max_align_t), "a node aligns as the heap does");
            return static_cast<T*>(room->take(n * sizeof(T)));
        }
        void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T)); }
        template <class U>
        bool operator==(const Allocator<U>& other) const { return room == other.room; }
    };

    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) {
        return std::allocate_shared<T>(Allocator<T>(*this), std::forward<Args>(args)...);
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;      // a power of two: a block is found by its address
    static constexpr std::size_t kLargest = kBlock / 16;  // bigger comes from the heap
    // While the room fills a block, the block counts kHeld instead of the nodes taken from it
    // (nodes given back meanwhile count down from there); leaving it counts the nodes in, in one
    // step, so that taking a node costs no atomic step.
    static constexpr std::uint32_t kHeld = 1u << 31;
    struct Header {
        std::atomic<std::uint32_t> live{kHeld};  // the nodes in the block
    };
    static constexpr std::size_t kFirst = (sizeof(Header) + alignof(std::max_align_t) - 1) &
                                          ~(alignof(std::max_align_t) - 1);
    static void release(Header* h, std::uint32_t count) noexcept;
    void leaveBlock() noexcept;

    Header* block_ = nullptr;
    std::size_t used_ = 0;
    std::uint32_t taken_ = 0;  // from block_
};

}  // namespace platform::dom
