// upload_formparser_fuzz.cpp - libFuzzer target: any bytes as a multipart/form-data body through
// the form parser, its lookups and SaveToFile of every file item into a scratch folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/com/ComError.h"
#include "upload/formparser/Upload.h"

namespace {
const std::filesystem::path& scratch() {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vorpix-formparser-fuzz-" + std::to_string(::getpid())) / "store";
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::remove_all(scratch());
    std::filesystem::create_directories(scratch());
    vorpix::upl::Upload upload;
    try {
        upload.parse(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const platform::com::ComError&) {
        // A malformed body is refused; the items before the fault stay usable.
    }
    const auto& form = upload.form();
    for (long i = 1; i <= form.Count(); ++i) {
        auto item = form.Item(platform::com::Variant(static_cast<std::int32_t>(i)));
        form.Item(platform::com::Variant(item->Name()));
        for (auto& p : item->properties().items()) item->properties().Item(platform::com::Variant(p->Name()));
        try {
            auto name = item->properties().Item(platform::com::Variant("SourceFileName"))->Value();
            item->SaveToFile(scratch().string(), name, (i % 2) == 0);
            item->SaveToFile(scratch().string(), name, false);
        } catch (const platform::com::ComError&) {
            // Field items, names that are no file names and file errors are raised as errors.
        }
    }
    // Nothing lands beside the folder it was stored in.
    for (auto& entry : std::filesystem::directory_iterator(scratch().parent_path()))
        if (entry.path() != scratch()) __builtin_trap();
    return 0;
}
