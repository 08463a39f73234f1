// cServer_login.cpp - the visitor login and logout posted by the site's forms.
//
// Both answer the address the site's page redirects to. The way back ("referer") is followed only
// when the Referer is an address of this site; anything else leads to the default page, so a
// posted form can never send a visitor to another site.
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "cms/rights/VisitorPassword.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::counterOf;
using pageserver::idText;
using pageserver::read;
using pageserver::textOf;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Stands in place of a page id to mean "back where the visitor came from". getLoginURL and
// getLogoutURL compare their destination with it at the end; any other value is appended to the
// address as a page id.
constexpr const char* kReferer = "referer";

bool isNumeric(const std::string& text) { return tree::isNumericIdent(text); }

// A posted field of the request, trimmed and in small letters.
std::string formField(const platform::asp::Request* request, const char* name) {
    return vb::LCase(vb::Trim(vb::TextOf(request ? request->Item(name) : Variant())));
}

// The page a form names in its field vorpix_pageId (an id or a tree path): its id as text and
// as a number, and its tree path.
struct FormPage {
    std::string idText;
    std::string nodeId;
    double id = -1;

    // A page of a website: an id above 0 and a path below a website's root.
    bool valid() const { return id > 0 && tree::length(nodeId) >= 5; }
};

// Fills both halves whichever one was posted: a numeric ident is kept as the id and its path
// looked up, anything else is taken as the path and its id looked up. One half is therefore just a
// lookup result, so callers test valid() before using either.
FormPage postedFormPage(cServer& server, const platform::asp::Request* request) {
    FormPage form;
    const std::string ident = formField(request, "vorpix_pageId");
    if (isNumeric(ident)) {
        form.idText = ident;
        form.nodeId = server.getNodeId(vb::CDbl(Variant(ident)));
    } else {
        form.nodeId = ident;
        form.idText = idText(server.getPageId(ident));
    }
    // Taken from the text in both branches, so that id and idText name the same page.
    form.id = vb::CDbl(Variant(form.idText));
    return form;
}

// Reached when a target word is none of the three keywords and gave no page id above 0 either. The
// error passes through the guarded call around the caller's body.
[[noreturn]] void badTarget(const std::string& word) {
    throw platform::com::ComError(platform::com::err::InvalidProcedureCall,
                                  "the target \"" + word + "\" names no page");
}

}  // namespace

// Picks the next keyword getLogoutURL has still to try, in the fixed order current, group,
// sitemap. A flag turns false once its keyword has led nowhere; with all three false the answer is
// empty, which the caller rules out before it asks.
std::string cServer::loginLocation(bool current, bool group, bool sitemap) const {
    if (current) return "current";
    if (group) return "group";
    if (sitemap) return "sitemap";
    return "";
}

std::string cServer::newLoginToken() const { return rights::newVisitorLoginToken(); }

// User id 0 means the visitor is not known, and such a visitor is in no group. Otherwise a single
// membership row is enough, hence the limit.
bool cServer::visitorInGroups(const Visitor& visitor) {
    double userId = visitorUserId(visitor);
    if (userId == 0) return false;
    // Groups 0 and 1 do not count: getPage serves pages of those groups without a login, so
    // belonging to them proves nothing.
    auto rs = read(conn_, "select groupId from VORPIX_GROUPS_USERS where userId = " + idText(userId) +
                              " and groupId > 1 limit 1");
    return !rs.Eof();
}

// Where "back" leads: the Referer when it is a path of this site, or an absolute address on the
// request's own host (answered as its path); otherwise the default page.
std::string cServer::refererTarget(const std::string& referer, double formPageId) {
    // The configured default page wins when it is a number above 0; otherwise the page the form
    // named is used. A setting of 12 gives "/vrx.asp?pageId=12", while a missing one with form
    // page 7 gives "/vrx.asp?pageId=7".
    auto fallback = [&] {
        Variant configured = app("vrx_default_pageId");
        double id = -1;
        // VB counts Empty as numeric, so a setting that was never made has to be excluded by its
        // own test.
        if (vb::IsNumeric(configured) && !configured.isEmpty()) id = vb::CDbl(configured);
        return "/vrx.asp?pageId=" + idText(id > 0 ? id : formPageId);
    };
    // Browsers drop tabs and line breaks inside an address and read a backslash as a slash, so
    // "/\host" would pass the "//" test below and still lead to another host. A line break could
    // also split the redirect header.
    for (unsigned char c : referer)
        if (c < 0x20 || c == 0x7f || c == '\\') return fallback();
    std::string path;
    if (!referer.empty() && referer[0] == '/') {
        path = referer;
    } else {
        std::string lower = vb::LCase(referer);
        // The length of the scheme prefix, 7 or 8, with 0 for any other scheme or a relative
        // address. The small-letter copy serves this test alone; host and path are cut from the
        // referer itself, which keeps the path's case.
        std::size_t start = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
        if (start == 0) return fallback();
        std::size_t end = referer.find_first_of("/?#", start);
        std::string host = referer.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string own = serverVariable("http_host");
        if (host.empty() || own.empty() || vb::StrComp(host, own, vb::CompareMode::Text) != 0) return fallback();
        path = end == std::string::npos ? std::string("/") : referer.substr(end);
        if (path[0] != '/') path = "/" + path;
    }
    // "//host" is another site to a browser.
    if (path.size() > 1 && path[1] == '/') return fallback();
    return path;
}

