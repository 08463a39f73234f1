// NvTransferObject.h - the transfer object as the library's class NvTransfer: INvTransfer by name
// or dispatch id over an NvTransfer, and the connection point of its event interface
// _INvFireEvent.
//
// Any number of sinks may be advised; each event is called on every sink by its name
// ("FileTransferError") with its arguments in order, on the thread that called the member
// (NvTransfer.h), in the order the sinks were advised. A sink that fails does not stop the
// others or the transfer. A sink advised or unadvised by a sink's handler takes effect from the
// next event.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/com/Variant.h"
#include "upload/client/ComShell.h"
#include "upload/client/NvTransfer.h"

namespace scrivane::upload {

class NvTransferObject : public ComShell {
public:
    explicit NvTransferObject(TransferHost host = {});
    ~NvTransferObject() override;

    NvTransfer& Transfer() { return transfer_; }

    // A cookie for Unadvise; 0 (nothing advised) for a sink that is not set.
    std::uint32_t Advise(platform::com::ObjectRef sink);
    // Forgets the sink of that cookie; false when no sink has it.
    bool Unadvise(std::uint32_t cookie);

protected:
    const platform::com::DispatchIds& ids() const override { return INvTransferIds(); }
    platform::com::Variant member(std::int32_t dispId, std::vector<platform::com::Variant>& args) override;

private:
    void fire(EventKind event, std::vector<platform::com::Variant> args);

    std::vector<std::pair<std::uint32_t, platform::com::ObjectRef>> sinks_;
    std::uint32_t lastCookie_ = 0;
    NvTransfer transfer_;  // last: it ends before the sinks
};

}  // namespace scrivane::upload
