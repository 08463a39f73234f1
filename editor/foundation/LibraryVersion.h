// LibraryVersion.h - the name and version of the editor control library, as its version
// information gives them (the About box shows them).
#pragma once

#include <cstdint>

namespace scrivane {

struct LibraryVersion {
    const char* ProductName = "Scrivane";
    std::int32_t Major = 3;
    std::int32_t Minor = 1;
    std::int32_t Revision = 13;
};

inline constexpr LibraryVersion kLibraryVersion{};

}  // namespace scrivane
