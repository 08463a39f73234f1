// LocalFileStoreObject.h - the local file store as the library's class LocalFileStore:
// ILocalFileStore by name or dispatch id over a LocalFileStore.
#pragma once

#include <cstdint>
#include <vector>

#include "upload/client/ComShell.h"
#include "upload/client/LocalFileStore.h"

namespace scrivane::upload {

class LocalFileStoreObject : public ComShell {
public:
    LocalFileStoreObject() : ComShell(kLocalFileStoreClass) {}

    LocalFileStore& Store() { return store_; }

protected:
    const platform::com::DispatchIds& ids() const override { return ILocalFileStoreIds(); }
    platform::com::Variant member(std::int32_t dispId, std::vector<platform::com::Variant>& args) override;

private:
    LocalFileStore store_;
};

}  // namespace scrivane::upload
