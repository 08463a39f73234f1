// Stream.cpp - whole-file reads into memory.
#include "platform/ado/Stream.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/ado/AdoError.h"

namespace platform::ado {

namespace {
// Holds a whole file in memory and hands it out in pieces. A new stream starts as Text, which Open
// refuses, so SetType must choose Binary first; then LoadFromFile fills the buffer and each Read
// moves the position forward through it. Opening, loading and closing set that position back to
// zero.
constexpr std::string_view kStreamSource = "ado.Stream";
}

void Stream::SetType(StreamType type) {
    if (open_) raiseAdoError(adoerr::kObjectOpen, kStreamSource);
    if (type != StreamType::Binary) raiseAdoError(adoerr::kNotSupported, kStreamSource, "only binary streams are supported");
    type_ = type;
}

void Stream::Open() {
    if (open_) raiseAdoError(adoerr::kObjectOpen, kStreamSource);
    if (type_ != StreamType::Binary) raiseAdoError(adoerr::kNotSupported, kStreamSource, "only binary streams are supported");
    open_ = true;
    data_.clear();
    position_ = 0;
}

void Stream::LoadFromFile(std::string_view path) {
    if (!open_) raiseAdoError(adoerr::kObjectClosed, kStreamSource);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(std::string(path).c_str(), "rb"), &std::fclose);
    if (!f) raiseAdoError(adoerr::kStreamOpen, kStreamSource, path);
    // Collected apart from data_, so a read that fails halfway leaves the earlier content and
    // position untouched.
    com::Bytes bytes;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.insert(bytes.end(), buf, buf + n);
    // A directory or an unreadable device fails on reading, not on opening.
    if (std::ferror(f.get())) raiseAdoError(adoerr::kStreamOpen, kStreamSource, path);
    data_ = std::move(bytes);
    position_ = 0;
}

com::Bytes Stream::Read(std::int64_t count) {
    if (!open_) raiseAdoError(adoerr::kObjectClosed, kStreamSource);
    auto size = static_cast<std::int64_t>(data_.size());
    // The position never passes the size, so n is not negative: with 10 bytes and position 8,
    // count 5 and count -1 both give 2. At the end the result is empty.
    std::int64_t n = count < 0 ? size - position_ : std::min(count, size - position_);
    com::Bytes out(data_.begin() + position_, data_.begin() + position_ + n);
    position_ += n;
    return out;
}

std::int64_t Stream::Size() const {
    if (!open_) raiseAdoError(adoerr::kObjectClosed, kStreamSource);
    return static_cast<std::int64_t>(data_.size());
}

// Does not ask whether the stream is open, so a second call changes nothing. The type stays, so
// Open may follow without SetType.
void Stream::Close() {
    open_ = false;
    data_.clear();
    position_ = 0;
}

}  // namespace platform::ado
