// Response.h - what the library writes to the visitor: status, headers, cookies and body.
//
// The body is kept in memory until the web host sends it (output is always buffered; `Buffer`
// is kept for callers that set it). `Write` encodes text in the response's code page: the one
// set on the response, else the session's code page at the moment of writing, else UTF-8;
// `BinaryWrite` appends bytes unchanged; `TransmitFile` appends a file's bytes, which the web host
// sends from the file piece by piece when the file is the whole body. `End` stops the page: it throws com::ResponseEnd, which
// every member's error wrapper lets pass, and later writes are ignored. `Redirect` answers
// "302 Object moved" with a Location header and ends the page the same way. Header names and
// values, the status, the content type and the character set may not hold CR or LF (raises 5),
// so no caller's text can add a header of its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/asp/ResponseFile.h"
#include "platform/com/Dispatch.h"

namespace platform::asp {

class Session;

struct ResponseCookie {
    std::string name;
    std::string value;
    std::string path = "/";
    std::string domain;
    std::optional<com::DateValue> expires;  // local time; none: a cookie of the browser session
    bool secure = false;
    bool httpOnly = false;
};

// The Set-Cookie header value of a cookie: the value URL-encoded, the expiry as an HTTP date.
// A path or domain holding ";" or a line break raises 5.
std::string setCookieHeader(const ResponseCookie& cookie);

class Response : public com::Dispatch {
public:
    virtual std::string ContentType() const = 0;
    virtual void SetContentType(std::string_view type) = 0;
    virtual std::string CharSet() const = 0;
    virtual void SetCharSet(std::string_view charset) = 0;
    // "200 OK" style: three digits, a space and the reason.
    virtual std::string Status() const = 0;
    virtual void SetStatus(std::string_view status) = 0;
    virtual int CodePage() const = 0;
    virtual void SetCodePage(int codePage) = 0;
    virtual bool Buffer() const = 0;
    virtual void SetBuffer(bool buffer) = 0;

    virtual void AddHeader(std::string_view name, std::string_view value) = 0;
    virtual void Write(std::string_view text) = 0;
    virtual void BinaryWrite(std::string_view bytes) = 0;
    void BinaryWrite(const com::Bytes& bytes) {
        BinaryWrite(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // Appends the bytes of an open file, as BinaryWrite of them would.
    virtual void TransmitFile(std::shared_ptr<const ResponseFile> file) = 0;
    // The cookie of that name to be set, created on first use.
    virtual ResponseCookie& Cookies(std::string_view name) = 0;
    // Drops the body written so far (headers stay).
    virtual void Clear() = 0;
    [[noreturn]] virtual void Redirect(std::string_view url) = 0;
    [[noreturn]] virtual void End() = 0;

    std::string typeName() const override { return "IResponse"; }
    // Late-bound: ContentType, CharSet, Status, CodePage, Buffer (get and put); Write (value),
    // BinaryWrite (bytes), AddHeader (name, value), Redirect (url), Clear, End.
    com::Variant get(std::string_view name) override;
    void put(std::string_view name, const com::Variant& value) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;
};

class MemoryResponse : public Response {
public:
    // The session, when given, supplies the code page of writes (see above).
    explicit MemoryResponse(std::shared_ptr<Session> session = nullptr);

    std::string ContentType() const override { return contentType_; }
    void SetContentType(std::string_view type) override;
    std::string CharSet() const override { return charset_; }
    void SetCharSet(std::string_view charset) override;
    std::string Status() const override { return status_; }
    void SetStatus(std::string_view status) override;
    int CodePage() const override;
    void SetCodePage(int codePage) override;
    bool Buffer() const override { return buffer_; }
    void SetBuffer(bool buffer) override { buffer_ = buffer; }

    void AddHeader(std::string_view name, std::string_view value) override;
    void Write(std::string_view text) override;
    using Response::BinaryWrite;
    void BinaryWrite(std::string_view bytes) override;
    // A file written into an empty body stays a file; anything written beside it takes its bytes in.
    void TransmitFile(std::shared_ptr<const ResponseFile> file) override;
    ResponseCookie& Cookies(std::string_view name) override;
    void Clear() override;
    [[noreturn]] void Redirect(std::string_view url) override;
    [[noreturn]] void End() override;

    // What the web host sends. The body is File() when that is set (the body is then that file
    // alone), else Body().
    int StatusCode() const;
    const std::string& Body() const { return body_; }
    const std::shared_ptr<const ResponseFile>& File() const { return file_; }
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
    const std::vector<ResponseCookie>& CookiesToSet() const { return cookies_; }
    bool IsEnded() const { return ended_; }
    // The Content-Type header value: the content type, with "; charset=" when one is set.
    std::string ContentTypeHeader() const;

private:
    std::shared_ptr<Session> session_;
    std::string contentType_ = "text/html";
    std::string charset_;
    std::string status_ = "200 OK";
    std::optional<int> codePage_;
    bool buffer_ = true;
    bool ended_ = false;
    std::string body_;
    std::shared_ptr<const ResponseFile> file_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<ResponseCookie> cookies_;

    // The file's bytes become part of the body, so that more can follow them.
    void takeFileIn();
};

}  // namespace platform::asp
