// CommonCharset.h - the character set shared by all content languages.
//
// The Application values vorpix_charset and vorpix_codepage hold the label and code page of the
// content languages' character set when every language uses the same label (letter case aside),
// and are empty when they differ or there is no language. The start-up computes them, and the
// content-language members recompute them after every change; this is the one rule both use.
#pragma once

#include <string>

#include "platform/com/Variant.h"

namespace vorpix {

struct CommonCharset {
    std::string label;     // trimmed charset_label
    std::string codePage;  // trimmed charset_codepage, as text
};

// Reads every content language joined to its character set on the connection given, in the order
// the database returns them: the first label is kept with its code page; the first label that
// differs empties both. Raises what the query raises.
CommonCharset commonCharset(const platform::com::Variant& conn);

}  // namespace vorpix
