// MediaTestFiles.h - what the media tests share: a fresh record and a scratch folder of their own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "editor/media/CMediaFileInfo.h"
#include "platform/net/tests/TransferTestFiles.h"

namespace scrivane::media_test {

inline std::shared_ptr<CMediaFileInfo> record() { return std::make_shared<CMediaFileInfo>(); }

inline std::filesystem::path scratch(const std::string& name) {
    return platform::net::testing::scratchFolder("scrivane_media", name);
}

}  // namespace scrivane::media_test
