// ErrorPages.cpp - the status and error-word pages.
#include "webhost/ErrorPages.h"

#include <array>

#include "platform/com/NoCase.h"
#include "platform/vb/Strings.h"

namespace webhost {

// Also the title of the pages errorPage makes, so a status without a case here is headed "Error".
std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 507: return "Insufficient Storage";
    default: return "Error";
    }
}

// Each character is looked at once, so the "&" of an entity just written is not escaped again;
// text that is already escaped would be. Both kinds of quote are covered, so the result can also
// stand inside an attribute, as the style sheet's address does in hostPage.
std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// `title` is plain text and is escaped here, while `bodyHtml` goes in as it stands, so callers
// escape whatever text they put into it.
std::string hostPage(std::string_view title, std::string_view bodyHtml, std::string_view styleSheet,
                     std::string_view frame, AsksLogin asksLogin) {
    // The frame's login block, cut out of it.
    std::string framed(frame), login;
    constexpr std::string_view loginStart = "<!--!host_login_start!-->", loginEnd = "<!--!host_login_end!-->";
    // The block is cut out whether or not this page asks for a login, so it never shows at its
    // place in the frame. If either mark is missing, the frame stays as it came and no login is
    // offered.
    if (const auto from = framed.find(loginStart); from != std::string::npos) {
        if (const auto to = framed.find(loginEnd, from); to != std::string::npos) {
            // Copied before the erase, which removes both marks as well and shifts the positions
            // found.
            login = framed.substr(from + loginStart.size(), to - from - loginStart.size());
            framed.erase(from, to + loginEnd.size() - from);
        }
    }
    std::string content = "<h1>" + htmlEscape(title) + "</h1>\n";
    content += bodyHtml;
    if (asksLogin == AsksLogin::Yes && !login.empty()) content += login + "\n";
    content += "<p><a class=\"home\" href=\"/\">Go to the home page</a></p>\n";
    // A frame without the content mark, an empty one included, is passed over for the plain page
    // below. In a usable frame the title is put in first, so the page's own text is not searched
    // for the title mark.
    if (framed.find(kFrameContent) != std::string::npos) {
        // The site's own frame: its masthead, menu and style around the host's text.
        return platform::vb::Replace(platform::vb::Replace(framed, kFrameTitle, htmlEscape(title)), kFrameContent, content);
    }
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title) + "</title>\n";
    if (!styleSheet.empty()) html += "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + htmlEscape(styleSheet) + "\">\n";
    html += "</head>\n<body class=\"vorpix_host\">\n<div class=\"page\"><div class=\"content\">\n" + content;
    html += "</div></div>\n</body></html>\n";
    return html;
}

namespace {
// A status without a sentence of its own falls back by its class: 507 gets the server's sentence,
// 415 the one for a request that cannot be answered.
std::string_view sentenceFor(int status) {
    switch (status) {
    case 400: return "The request could not be understood.";
    case 403: return "You may not see this page or document. If you are a member, please log in first.";
    case 404: return "The page you asked for does not exist.";
    case 405: return "This address cannot be used that way.";
    case 408: return "The request did not arrive in time.";
    case 413: return "What was sent is too large.";
    case 414: return "The address is too long.";
    case 416: return "That part of the file does not exist.";
    case 429: return "Too many tries. Please wait a moment, then try again.";
    case 431: return "The request's headers are too large.";
    case 503: return "This service is not available right now. Please try again later.";
    default: return status >= 500 ? "Something went wrong on the server. Please try again later."
                                  : "The request cannot be answered.";
    }
}

struct WordEntry {
    std::string_view word;
    ErrorWord meaning;
};
// The count has to match the rows: more rows would not compile, and fewer would leave entries with
// an empty word, which an empty `word` would then match in errorWord.
constexpr std::array<WordEntry, 6> words{{
    {"page_not_found", {404, "Page not found", "The page you asked for does not exist or has not been published."}},
    {"page_offline", {404, "Page offline", "The page you asked for is not online."}},
    {"no_login", {403, "Access refused", "You may not see this page."}},
    {"no_template", {500, "Page unavailable", "The page cannot be shown: its content template is missing."}},
    {"no_base_template", {500, "Page unavailable", "The page cannot be shown: its base template is missing."}},
    {"no_application", {500, "Page unavailable", "The page cannot be shown: its application has no public address."}},
}};
}  // namespace

// `detail` is plain text and gets a paragraph of its own, left out when empty. Only 403 brings in
// the frame's login block, in keeping with its sentence, which tells members to log in.
std::string errorPage(int status, std::string_view detail, std::string_view styleSheet, std::string_view frame) {
    std::string body = "<p>" + htmlEscape(sentenceFor(status)) + "</p>\n";
    if (!detail.empty()) body += "<p>" + htmlEscape(detail) + "</p>\n";
    // For the programs that read the page, in a comment: no browser, style sheet or text reader shows it.
    body += "<!-- vorpix_status: " + std::to_string(status) + " " + htmlEscape(reasonPhrase(status)) + " -->\n";
    return hostPage(reasonPhrase(status), body, styleSheet, frame, status == 403 ? AsksLogin::Yes : AsksLogin::No);
}

// Case does not matter, and an unknown or empty word gets the 400 entry, so callers always have a
// page to show.
ErrorWord errorWord(std::string_view word) {
    for (const auto& entry : words)
        if (platform::com::iequals(entry.word, word)) return entry.meaning;
    return {400, "Bad Request", "The error page was asked for without a known error."};
}

std::string errorWordPage(std::string_view word, std::string_view onlineFrom, std::string_view styleSheet,
                          std::string_view frame) {
    ErrorWord meaning = errorWord(word);
    std::string body = "<p>" + htmlEscape(meaning.text) + "</p>\n";
    // Exactly eight digits count as a day. Anything else, an empty text included, only leaves the
    // sentence about the date out; the rest of the page is still made.
    bool isDay = onlineFrom.size() == 8;
    for (char c : onlineFrom) isDay = isDay && c >= '0' && c <= '9';
    if (platform::com::iequals(word, "page_offline") && isDay) {
        // Cut as year, month and day: "20250314" is shown as "2025-03-14".
        std::string day = std::string(onlineFrom.substr(0, 4)) + "-" + std::string(onlineFrom.substr(4, 2)) + "-" +
                          std::string(onlineFrom.substr(6, 2));
        body += "<p>It will be online from " + htmlEscape(day) + ".</p>\n";
    }
    // Here the word is the caller's own text, not the table's. Escaping turns its ">" into an
    // entity, so a word holding "-->" does not end the comment early.
    body += "<!-- vorpix_error: " + htmlEscape(word) + " -->\n";
    // The status serves only to choose the login block, which among the known words means
    // no_login; it is not handed back to the caller.
    return hostPage(meaning.title, body, styleSheet, frame, meaning.status == 403 ? AsksLogin::Yes : AsksLogin::No);
}

}  // namespace webhost
