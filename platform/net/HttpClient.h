// HttpClient.h - carries out HTTP exchanges (HttpRequest.h) over libcurl.
//
// One client keeps its connections open between requests to the same server, so a series of
// postings to one receiver reuses one connection. A client is used by one thread at a time;
// different threads use different clients. send() never throws for a failed exchange: the
// response tells what went wrong (error, errorText). Only http and https are spoken.
// Nothing is logged: callers decide what to show, and error texts never carry credentials,
// cookies or the address's query.
#pragma once

#include <memory>

#include "platform/com/ComError.h"
#include "platform/net/HttpRequest.h"

namespace platform::net {

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse send(const HttpRequest& request);

    // Forgets every kept connection.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The response's failure as the system's raised error (number = the NetError value, source
// "platform::net"); does nothing for a successful exchange, whatever its status.
void raiseIfFailed(const HttpResponse& response);

}  // namespace platform::net
