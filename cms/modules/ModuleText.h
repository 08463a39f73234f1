// ModuleText.h - the item helpers the message board and the newsflash share: a picture's display
// size, a month's interface text, descriptions and link texts as HTML, and the link notation.
//
// Each module wraps these in its own members with its own error texts; the helpers raise the
// database's or the platform's error unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Variant.h"

namespace vorpix::modules {

struct ImageSize {
    std::int16_t colWidth = 0;  // 0: the picture is not in the image library
    std::int16_t width = 0;
    std::int16_t height = 0;
};

// The picture `file` (as stored) of the site's image library shown within the limits (0 or less:
// none); never enlarged, proportions kept.
ImageSize imageSize(const platform::com::Variant& conn, std::string_view site, std::string_view file,
                    std::int16_t limitWidth, std::int16_t limitHeight);

// The interface text of month 1-12 in `lang`, English when that is empty.
std::string monthLabel(const std::shared_ptr<platform::asp::ObjectContext>& context,
                       const platform::com::Variant& conn, std::string_view lang, std::int16_t month);

using Encoder = std::function<std::string(std::string_view)>;

// A description as HTML: with HTML not allowed everything but <b>, <u>, <i> and <br> is encoded
// and double blanks keep their width; CR LF becomes <br>; a non-empty result ends with "&nbsp;".
std::string descriptionHtml(std::string_view text, bool htmlAllowed, const Encoder& encode);
// A link text as HTML: with HTML not allowed everything but <br> is encoded.
std::string linkTextHtml(std::string_view text, bool htmlAllowed, const Encoder& encode);

// The link notation of an item's link (trimmed, its case kept): a number is a page id
// ("page(n)"), an address beginning with "http" stays, anything else is a document ("file(x)").
std::string linkNotation(std::string_view link);

}  // namespace vorpix::modules