// Works in three steps: the posted word or the session's page becomes a target, the login is tried
// against it through succeed or fail, and a failure is then counted before the address is built.
// Empty is answered when the extranet is off or the form names no valid page, and the session is
// not written then.
std::string cServer::getLoginURL() {
    return guarded("Error in function getLoginURL !", [&]() -> std::string {
        if (!appBool("vorpix_extranet")) return "";
        auto field = [&](const char* name) { return formField(request_.get(), name); };
        const FormPage form = postedFormPage(*this, request_.get());
        if (!form.valid()) return "";
        const double formId = form.id;

        const std::string user = field("vorpix_username");
        const std::string pass = field("vorpix_password");
        const bool frames = appBool("vorpix_frames");
        // Stays empty without frames, so the "frameset" case below applies to framed sites alone.
        const std::string location = frames ? field("vorpix_loginLocation") : std::string();
        std::string word = field("vorpix_loginTarget");
        const bool enforced = field("vorpix_loginTargetEnforced") == "true";
        if (word.empty()) word = "current";

        std::string target;
        if (word != "sitemap" && word != "group" && word != "current") {
            // The word may be an id or a tree path. When neither gives an id above 0, target stays
            // empty and a login that holds ends in badTarget, unless the session supplies a page
            // below.
            std::string t = isNumeric(word) ? word : idText(getPageId(word));
            if (vb::CDbl(Variant(t)) > 0) target = t;
        }
        std::string applied = sesText("vrx_pageAppliedFor");
        // The page the visitor was applying for outranks the form's word, keywords included,
        // because a filled target is tested before the keywords. The form's enforced flag keeps
        // its own choice.
        if (!enforced && !applied.empty()) target = applied;

        const std::string referer = vb::Trim(serverVariable("HTTP_Referer"));
        std::string destination;
        bool failed = false;
        auto succeed = [&](const char* how, std::string to) {
            setSes("vrx_username", Variant(user));
            // The session keeps a token of this login, never the password.
            setSes("vrx_password", Variant(newLoginToken()));
            // getLogoutURL falls back on this value when its form names no target. A login to an
            // explicit page stores an empty text, which logout then takes as "current".
            setSes("vrx_target", Variant(how));
            setSes("vrx_loginTrials", Variant(std::int16_t(0)));
            destination = std::move(to);
        };
        // Only notes the failure. The counting is done once after the branches, so that a request
        // adds exactly one trial whichever branch refused it.
        auto fail = [&](std::string to) {
            failed = true;
            destination = std::move(to);
        };

        if (vb::InStr(referer, "view.asp", vb::CompareMode::Text) > 0) {
            // No login is attempted for a request coming from view.asp: the session stays as it is
            // and no trial is counted.
            destination = kReferer;
        } else if (counterOf(ses("vrx_loginTrials")) >= 5) {
            // After five failed trials the posted name and password are no longer looked at. The
            // count still rises, and since succeed is what resets it here, this branch cannot end
            // the block.
            fail(kReferer);
        } else {
            double userId = visitorUserId(Visitor{user, pass, false});
            // Built with its flag set even when userId is 0, so every branch has to rule out
            // userId 0 before it hands this visitor on.
            const Visitor verified{user, pass, true};
            if (!target.empty()) {
                // A refused visitor is sent to the target as well, but as a failure: the trial is
                // counted and the login error set below.
                if (userId != 0 && isPage(target) && hasAccessFor(target, verified))
                    succeed("", target);
                else
                    fail(target);
            } else if (userId == 0) {
                fail(kReferer);
            } else if (word == "group") {
                if (visitorInGroups(verified)) {
                    // A group without an entry page above 0 still logs the visitor in and leads
                    // back to the referer.
                    double entry = groupPage(verified, "entryPage");
                    succeed("group", entry > 0 ? idText(entry) : std::string(kReferer));
                } else {
                    fail(kReferer);
                }
            } else if (word == "current") {
                if (visitorInGroups(verified))
                    succeed("current", kReferer);
                else
                    fail(kReferer);
            } else if (word == "sitemap") {
                bool found = false;
                // The children of the form's page are tried in their sort order and the first one
                // that is shown and open to this visitor wins. If the first is offline and the
                // second refused, the third is answered.
                for (auto rs = read(conn_, "select pageId, nodeId from VORPIX_PAGES_LIVE where Parent = '" +
                                               sqlQuote(form.nodeId) + "' order by orderId");
                     !rs.Eof() && !found; rs.MoveNext()) {
                    std::string child = textOf(rs, "nodeId");
                    std::string childId = idText(vb::CDbl(rs["pageId"].Value()));
                    if (isPage(child) && child.find("99") == std::string::npos && hasAccessFor(childId, verified)) {
                        succeed("sitemap", childId);
                        found = true;
                    }
                }
                // Without a child to show, the request counts as a failed trial although the name
                // and password were accepted.
                if (!found) fail(kReferer);
            } else {
                badTarget(word);
            }
        }

        if (failed) {
            // With 4 trials stored, this failure makes 5 and blocks at once, not on the next
            // request. Outside a frameset the answer is then the error page; inside one it is the
            // way back with the error flag set.
            std::int32_t trials = counterOf(ses("vrx_loginTrials")) + 1;
            setSes("vrx_loginTrials", Variant(trials));
            if (trials >= 5) {
                if (location != "frameset") {
                    setSes("vrx_loginError", Variant(false));
                    return "/error.asp?pageId=" + form.idText + "&error=no_login";
                }
                setSes("vrx_loginError", Variant(true));
                destination = kReferer;
            } else {
                setSes("vrx_loginError", Variant(true));
            }
        }
        if (destination != kReferer)
            return (frames ? "/redirect.asp?pageId=" : "/vrx.asp?pageId=") + destination;
        // With frames the referer is not followed: the form's own page is handed to the redirect
        // page.
        if (frames) return "/redirect.asp?pageId=" + form.idText;
        return refererTarget(referer, formId);
    });
}

