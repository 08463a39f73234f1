// Stream.h - a binary stream loaded from a file, as the secured download reads files.
//
// Type Binary, Open, LoadFromFile, Read, Size, Close. LoadFromFile reads the whole file into the
// stream; a file that cannot be read raises kStreamOpen and leaves the stream as it was. Reading
// or loading a stream that is not open raises kObjectClosed. Text streams are not supported.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/Variant.h"

namespace platform::ado {

enum class StreamType { Binary = 1, Text = 2 };

class Stream {
public:
    StreamType Type() const { return type_; }
    // Only Binary is supported (kNotSupported otherwise); the type is set before Open.
    void SetType(StreamType type);
    void Open();
    void LoadFromFile(std::string_view path);
    // The next `count` bytes from the current position (all remaining ones when count < 0).
    com::Bytes Read(std::int64_t count = -1);
    std::int64_t Size() const;
    std::int64_t Position() const { return position_; }
    void Close();
    bool IsOpen() const { return open_; }

private:
    StreamType type_ = StreamType::Text;
    bool open_ = false;
    com::Bytes data_;
    std::int64_t position_ = 0;
};

}  // namespace platform::ado
