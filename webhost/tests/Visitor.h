// Visitor.h - a browser's part in the end-to-end tests: one visitor with its session cookie,
// following the host's redirects one by one and keeping the addresses it went through.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

namespace webhost::testing {

class Visitor {
public:
    explicit Visitor(int port) : port_(port) {}

    struct Visit {
        int status = 0;                  // of the last response; 0 when the server did not answer
        std::string body;                // of the last response
        std::string contentType;
        std::string contentDisposition;
        httplib::Headers headers;        // of the last response
        std::vector<std::string> trail;  // every address asked for, the first one included
    };

    // GET `target`, then follow Location headers (at most 10).
    Visit get(const std::string& target);
    // POST a url-encoded form, then follow the redirect as a browser does (with GET).
    Visit post(const std::string& target, const httplib::Params& form, const std::string& referer = "");

    const std::string& cookie() const { return cookie_; }
    void forgetCookie() { cookie_.clear(); }
    // Sends this session id from now on, as a visitor does whom someone handed a link or a cookie.
    void useCookie(std::string id) { cookie_ = std::move(id); }

private:
    Visit follow(httplib::Result first, Visit visit);
    httplib::Headers headers(const std::string& referer = "") const;
    void keepCookie(const httplib::Response& res);

    int port_;
    std::string cookie_;
};

// Whether a page (or a header) holds `part`.
inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace webhost::testing