// Logs the visitor out and then looks for a page that someone without a login may see, beginning
// with the wanted target and falling back from one keyword to the next.
std::string cServer::getLogoutURL() {
    return guarded("Error in function getLogoutURL !", [&]() -> std::string {
        auto field = [&](const char* name) { return formField(request_.get(), name); };
        const FormPage form = postedFormPage(*this, request_.get());
        if (!form.valid()) return "";
        const double formId = form.id;

        // Must be taken before the session is cleared below: the user check and the group's exit
        // page still need the visitor who is leaving.
        const Visitor kept = sessionVisitor();
        const bool frames = appBool("vorpix_frames");
        const std::string location = frames ? field("vorpix_logoutLocation") : std::string();
        std::string word = field("vorpix_logoutTarget");
        // The form's word comes first, then what the login stored, then "current". This read also
        // has to come before vrx_target is emptied.
        if (word.empty()) word = vb::LCase(vb::Trim(sesText("vrx_target")));
        if (word.empty()) word = "current";
        std::string target;
        if (word != "sitemap" && word != "group" && word != "current") {
            std::string t = isNumeric(word) ? word : idText(getPageId(word));
            if (vb::CDbl(Variant(t)) > 0) target = t;
        }

        const std::string referer = vb::Trim(serverVariable("HTTP_Referer"));
        std::string destination;
        if (vb::InStr(referer, "view.asp", vb::CompareMode::Text) > 0) {
            destination = kReferer;
        } else {
            setSes("vrx_username", Variant(""));
            setSes("vrx_password", Variant(""));
            setSes("vrx_target", Variant(""));
            // Nobody known was logged in, so there is no page to leave and the visitor simply goes
            // back.
            if (visitorUserId(kept) == 0) {
                destination = kReferer;
            } else {
                const Visitor anonymous;
                bool current = true, group = true, sitemap = true;
                // Each round either finds a page or uses up one candidate, the explicit target or
                // one keyword, so the loop ends. Starting from "sitemap" with everything refused,
                // it tries sitemap, current and group, then takes the default page.
                for (;;) {
                    bool found = false;
                    if (!target.empty()) {
                        if (hasAccessFor(target, anonymous)) {
                            destination = target;
                            found = true;
                        } else {
                            target.clear();
                        }
                    } else if (word == "group") {
                        // Without the extranet there is no group page to ask for; -1 makes this
                        // keyword fail at once.
                        double e = appBool("vorpix_extranet") ? groupPage(kept, "exitPage") : -1;
                        if (e > 0 && hasAccessFor(idText(e), anonymous)) {
                            destination = idText(e);
                            found = true;
                        } else {
                            group = false;
                        }
                    } else if (word == "sitemap") {
                        // Climbs from the form's page itself towards the root and stops at the
                        // nearest page open to an anonymous visitor.
                        for (std::string path = form.nodeId; tree::length(path) >= 5; path = tree::parentPath(path)) {
                            if (hasAccessFor(path, anonymous)) {
                                destination = idText(getPageId(path));
                                found = true;
                                break;
                            }
                        }
                        if (!found) sitemap = false;
                    } else if (word == "current") {
                        if (hasAccessFor(form.idText, anonymous)) {
                            destination = form.idText;
                            found = true;
                        } else {
                            current = false;
                        }
                    } else {
                        badTarget(word);
                    }
                    if (found) break;
                    if (!current && !group && !sitemap) {
                        destination = appText("vrx_default_pageId");
                        break;
                    }
                    word = loginLocation(current, group, sitemap);
                }
            }
        }
        if (destination != kReferer)
            return (frames ? "/redirect.asp?pageId=" : "/vrx.asp?pageId=") + destination;
        // Unlike the login, a framed site is sent to the redirect page here only when the form
        // asked for the frameset; otherwise the referer is followed.
        if (location == "frameset") return "/redirect.asp?pageId=" + form.idText;
        return refererTarget(referer, formId);
    });
}

}  // namespace vorpix
