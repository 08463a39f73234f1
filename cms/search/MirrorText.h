// MirrorText.h - the parts of a mirror file that come from a page's live rows; internal to the
// search.
//
// The mirror needs the page's metadata as head lines and its content blocks filled with its live
// bodies, as the administration renders them for a page that is not edited. Feed bodies are left
// empty here until feeds can be fetched for the mirror.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace vorpix::mirror {

// The content-type line of the language's character set (when it has one), then one META line
// per metadata value of the live page (inherited values from the nearest ancestor that has its
// own), each ending in CR LF; "" for a page that is not valid or lies in a system branch.
std::string metaDataLines(const platform::com::Variant& conn, std::string_view nodeId);

// The text with the page's body placeholders (vorpix_body_1, 2, ... as tag or block, stopping at
// the first number with neither) filled with the live bodies, and the "edit" blocks removed; an
// empty body reads "&nbsp;".
std::string fillLiveBodies(const platform::com::Variant& conn, double pageId, std::string text);

}  // namespace vorpix::mirror
