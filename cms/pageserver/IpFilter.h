// IpFilter.h - the visitor address filter of the hit logging (vrx_log_IP_filter).
//
// The filter is a comma-separated list of entries; an entry is one address or a range of two
// dotted addresses joined by "-" (split at the first "-"); blanks inside entries do not matter.
// An address matches an entry when it is that entry's address, whole (letter case ignored, so
// IPv6 texts match too), or when both sides of a range and the address normalise and the address
// lies between them inclusive. A text merely contained in an entry never matches: "10.0.0.1" is
// not "10.0.0.12".
#pragma once

#include <string>
#include <string_view>

namespace vorpix::pageserver {

// Twelve digits: each of the four parts of a dotted address left-padded with zeros to three
// digits; "" for anything that is not four numeric parts of at most three characters.
std::string normalizeIP(std::string_view address);

// True when the address matches an entry of the filter; an empty filter or address matches nothing.
bool ipFiltered(std::string_view filter, std::string_view address);

}  // namespace vorpix::pageserver
