// NvCleanObject.h - the cleaner object (ProgID nvClean3.NvCleanObject): one run of the cleaning
// core per call, over text in memory or a file, with the run's messages kept for the caller.
//
// Creating an object resets the process-wide settings (and those the object's own record holds).
// Each call runs on its own copy of the settings taken when it starts, so calls of objects in
// different threads never disturb each other; objects share only the process-wide settings.
//
// Results of the last completed call: Warning(i) are the message lines that contain "Warning:",
// Error(i) those that contain "Error:" (and not "Warning:"), Comments every other line followed
// by CR LF; TotalWarnings and TotalErrors count them. A document with errors gives an empty
// result and is no failure; a source file that cannot be opened neither (its message is a
// comment). Failures raise ComError (number DISP_E_EXCEPTION, source "nvClean3.NvCleanObject.1")
// and leave the previous call's results in place:
//   NvCleanMemToMem: "The specified HTML could not be processed - Memory Error." for a missing
//     text; "The specified HTML could not be processed." when the run fails;
//   NvCleanToMem, NvCleanToFile: "ZAVI Riru exception" when the run fails;
//   Warning, Error: "Parameter out of range" for an index outside 0..count-1.
//
// NvCleanMemToMem keeps the whole round trip in memory (no temporary file). Results are UTF-8
// text: output in the utf8 encoding is read as UTF-8, the single-byte encodings byte by byte.
// Under split the slides go into the folder named by SetSlideFolder (no folder: none are written).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cleaner/com/NvCleanOptions.h"
#include "cleaner/engine/RunDriver.h"
#include "platform/com/Dispatch.h"

namespace scrivane::cleaner::com {

class NvCleanObject : public platform::com::Dispatch {
public:
    NvCleanObject();

    std::string typeName() const override { return "NvCleanObject"; }

    // sourceStr: none stands for the missing (null) text.
    std::string NvCleanMemToMem(const std::optional<std::string>& sourceStr);
    std::string NvCleanToMem(const std::string& sourceFile);
    // destFile none or empty: the output is not written anywhere.
    void NvCleanToFile(const std::string& sourceFile, const std::optional<std::string>& destFile);

    std::int32_t TotalWarnings() const { return static_cast<std::int32_t>(warnings_.size()); }
    std::int32_t TotalErrors() const { return static_cast<std::int32_t>(errors_.size()); }
    std::string Warning(std::int32_t i) const;
    std::string Error(std::int32_t i) const;
    const std::string& Comments() const { return comments_; }
    std::shared_ptr<NvCleanOptions> Options() const { return options_; }

    // Where split writes its slide files (this host's addition: slides never go to the current
    // directory). Not part of the type library's interface.
    void SetSlideFolder(std::optional<std::filesystem::path> folder) { slideFolder_ = std::move(folder); }

    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    struct Run {
        RunResult result;
        CharEncoding encoding = CharEncoding::Ascii;
    };
    Run runWithSettings(RunRequest request);
    void splitMessages();

    std::shared_ptr<NvCleanObjectSettings> settings_;
    std::shared_ptr<NvCleanOptions> options_;
    std::optional<std::filesystem::path> slideFolder_;
    RunState run_;
    std::vector<std::string> warnings_;
    std::vector<std::string> errors_;
    std::string comments_;
};

}  // namespace scrivane::cleaner::com
