// SearchInternal.h - small text helpers the parts of the search share; internal to the search.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace vorpix::search {

// The columns every search asks for; the meta tags of the site come after them, and a results
// template shows those past this list as meta data.
inline constexpr const char* kFixedColumns =
    "doctitle,dockeywords,docauthor,docsubject,doccomments,doccompany,filename,path,size,write,rank,characterization";

// A visitor's value as it is judged: lower case, every blank removed.
std::string judged(const platform::com::Variant& value);
// Every occurrence of `find` replaced, without regard to case.
std::string replaceNoCase(std::string_view text, std::string_view find, std::string_view with);
bool containsNoCase(std::string_view text, std::string_view find);
// A whole-number text: true and its 16-bit value (raises 6 past the range) when it reads as a number.
bool asNumber(std::string_view text, std::int16_t& value);
// The same without raising: what a visitor's text gives, its value set for a Number.
enum class NumberText { Number, NotANumber, OutOfRange };
NumberText readNumber(std::string_view text, std::int16_t& value);

// The shapes that visitor-chosen scopes and types must have to reach the query.
bool isTreePath(std::string_view text);     // "01.en" with "." and two digits per level
bool isFolderScope(std::string_view text);  // "01/001" or "01/001/002": a site and folder ids
bool isPlainName(std::string_view text);    // letters, digits, "_", "-", "." (a property or a type)

}  // namespace vorpix::search
