// CodeLine.h - the printer's pending line of character codes.
//
// A line can hold a whole long tag (millions of codes when nothing wraps). While every code of the
// line is below 256 it is kept a byte a code, a quarter of the memory of full codes; the first
// code past 255 widens the line, and a cleared line starts narrow again. Room grows in place where
// the allocator can (realloc), so a long line is not copied into fresh memory each time it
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
    ~CodeLine() {
        std::free(narrow_.codes);
        std::free(wide_.codes);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint32_t operator[](std::size_t i) const { return wide_.active ? wide_.codes[i] : narrow_.codes[i]; }

    void push_back(std::uint32_t code) {
        // The common case in one test: a byte into a narrow line with room.
        if (code < 256 && size_ < narrowRoom_) {
            narrow_.codes[size_++] = static_cast<char8_t>(code);
            return;
        }
        pushSlowly(code);
    }
    void clear() {
        size_ = 0;
        wide_.active = false;
        narrowRoom_ = narrow_.room;
    }
    // Drops the first `count` codes.
    void dropFront(std::size_t count) {
        if (wide_.active) std::memmove(wide_.codes, wide_.codes + count, (size_ - count) * sizeof(std::uint32_t));
        else std::memmove(narrow_.codes, narrow_.codes + count, size_ - count);
        size_ -= count;
    }

    // Calls put(codes, count) with codes from..to-1 as one array, of bytes (char8_t, which
    // unlike unsigned char aliases nothing else) or of full codes.
    template <typename Put>
    void forRange(std::size_t from, std::size_t to, Put&& put) const {
        if (to <= from) return;
        if (wide_.active) put(wide_.codes + from, to - from);
        else put(narrow_.codes + from, to - from);
    }

private:
    template <typename Code>
    struct Room {
        Code* codes = nullptr;
        std::size_t room = 0;
        bool active = false;

        // Room for at least `least` codes, doubling.
        void grow(std::size_t least) {
            std::size_t want = room ? room : 256;
            while (want < least) {
                if (want > SIZE_MAX / 2 / sizeof(Code)) throw std::bad_alloc();
                want *= 2;
            }
            if (want == room) return;
            void* more = std::realloc(codes, want * sizeof(Code));
            if (!more) throw std::bad_alloc();
            codes = static_cast<Code*>(more);
            room = want;
        }
    };

    void pushSlowly(std::uint32_t code) {
        if (!wide_.active) {
            if (code < 256) {
                narrow_.grow(size_ + 1);
                narrowRoom_ = narrow_.room;
                narrow_.codes[size_++] = static_cast<char8_t>(code);
                return;
            }
            // The line's codes so far, as full codes.
            wide_.grow(size_ + 1);
            for (std::size_t i = 0; i < size_; ++i) wide_.codes[i] = narrow_.codes[i];
            wide_.active = true;
            narrowRoom_ = 0;
        }
        if (size_ == wide_.room) wide_.grow(size_ + 1);
        wide_.codes[size_++] = code;
    }

    Room<char8_t> narrow_;
    Room<std::uint32_t> wide_;
    std::size_t size_ = 0;
    std::size_t narrowRoom_ = 0;  // the narrow room while the line is narrow, else 0
};

}  // namespace scrivane::cleaner
