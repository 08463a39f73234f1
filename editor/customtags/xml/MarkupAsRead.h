// MarkupAsRead.h - an XML document written back with the markup the writer did not touch as it
// was read.
//
// The editing page gives the document back in the clean's own layout: attributes in the order
// the page holds them, an empty line between elements, its own line breaks. What stands the same
// at the start and at the end of both texts (tag by tag: the same name and the same attributes
// with the same values in any order, the same text with its blanks aside, the same comments and
// instructions) is taken from the text as it was read, with its own blanks between; only the
// stretch between, where the edits are, comes from the text written.
#pragma once

#include <string>
#include <string_view>

namespace scrivane {

// `written` with its unchanged start and end as they stand in `read`; `written` itself when
// `read` is empty, and `read` itself when the two hold the same markup.
std::string MarkupAsRead(std::string_view read, std::string_view written);

}  // namespace scrivane
