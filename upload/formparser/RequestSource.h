// RequestSource.h - the one thing the form parser needs of the web server's request: the body's
// total byte count and a raw read of that many bytes.
//
// The web host's request object answers this face; BufferRequest holds a body already read.
#pragma once

#include <cstdint>
#include <string>

namespace vorpix::upl {

class RequestSource {
public:
    virtual ~RequestSource() = default;
    virtual std::int64_t TotalBytes() = 0;
    // Up to `count` bytes of the body, as they came.
    virtual std::string BinaryRead(std::int64_t count) = 0;
};

class BufferRequest : public RequestSource {
public:
    explicit BufferRequest(std::string body) : body_(std::move(body)) {}
    std::int64_t TotalBytes() override { return static_cast<std::int64_t>(body_.size()); }
    std::string BinaryRead(std::int64_t count) override {
        return body_.substr(0, count < 0 ? 0 : static_cast<std::size_t>(count));
    }

private:
    std::string body_;
};

}  // namespace vorpix::upl
