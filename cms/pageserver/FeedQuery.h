// FeedQuery.h - the addresses of feed sources and the query strings passed on to them.
//
// A feed's parameter list (the visitor's query items, then the feed's own parameters) travels to
// a feed address as a query string. Values and names are encoded in full, so that nothing a
// visitor sends can add a parameter, end the address or change where it leads: convertSpecial's
// encoding first (the feed servers expect it), then every byte it leaves that has no place in a
// query (controls, bytes beyond ASCII, "[", "]", "\", "^", "`") as "%XX"; blanks become "+".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorpix::pageserver {

using FeedParameters = std::vector<std::pair<std::string, std::string>>;

// One name or value as the query string writes it.
std::string encodeFeedText(std::string_view text);

// name=value pairs (pairs without a name left out) joined by "&".
std::string feedQueryString(const FeedParameters& parameters);

// The address with the query string added: after "?" when it has none, directly when it ends
// with "?", else after "&". An empty query leaves the address as it is.
std::string withQuery(const std::string& address, const std::string& query);

// An address column made into an address: blanks around it removed, "\" turned into "/".
std::string feedAddress(std::string_view column);

// The entries of a feed's parameters column: "name=value" separated by commas, both sides
// trimmed; entries without "=" are left out.
FeedParameters storedFeedParameters(std::string_view column);

}  // namespace vorpix::pageserver
