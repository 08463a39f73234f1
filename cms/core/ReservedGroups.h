// ReservedGroups.h - the two visitor groups every installation holds: 0 takes its parent's
// groups, 1 opens a page or folder to every visitor.
//
// The library tells them apart by name wherever it reads a page's group names (the login page a
// page inherits, the page record), so the names stored for ids 0 and 1 are part of the data's
// meaning: an installation whose rows name them otherwise is brought to these names at start.
#pragma once

#include <string_view>

namespace platform::ado {
class Connection;
}

namespace vorpix {

inline constexpr std::string_view kInheritedGroupName = "inherited";  // groupId 0
inline constexpr std::string_view kEverybodyGroupName = "everybody";  // groupId 1

// Renames groups 0 and 1 to the names above where the rows hold other names (installations made
// before their data named group 0 "inherited" called it "Inherit"), in one transaction; an
// installation already up to date, or a database that holds neither row, is only read. Names
// compare without regard to case, as the columns do.
void nameReservedGroups(platform::ado::Connection& connection);

}  // namespace vorpix
