// VisitorState.cpp - the visitor's login state shown on pages the library does not assemble.
#include "webhost/VisitorState.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/asp/Session.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "webhost/Exchange.h"
#include "webhost/SessionStore.h"
#include "webhost/handlers/StaticFiles.h"

namespace webhost {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kLoggedIn = "vorpix_userLoggedIn", kNotLoggedIn = "vorpix_noUserLoggedIn";
// Pages larger than this are sent as they are: the site's HTML pages are a few kilobytes.
constexpr std::uintmax_t kLargestPage = 1 << 20;

std::string startOf(std::string_view name) { return "<!--!" + std::string(name) + "_start!-->"; }
std::string endOf(std::string_view name) { return "<!--!" + std::string(name) + "_end!-->"; }

// Cuts the blocks in place. After an erase the text behind the block has moved up to `from`, so
// the search resumes at that same index and a block following directly is still found.
void removeBlocks(std::string& html, std::string_view name) {
    const std::string start = startOf(name), end = endOf(name);
    for (std::size_t from = html.find(start); from != std::string::npos; from = html.find(start, from)) {
        const std::size_t to = html.find(end, from);
        // A start marker with no end marker after it ends the loop, and the page keeps everything
        // from there on: npos is no position to compute a length from.
        if (to == std::string::npos) break;
        html.erase(from, to + end.size() - from);
    }
}
}  // namespace

bool visitorLoggedIn(Exchange& ex) {
    VisitorSession* visitor = ex.existingSession();
    // A visitor with no session, or whose session has no values, counts as not logged in.
    if (!visitor || !visitor->values) return false;
    return !platform::vb::TextOf(visitor->values->Value("vrx_username")).empty();
}

std::string showVisitorState(std::string html, bool loggedIn) {
    removeBlocks(html, loggedIn ? kNotLoggedIn : kLoggedIn);
    return html;
}

bool showsVisitorState(const std::string& html) {
    return html.find(startOf(kLoggedIn)) != std::string::npos || html.find(startOf(kNotLoggedIn)) != std::string::npos;
}

bool sendPageWithVisitorState(Exchange& ex, const fs::path& file) {
    const std::string ext = file.extension().string();
    if (!platform::com::iequals(ext, ".html") && !platform::com::iequals(ext, ".htm")) return false;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // A page of exactly 1,048,576 bytes still passes. Checked before the read, so a larger file is
    // not loaded into memory.
    if (ec || size > kLargestPage) return false;
    std::ifstream in(file, std::ios::binary);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's eof bit unset, so a file that
    // failed to open is declined here by its fail bit.
    if (!in.eof() && in.fail()) return false;
    if (!showsVisitorState(html)) return false;
    // The session is looked up only after a marker was found, so other files cost no lookup.
    ex.send(showVisitorState(std::move(html), visitorLoggedIn(ex)), contentTypeOf(file.filename().string()));
    // The page differs from one visitor to the next.
    ex.out.setHeader("Cache-Control", "private, no-cache");
    return true;
}

}  // namespace webhost
