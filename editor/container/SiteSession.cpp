// SiteSession.cpp - the login at the site's login page and the check of a given session.
#include "editor/container/SiteSession.h"

#include "platform/asp/UrlCoding.h"
#include "platform/com/NoCase.h"
#include "platform/net/HttpClient.h"

namespace scrivane::container {

namespace {

// Talks HTTP to a site to open an administrator's session, to ask whether it still lives and to
// fetch the list of pictures. OpenSiteSession produces the "name=value" cookie that the other two
// calls take, either from the login's reply or from a given id that the site then confirms.
// Nothing is kept between calls: each makes its own client and request, and the caller holds the
// cookie. Failures return false with a sentence in `error`.
constexpr const char* kSessionCookie = "vorpix_session";
// The most the picture list may take: the packet of some hundred thousand pictures.
constexpr std::int64_t kPicturesReplyBytes = std::int64_t(32) << 20;

// Names are compared without regard to case, as HTTP defines them. The first match wins, and a
// missing header gives the same empty string as an empty one.
std::string headerValue(const platform::net::HttpResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers)
        if (platform::com::iequals(key, name)) return value;
    return {};
}

// The text of the login page's refusal, without its markup.
std::string refusalText(const std::string& page) {
    const auto at = page.find("class=\"error\">");
    if (at == std::string::npos) return {};
    // 14 is the length of the marker searched for, so `start` is the first character after its
    // '>'. The text runs to the next '<', or to the end of the page if there is none.
    const auto start = at + 14, end = page.find('<', start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// "name=value" as the request's cookie.
std::pair<std::string, std::string> cookiePair(const std::string& cookie) {
    // Split at the first '=', so a value may hold more of them: "a=b=c" gives "a" and "b=c".
    // Without any, the whole text is the name.
    const auto eq = cookie.find('=');
    return {cookie.substr(0, eq), eq == std::string::npos ? std::string() : cookie.substr(eq + 1)};
}

bool reachable(const platform::net::HttpResponse& response, const std::string& site, std::string& error) {
    // Covers the transfer only: a reply with status 404 or 500 still has to be judged by the
    // caller.
    if (response.ok()) return true;
    error = response.error == platform::net::NetError::TooLarge
                ? "The site " + site + " answered more than the editor takes: " + response.errorText
                : "The site " + site + " could not be reached: " + response.errorText;
    return false;
}

enum class SessionState { Alive, Unknown, Unreachable };

// The site's login page asked with the session's cookie: it names the administrator logged in
// while the session is one (Unreachable with the reason in `error`).
SessionState sessionState(const std::string& site, const std::string& cookie, std::string& error) {
    platform::net::HttpClient client;
    platform::net::HttpRequest request;
    request.url = SiteLoginPage(site);
    request.cookies = {cookiePair(cookie)};
    const auto response = client.send(request);
    if (!reachable(response, site, error)) return SessionState::Unreachable;
    // Both the status and the marker are required; any other reply, a 500 included, counts as
    // Unknown.
    return response.status == 200 && response.body.find("class=\"loggedIn\"") != std::string::npos ? SessionState::Alive
                                                                                                  : SessionState::Unknown;
}

}  // namespace

std::string SiteRoot(const std::string& site) {
    std::string root = site;
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root;
}
std::string SiteLoginPage(const std::string& site) { return SiteRoot(site) + "/vorpix/login.asp"; }
std::string SiteReceivePage(const std::string& site) { return SiteRoot(site) + "/scrivane3/scrvreceive.asp"; }
std::string SitePicturesPage(const std::string& site, const std::string& siteCode) {
    return SiteRoot(site) + "/scrivane3/scrvimages.asp?site=" + platform::asp::urlEncode(siteCode);
}

bool OpenSiteSession(const SiteLogin& login, std::string& cookie, std::string& error) {
    platform::net::HttpClient client;
    platform::net::HttpRequest request;
    request.url = SiteLoginPage(login.site);
    // A given session id takes precedence: the user and password are then not sent.
    if (login.session.empty()) {
        request.method = "POST";
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        // Encoded so that a '&' or '=' in the name or password cannot split the form's fields.
        request.body = "username=" + platform::asp::urlEncode(login.user) + "&password=" + platform::asp::urlEncode(login.password);
        const auto response = client.send(request);
        if (!reachable(response, login.site, error)) return false;
        const std::string set = headerValue(response, "Set-Cookie");
        // A login counts only as a 303 whose Set-Cookie begins with the session's name and '='; a
        // page answered with 200 is a refusal, whose reason is looked for in its body.
        if (response.status != 303 || set.rfind(std::string(kSessionCookie) + "=", 0) != 0) {
            const std::string why = refusalText(response.body);
            error = "The site " + login.site + " refused the login of " + login.user + ": " +
                    (why.empty() ? "it answered " + std::to_string(response.status) + "." : why);
            return false;
        }
        // Drops the cookie's attributes: "vorpix_session=abc; Path=/" is kept as
        // "vorpix_session=abc".
        cookie = set.substr(0, set.find(';'));
        return true;
    }
    // A session given by its id is used only while the site still knows it as an administrator's.
    cookie = std::string(kSessionCookie) + "=" + login.session;
    switch (sessionState(login.site, cookie, error)) {
    case SessionState::Alive: return true;
    case SessionState::Unknown:
        error = "The session given is no administrator's session on " + login.site +
                " (it may have expired): log in again at " + SiteLoginPage(login.site) + ".";
        break;
    case SessionState::Unreachable: break;
    }
    // The cookie was filled in before the check, so it is emptied here lest the caller go on with
    // a session that was not confirmed. When the site was unreachable, `error` is already set.
    cookie.clear();
    return false;
}

bool SiteSessionAlive(const std::string& site, const std::string& cookie, std::string& error) {
    // `error` is left untouched for a live session; frmScrivane::ReadForSaving relies on that,
    // taking a non-empty text as the sign that the session is gone.
    switch (sessionState(site, cookie, error)) {
    case SessionState::Alive: return true;
    case SessionState::Unknown:
        error = "The site " + site + " no longer knows the administrator's session (it expired or was ended, or the " +
                "site was restarted): log in again at " + SiteLoginPage(site) + ".";
        break;
    case SessionState::Unreachable: break;
    }
    return false;
}

bool FetchSitePictures(const std::string& site, const std::string& siteCode, const std::string& cookie,
                       std::string& packet, std::string& error) {
    platform::net::HttpClient client;
    platform::net::HttpRequest request;
    request.url = SitePicturesPage(site, siteCode);
    request.cookies = {cookiePair(cookie)};
    // A larger reply fails as TooLarge, for which reachable() has its own sentence.
    request.maxBodyBytes = kPicturesReplyBytes;
    const auto response = client.send(request);
    if (!reachable(response, site, error)) return false;
    switch (response.status) {
    // `packet` is written only here, so after a failure it still holds what the caller passed in.
    case 200: packet = response.body; return true;
    case 404: error = "The site " + site + " has no site with the code " + siteCode + "."; return false;
    case 403:
        error = "The administrator logged in may not work in the site " + siteCode + " of " + site +
                ": its pictures can neither be listed nor uploaded.";
        return false;
    default:
        error = "The site " + site + " could not list its pictures: it answered " + std::to_string(response.status) + ".";
        return false;
    }
}

}  // namespace scrivane::container
