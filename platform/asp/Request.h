// Request.h - what the library reads of the visitor's HTTP request.
//
// `ServerVariables` by name without regard to case ("HTTP_HOST", "HTTPS" = "on"/"off",
// "SCRIPT_NAME", "REMOTE_ADDR", "HTTP_REFERER", any request header as "HTTP_" + its name in
// capitals with "-" written "_"); an unknown name reads "". `QueryString()` is the query text
// as received; by key it is the decoded value, several values of one key joined with ", ",
// Empty when the key is absent. `Form` reads a url-encoded request body the same way. `Item`
// is the combined lookup Request("name"): QueryString, then Form, then Cookies, then
// ServerVariables; Empty when none has it. Malformed query or cookie text never fails.
// MemoryRequest is built from the parts of an HTTP request by the web host and by tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Dispatch.h"

namespace platform::asp {

class Request : public com::Dispatch {
public:
    virtual std::string ServerVariables(std::string_view name) const = 0;
    virtual std::string QueryString() const = 0;
    virtual com::Variant QueryString(std::string_view key) const = 0;
    virtual std::vector<std::string> QueryStringKeys() const = 0;
    virtual com::Variant Form(std::string_view key) const = 0;
    virtual std::vector<std::string> FormKeys() const = 0;
    // The decoded cookie value; "" when the request has no such cookie.
    virtual std::string Cookies(std::string_view name) const = 0;
    virtual com::Variant Item(std::string_view name) const = 0;
    // The raw request body: its length, and the next `count` bytes of it.
    virtual long TotalBytes() const = 0;
    virtual com::Bytes BinaryRead(long count) = 0;

    std::string typeName() const override { return "IRequest"; }
    // Late-bound: QueryString (no argument: the text; key: the value), Form, Cookies,
    // ServerVariables, Item (name), TotalBytes, BinaryRead (count).
    com::Variant get(std::string_view name) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;
};

// The parts of an HTTP request, as the web host received them.
struct RequestData {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    std::string method = "GET";
    std::string path = "/";      // decoded path of the script ("/vrx.asp")
    std::string query;           // the text after "?", undecoded
    Pairs headers;               // in the order received; names in any case
    std::string body;            // raw bytes
    std::string remoteAddress = "127.0.0.1";
    bool https = false;
    int serverPort = 80;
    int codePage = 65001;        // code page that query and form bytes are read in
    Pairs serverVariables;       // further variables, or overrides of the derived ones
};

class MemoryRequest : public Request {
public:
    explicit MemoryRequest(RequestData data);

    std::string ServerVariables(std::string_view name) const override;
    std::string QueryString() const override { return data_.query; }
    com::Variant QueryString(std::string_view key) const override;
    std::vector<std::string> QueryStringKeys() const override;
    com::Variant Form(std::string_view key) const override;
    std::vector<std::string> FormKeys() const override;
    std::string Cookies(std::string_view name) const override;
    com::Variant Item(std::string_view name) const override;
    long TotalBytes() const override { return static_cast<long>(data_.body.size()); }
    com::Bytes BinaryRead(long count) override;

private:
    using Pairs = RequestData::Pairs;
    static com::Variant lookup(const Pairs& pairs, std::string_view key);
    static std::vector<std::string> keysOf(const Pairs& pairs);
    // The server variable of the name, if there is one.
    std::optional<std::string> variable(std::string_view name) const;

    RequestData data_;
    Pairs query_;
    Pairs form_;
    Pairs cookies_;
    std::size_t readPosition_ = 0;
};

}  // namespace platform::asp
