// NvCleanInert.h - the two classes the library registers whose members do nothing:
// NvCleanDTDFile (ProgID nvClean3.NvCleanDTDFile) and TagRules (ProgID nvClean3.TagRules).
//
// Every member of their interfaces succeeds and does nothing; read properties answer Empty.
// Names outside the interfaces raise 438.
#pragma once

#include <span>
#include <string>

#include "cleaner/com/NvCleanTypeLibrary.h"
#include "platform/com/Dispatch.h"

namespace scrivane::cleaner::com {

class InertObject : public platform::com::Dispatch {
public:
    InertObject(std::string typeName, std::span<const MemberInfo> members)
        : typeName_(std::move(typeName)), members_(members) {}

    std::string typeName() const override { return typeName_; }
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    std::string typeName_;
    std::span<const MemberInfo> members_;
};

class NvCleanDTDFile : public InertObject {
public:
    NvCleanDTDFile() : InertObject("NvCleanDTDFile", INvCleanDTDFileMembers()) {}
};

class TagRules : public InertObject {
public:
    TagRules() : InertObject("TagRules", ITagRulesMembers()) {}
};

}  // namespace scrivane::cleaner::com
