// TextCompareInternal.h - the text comparison the command dialogs match list entries with.
#pragma once

#include <string>

#include "platform/vb/Strings.h"

namespace scrivane {

// Whether `text` begins with `start`, compared as text (without regard to case).
inline bool BeginsWithText(const std::string& text, const std::string& start) {
    namespace vb = platform::vb;
    return vb::Len(text) >= vb::Len(start) &&
           vb::StrComp(vb::Left(text, vb::Len(start)), start, vb::CompareMode::Text) == 0;
}

}  // namespace scrivane
