// ErrorPages.h - the one place that turns an HTTP status, or an error word of the public error
// page, into what the visitor sees.
//
// Handlers answer a status and never write error bodies themselves; the host calls errorPage for
// every status of 400 and above that reaches the response without a body of its own (its own
// refusals, a handler's status, and the errors the HTTP layer raises). The error words are those
// the page server writes into "/error.asp?pageId=...&error=WORD".
#pragma once

#include <string>
#include <string_view>

namespace webhost {

// "Not Found" for 404 and so on; "Error" for a status without a phrase of its own.
std::string_view reasonPhrase(int status);

// The site's frame for the host's own pages: a page of the site (kFrameFile in its web root)
// whose tags kFrameTitle and kFrameContent receive the page's title and text. Its block
// "host_login" (from "<!--!host_login_start!-->" to "<!--!host_login_end!-->") says where the
// site's visitors log in: it is taken out of the frame and shown, below the text, on the pages
// that ask for a login only.
inline constexpr std::string_view kFrameFile = "frame.html";
inline constexpr std::string_view kFrameTitle = "<!--!host_title!-->";
inline constexpr std::string_view kFrameContent = "<!--!host_content!-->";

// Whether the page asks the visitor to log in (a refusal of access).
enum class AsksLogin { No, Yes };

// A page of the host's own (error pages, the administrators' login): the title as heading,
// `bodyHtml` as it is, the frame's login block when the page asks for a login, and a link to the
// home page, inside the site's `frame` when it has one (its text, with kFrameContent), else on a
// page of its own with the site's style sheet when one is known.
std::string hostPage(std::string_view title, std::string_view bodyHtml, std::string_view styleSheet = {},
                     std::string_view frame = {}, AsksLogin asksLogin = AsksLogin::No);

// The page for `status`: a sentence a visitor understands; `detail` (plain text, encoded here)
// says more.
std::string errorPage(int status, std::string_view detail = {}, std::string_view styleSheet = {},
                      std::string_view frame = {});

struct ErrorWord {
    int status;               // the HTTP status the error page answers with
    std::string_view title;   // heading of the page
    std::string_view text;    // sentence for the visitor
};

// The meaning of an error word of the public error page; unknown words read as 400.
ErrorWord errorWord(std::string_view word);

// The public error page for an error word: its status's page, carrying the word itself (hidden,
// for scripts) and, for an offline page that comes online later, that day ("yyyymmdd").
std::string errorWordPage(std::string_view word, std::string_view onlineFrom, std::string_view styleSheet = {},
                          std::string_view frame = {});

// Text made safe for HTML element content and attribute values.
std::string htmlEscape(std::string_view text);

}  // namespace webhost
