// Utf8.h - the one check that outside text is well-formed UTF-8 before it enters the system.
#pragma once

#include <string_view>

namespace webhost {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF) and holds no NUL character.
bool isCleanUtf8(std::string_view text);

}  // namespace webhost
