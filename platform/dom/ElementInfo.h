// ElementInfo.h - what the reader and writer know about element names.
//
// Names are lower-case local names. The sets are HTML 4 plus the old browser's own elements
// (FONT, CENTER, MARQUEE, BGSOUND, NOBR, XML data islands, ...); every other name is unknown and
// is kept as written.
#pragma once

#include <string>
#include <string_view>

namespace platform::dom::info {

// Names of elements and attributes compare without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);
std::string lowerName(std::string_view name);

bool isKnown(std::string_view name);
// Takes no content and has no end tag.
bool isVoid(std::string_view name);
// Content is text up to the matching end tag, without markup; `decodesEntities` tells RCDATA
// (TEXTAREA, TITLE) from raw text (SCRIPT, STYLE, XMP, ...).
bool isRawText(std::string_view name, bool* decodesEntities = nullptr);
// Starts a block: a start tag of one closes an open P, and text runs break around it.
bool isBlock(std::string_view name);
// Belongs in the head when met before the body starts.
bool isHeadContent(std::string_view name);
// The browser's automation type name of an element ("HTMLTable", "HTMLUnknownElement", ...).
std::string_view typeName(std::string_view name);

}  // namespace platform::dom::info
