// AddressFilter.h - the administration's address filter (the setting vorpix_access_IP_filter).
//
// The filter is a comma-separated list of entries. An entry is a single address ("10.0.0.7",
// "::1") or a range of dotted IPv4 addresses ("10.0.0.1-10.0.0.20", split at its first "-").
// An empty filter admits every address; a set filter refuses an empty address. An address is
// admitted when an entry, trimmed, equals it, or when its 12-digit form lies within an entry's
// range (an entry without "-" is the range from itself to itself); entries whose bounds have no
// 12-digit form admit only by equality. Pure text functions, no state.
#pragma once

#include <string>
#include <string_view>

namespace vorpix::rights {

// The 12-digit form of a dotted IPv4 address: blanks removed; exactly four parts, each of one
// to three digits (full-width digits and the full-width full stop read as their ASCII forms),
// each filled with "0" on the left to three digits, joined. "" for any other text
// ("10.0.0.1" -> "010000000001").
std::string normalizeIP(std::string_view address);

// True when the filter admits the client address (both as received; they are trimmed here).
bool addressAdmitted(std::string_view filter, std::string_view clientAddress);

}  // namespace vorpix::rights
