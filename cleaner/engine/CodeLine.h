// CodeLine.h - the printer's pending line of character codes.
//
// A line can hold a whole long tag (millions of codes when nothing wraps). Its room grows in place
// where the allocator can (realloc), so a long line is not copied into fresh memory each time it
// outgrows its room, as a vector's would be. A failed allocation throws std::bad_alloc.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace scrivane::cleaner {

class CodeLine {
public:
    CodeLine() = default;
    CodeLine(const CodeLine&) = delete;
    CodeLine& operator=(const CodeLine&) = delete;
    ~CodeLine() { std::free(codes_); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint32_t* data() const { return codes_; }
    std::uint32_t operator[](std::size_t i) const { return codes_[i]; }

    void push_back(std::uint32_t code) {
        if (size_ == room_) grow(room_ ? room_ * 2 : 256);
        codes_[size_++] = code;
    }
    void clear() { size_ = 0; }
    // Drops the first `count` codes.
    void dropFront(std::size_t count) {
        std::memmove(codes_, codes_ + count, (size_ - count) * sizeof(std::uint32_t));
        size_ -= count;
    }

private:
    void grow(std::size_t room) {
        if (room > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
        void* codes = std::realloc(codes_, room * sizeof(std::uint32_t));
        if (!codes) throw std::bad_alloc();
        codes_ = static_cast<std::uint32_t*>(codes);
        room_ = room;
    }

    std::uint32_t* codes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

}  // namespace scrivane::cleaner
