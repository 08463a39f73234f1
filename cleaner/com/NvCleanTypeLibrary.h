// NvCleanTypeLibrary.h - what the cleaner library's type library (NvCleanCOM 3.0) says of its
// interfaces: member names in slot order, dispatch ids, kinds and help texts, and the ProgIDs.
//
// The late-bound faces of the library's objects answer exactly the names listed here (without
// regard to case); anything else raises 438 as the runtime does.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace scrivane::cleaner::com {

enum class MemberKind : std::uint8_t { Method, ReadProperty, ReadWriteProperty };

struct MemberInfo {
    std::string_view name;
    std::int32_t dispatchId;
    MemberKind kind;
    std::string_view help;
};

// The members of each interface in slot order.
std::span<const MemberInfo> INvCleanObjectMembers();
std::span<const MemberInfo> INvCleanOptionsMembers();
std::span<const MemberInfo> INvCleanCustomTagsMembers();
std::span<const MemberInfo> INvCleanDTDFileMembers();
std::span<const MemberInfo> ITagRulesMembers();

// The entry of `name` (compared without regard to case), or null.
const MemberInfo* FindMember(std::span<const MemberInfo> members, std::string_view name);

// Version-dependent ProgIDs (the version-independent ones drop the ".1").
inline constexpr const char* kNvCleanObjectProgId = "nvClean3.NvCleanObject.1";
inline constexpr const char* kNvCleanCustomTagsProgId = "nvClean3.NvCleanCustomTags.1";
inline constexpr const char* kNvCleanDTDFileProgId = "nvClean3.NvCleanDTDFile.1";
inline constexpr const char* kTagRulesProgId = "nvClean3.TagRules.1";

}  // namespace scrivane::cleaner::com
