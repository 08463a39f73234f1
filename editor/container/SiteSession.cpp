// SiteSession.cpp - the login at the site's login page and the check of a given session.
#include "editor/container/SiteSession.h"

#include "platform/asp/UrlCoding.h"
#include "platform/net/HttpClient.h"

namespace scrivane::container {

namespace {

constexpr const char* kSessionCookie = "vorpix_session";

std::string headerValue(const platform::net::HttpResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i) same = std::tolower(static_cast<unsigned char>(key[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return value;
    }
    return {};
}

// The text of the login page's refusal, without its markup.
std::string refusalText(const std::string& page) {
    const auto at = page.find("class=\"error\">");
    if (at == std::string::npos) return {};
    const auto start = at + 14, end = page.find('<', start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool reachable(const platform::net::HttpResponse& response, const std::string& site, std::string& error) {
    if (response.ok()) return true;
    error = "The site " + site + " could not be reached: " + response.errorText;
    return false;
}

}  // namespace

std::string SiteRoot(const std::string& site) {
    std::string root = site;
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}
std::string SiteLoginPage(const std::string& site) { return SiteRoot(site) + "/vorpix/login.asp"; }
std::string SiteReceivePage(const std::string& site) { return SiteRoot(site) + "/scrivane3/scrvreceive.asp"; }

bool OpenSiteSession(const SiteLogin& login, std::string& cookie, std::string& error) {
    platform::net::HttpClient client;
    platform::net::HttpRequest request;
    request.url = SiteLoginPage(login.site);
    if (login.session.empty()) {
        request.method = "POST";
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        request.body = "username=" + platform::asp::urlEncode(login.user) + "&password=" + platform::asp::urlEncode(login.password);
        const auto response = client.send(request);
        if (!reachable(response, login.site, error)) return false;
        const std::string set = headerValue(response, "Set-Cookie");
        if (response.status != 303 || set.rfind(std::string(kSessionCookie) + "=", 0) != 0) {
            const std::string why = refusalText(response.body);
            error = "The site " + login.site + " refused the login of " + login.user + ": " +
                    (why.empty() ? "it answered " + std::to_string(response.status) + "." : why);
            return false;
        }
        cookie = set.substr(0, set.find(';'));
        return true;
    }
    // A session given by its id is used only while the site still knows it as an administrator's.
    request.cookies = {{kSessionCookie, login.session}};
    const auto response = client.send(request);
    if (!reachable(response, login.site, error)) return false;
    if (response.status != 200 || response.body.find("class=\"loggedIn\"") == std::string::npos) {
        error = "The session given is no administrator's session on " + login.site +
                " (it may have expired): log in again at " + SiteLoginPage(login.site) + ".";
        return false;
    }
    cookie = std::string(kSessionCookie) + "=" + login.session;
    return true;
}

}  // namespace scrivane::container
