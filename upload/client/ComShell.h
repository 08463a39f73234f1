// ComShell.h - the late-bound face the transfer library's classes share: a member called by name
// or by its dispatch id, a member without arguments also read like a property (as a script reads
// `t.URL`), and the identity the class registers with.
//
// Names match without regard to case; a name or id the interface lacks raises 438, and so does
// a property write: the interfaces have no writable property. The members themselves never raise:
// failures come back as results and events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/DispatchIds.h"
#include "upload/client/NvMediaTransferTypes.h"

namespace scrivane::upload {

class ComShell : public platform::com::Dispatch {
public:
    explicit ComShell(const ClassIdentity& identity) : identity_(identity) {}

    const ClassIdentity& Identity() const { return identity_; }
    std::string typeName() const override { return identity_.name; }

    // The member of that dispatch id; args are passed by reference as a caller's are.
    platform::com::Variant Invoke(std::int32_t dispId, std::vector<platform::com::Variant>& args);
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;
    platform::com::Variant get(std::string_view name) override;

    // The error-information query: true for the class's own interface only (by IID or name).
    bool InterfaceSupportsErrorInfo(std::string_view interfaceId) const;

protected:
    virtual const platform::com::DispatchIds& ids() const = 0;
    // The member of a known id.
    virtual platform::com::Variant member(std::int32_t dispId, std::vector<platform::com::Variant>& args) = 0;

    // Argument i as text or as a 32-bit number (Empty when the caller left it out).
    static std::string Text(const std::vector<platform::com::Variant>& args, std::size_t i);
    static std::int32_t Number(const std::vector<platform::com::Variant>& args, std::size_t i);

private:
    const ClassIdentity& identity_;
};

}  // namespace scrivane::upload
