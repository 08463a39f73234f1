// WebsiteOpening.h - an administrator opening a website's map, against a move that holds it.
//
// The sitemap and the advanced map record the website an administrator opens in his login row
// (currentSite) and refuse while a logged-in administrator holds it for a move (siteLock); a move
// refuses while another administrator has the website open. Both test and write with the
// website's page tree held against other writers (tree::websiteTreeKey), so that one of them
// waits for the other and never both go ahead.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/com/Variant.h"

namespace vorpix {

// On the connection `conn`, in its transaction or one of its own: false when the siteLock of a
// logged-in administrator names site + "." + lang (letter case ignored), and nothing is written;
// else `beforeRecording` runs (what it raises passes on, nothing written), the currentSite of
// login `loginId` becomes that website, and the answer is true. A login without its row raises
// "No administrator is logged in.".
bool openWebsite(const platform::com::Variant& conn, std::int16_t loginId, std::string_view site, std::string_view lang,
                 const std::function<void()>& beforeRecording = {});

}  // namespace vorpix
