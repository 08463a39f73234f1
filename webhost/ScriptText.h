// ScriptText.h - text written into the host's own pages' scripts.
#pragma once

#include <string>
#include <string_view>

namespace webhost {

// A double-quoted script string literal of `text`: quotes, backslashes, line breaks and "<"
// escaped, so the text can neither end the string nor the script element.
std::string jsString(std::string_view text);

}  // namespace webhost
