// Visitor.cpp - cookie keeping and redirect following for the end-to-end tests.
#include "Visitor.h"

namespace webhost::testing {

// Carries one visitor's session from request to request. The id lives in cookie_ alone: headers()
// sends it, and follow() stores what a response sets before it asks for the next address. get()
// and post() put the first address in the trail and hand the first response to follow(), which
// goes on with plain GETs, without a Referer, until a response is no redirect, the address leaves
// the host or a request fails.
httplib::Headers Visitor::headers(const std::string& referer) const {
    httplib::Headers h;
    if (!cookie_.empty()) h.emplace("Cookie", "vorpix_session=" + cookie_);
    if (!referer.empty()) h.emplace("Referer", referer);
    return h;
}

void Visitor::keepCookie(const httplib::Response& res) {
    std::string set = res.get_header_value("Set-Cookie");
    const std::string name = "vorpix_session=";
    // Without a ';' the count wraps to a huge number and substr() takes the whole rest.
    // "vorpix_session=ab1; Path=/" keeps "ab1"; a cookie of another name leaves the id as it was.
    if (set.rfind(name, 0) == 0) cookie_ = set.substr(name.size(), set.find(';') - name.size());
}

Visitor::Visit Visitor::follow(httplib::Result res, Visit visit) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    for (int hops = 0; res && hops <= 10; ++hops) {
        keepCookie(*res);
        visit.status = res->status;
        visit.body = res->body;
        visit.contentType = res->get_header_value("Content-Type");
        visit.contentDisposition = res->get_header_value("Content-Disposition");
        visit.headers = res->headers;
        if (res->status < 300 || res->status >= 400) return visit;
        std::string location = res->get_header_value("Location");
        // Absolute addresses of this host are asked for by their path.
        std::string self = "http://" + std::string("127.0.0.1:") + std::to_string(port_);
        if (location.rfind(self, 0) == 0) location = location.substr(self.size());
        visit.trail.push_back(location);
        if (location.empty() || location.front() != '/') return visit;  // off this host: stop
        res = client.Get(location.c_str(), headers());
    }
    // When a later hop gets no answer, status is 0 while body and headers are still those of the
    // response before it.
    if (!res) visit.status = 0;
    return visit;
}

Visitor::Visit Visitor::get(const std::string& target) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    Visit visit;
    visit.trail.push_back(target);
    return follow(client.Get(target.c_str(), headers()), std::move(visit));
}

Visitor::Visit Visitor::post(const std::string& target, const httplib::Params& form, const std::string& referer) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    Visit visit;
    visit.trail.push_back(target);
    return follow(client.Post(target.c_str(), headers(referer), form), std::move(visit));
}

}  // namespace webhost::testing
