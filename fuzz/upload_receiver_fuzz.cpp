// upload_receiver_fuzz.cpp - libFuzzer target: any bytes as an upload posting, through every
// lookup of the posting receiver and the whole receiving page, storing into a scratch folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/ComError.h"
#include "upload/receiver/NvFile.h"
#include "upload/receiver/UploadReceiver.h"

namespace {
const std::filesystem::path& scratch() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vorpix-upload-fuzz-" + std::to_string(::getpid())) / "store";
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view posting(reinterpret_cast<const char*>(data), size);
    std::filesystem::remove_all(scratch());
    std::filesystem::create_directories(scratch());

    scrivane::upload::NvFile file;
    file.ServerExtensions("gif,jpg,png");
    for (const char* name : {"actiontyp", "nvclientversion", "extensions", "file_size", "uploadfilephoto", ""}) {
        std::int32_t code = 0;
        file.NvFormFieldValue(posting, name, code);
    }
    std::int32_t code = 0;
    file.NvFileSize(posting, "uploadfilephoto", code);
    file.ResponseData();
    file.CreateErrorResponse(posting, "Error: refused.", 401);

    scrivane::upload::ReceiveSettings settings{scratch().string(), "/upload", "gif,jpg,png,txt", "makeunique",
                                               "uploadfilephoto"};
    scrivane::upload::receivePosting(posting, "multipart/form-data", settings);
    settings.nameConflict = "overwrite";
    auto result = scrivane::upload::receivePosting(posting, "multipart/form-data", settings);
    // Whatever was posted, a stored file lies directly in the scratch folder.
    if (!result.storedName.empty() && !std::filesystem::exists(scratch() / result.storedName)) __builtin_trap();
    // Nothing lands beside the folder it was stored in.
    for (auto& entry : std::filesystem::directory_iterator(scratch().parent_path()))
        if (entry.path() != scratch()) __builtin_trap();
    return 0;
}
