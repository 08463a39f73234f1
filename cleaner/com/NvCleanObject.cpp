// NvCleanObject.cpp - the object's runs, its message lists and its late-bound face.
#include "cleaner/com/NvCleanObject.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "cleaner/com/ComSupport.h"
#include "cleaner/com/NvCleanTypeLibrary.h"
#include "cleaner/engine/SharedSettings.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Utf8.h"

namespace scrivane::cleaner::com {

using platform::com::Variant;

namespace {

// Runs the cleaning core for one caller and turns its output into text and message lists. The
// three run methods fill a RunRequest and hand it to runWithSettings, which adds a snapshot of the
// settings and calls RunCleaner with run_, where output text and message lines collect. After a
// completed run splitMessages rebuilds the lists that Warning, Error and Comments read. settings_
// is shared with the options object, so a property set there takes effect at the next run. get,
// put and call map late-bound names onto the same methods.
constexpr const char* kRunFailedMemory = "The specified HTML could not be processed.";
constexpr const char* kMissingText = "The specified HTML could not be processed - Memory Error.";
constexpr const char* kRunFailedFile = "ZAVI Riru exception";
constexpr const char* kOutOfRange = "Parameter out of range";

// The name the messages of an in-memory run show: the temporary file the text used to pass
// through was "tdy" + the low 16 bits of the process id in hexadecimal + ".tmp".
std::string memoryInputName() {
    char name[32];
    // For process id 70000, hexadecimal 11170, the mask leaves 1170 and the name is tdy1170.tmp;
    // no leading zeros are added.
    std::snprintf(name, sizeof name, "tdy%X.tmp", static_cast<unsigned>(::getpid()) & 0xFFFFu);
    return name;
}

// The first 64 characters of PreserveChars, as the set of single-byte codes it can hold.
std::string preservedBytes(const std::string& text) {
    std::string bytes;
    std::size_t pos = 0;
    // The limit counts characters, not bytes. A character above 255 still uses one of the 64
    // places although it adds nothing to the set.
    for (int n = 0; n < 64 && pos < text.size(); ++n) {
        char32_t c = platform::vb::utf8::next(text, pos);
        if (c >= 1 && c <= 255) bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

}  // namespace

NvCleanObject::NvCleanObject()
    : settings_(std::make_shared<NvCleanObjectSettings>()), options_(std::make_shared<NvCleanOptions>(settings_)) {
    SharedSettings::Instance().With([this](ProcessSettings& p) { ResetOptions(*settings_, p.options); });
}

NvCleanObject::Run NvCleanObject::runWithSettings(RunRequest request) {
    Run run;
    // The record is read under the settings' lock, as the options object writes it.
    NvCleanObjectSettings s;
    SharedSettings::Instance().With([&](ProcessSettings& p) {
        s = *settings_;
        p.preserveChars.Set(std::string_view(preservedBytes(s.PreserveChars)));
        p.options.keepTime = s.KeepTime;
        p.options.gnuEmacs = s.GnuEmacs;
        // Both copies are taken inside the lock, so the run below works on a fixed state while
        // other objects change the shared settings.
        request.options = p.options;
        request.preserveChars = p.preserveChars;
    });
    request.newEmptyTags = s.NewEmptyTags;
    request.newInlineTags = s.NewInlineTags;
    request.newBlocklevelTags = s.NewBlocklevelTags;
    request.newPreTags = s.NewPreTags;
    request.slideFolder = slideFolder_;
    // Kept from the run's own copy, because the caller decodes the output with it and the shared
    // encoding may have changed by then.
    run.encoding = request.options.charEncoding;

    // Mode w empties an existing file. If the file cannot be opened, copy is null and the run goes
    // on without it.
    std::FILE* copy = s.ErrorFile.empty() ? nullptr : std::fopen(s.ErrorFile.c_str(), "w");
    run_.MessageCopyFile = copy;
    try {
        run.result = RunCleaner(request, run_);
    } catch (...) {
        // Turning an exception into an outcome lets the code below detach and close the message
        // file on failure too.
        run.result.outcome = RunOutcome::RunFailed;
    }
    // Cleared before fclose, as run_ outlives this call and would otherwise keep a pointer to a
    // closed file.
    run_.MessageCopyFile = nullptr;
    if (copy) std::fclose(copy);
    // The settings a run derives (wrap 0 means no wrapping, XHTML implies XML ...) stay derived.
    SharedSettings::Instance().With([](ProcessSettings& p) { AdjustSettings(p.options, nullptr); });
    return run;
}

// The run methods call this after their outcome check, which is what leaves the earlier lists in
// place when a run fails.
void NvCleanObject::splitMessages() {
    warnings_.clear();
    errors_.clear();
    comments_.clear();
    for (const std::string& raw : run_.MessageLines) {
        std::string line = ValidText(raw);
        if (line.find("Warning:") != std::string::npos) {
            warnings_.push_back(std::move(line));
        } else if (line.find("Error:") != std::string::npos) {
            errors_.push_back(std::move(line));
        } else {
            comments_ += line;
            comments_ += "\r\n";
        }
    }
}

std::string NvCleanObject::NvCleanMemToMem(const std::optional<std::string>& sourceStr) {
    if (!sourceStr) RaiseCleanerError(kMissingText, kNvCleanObjectProgId);
    Run run;
    try {
        run_.ResetRunState();
        RunRequest request;
        request.inputName = memoryInputName();
        // A view, not a copy: the caller's text has to stay alive until runWithSettings returns,
        // and the run is finished by then.
        request.inputBytes = std::string_view(*sourceStr);
        run = runWithSettings(std::move(request));
    } catch (...) {
        // Reached by failures outside RunCleaner, such as in copying the settings; those inside it
        // come back as an outcome and are tested below.
        RaiseCleanerError(kRunFailedMemory, kNvCleanObjectProgId);
    }
    if (run.result.outcome != RunOutcome::RunCompleted) RaiseCleanerError(kRunFailedMemory, kNvCleanObjectProgId);
    splitMessages();
    return DocumentText(run_.DocumentOutputText, run.encoding);
}

std::string NvCleanObject::NvCleanToMem(const std::string& sourceFile) {
    Run run;
    try {
        run_.ResetRunState();
        RunRequest request;
        request.inputName = sourceFile;
        run = runWithSettings(std::move(request));
    } catch (...) {
        RaiseCleanerError(kRunFailedFile, kNvCleanObjectProgId);
    }
    if (run.result.outcome != RunOutcome::RunCompleted) RaiseCleanerError(kRunFailedFile, kNvCleanObjectProgId);
    splitMessages();
    return DocumentText(run_.DocumentOutputText, run.encoding);
}

void NvCleanObject::NvCleanToFile(const std::string& sourceFile, const std::optional<std::string>& destFile) {
    Run run;
    try {
        run_.ResetRunState();
        RunRequest request;
        request.inputName = sourceFile;
        if (destFile && !destFile->empty()) request.outputFile = std::filesystem::path(*destFile);
        run = runWithSettings(std::move(request));
    } catch (...) {
        RaiseCleanerError(kRunFailedFile, kNvCleanObjectProgId);
    }
    if (run.result.outcome != RunOutcome::RunCompleted) RaiseCleanerError(kRunFailedFile, kNvCleanObjectProgId);
    splitMessages();
}

std::string NvCleanObject::Warning(std::int32_t i) const {
    // With two warnings, 0 and 1 are valid and 2 raises. The sign is tested before the cast to an
    // unsigned index, where -1 would become a huge number.
    if (i < 0 || i >= TotalWarnings()) RaiseCleanerError(kOutOfRange, kNvCleanObjectProgId);
    return warnings_[static_cast<std::size_t>(i)];
}

std::string NvCleanObject::Error(std::int32_t i) const {
    if (i < 0 || i >= TotalErrors()) RaiseCleanerError(kOutOfRange, kNvCleanObjectProgId);
    return errors_[static_cast<std::size_t>(i)];
}

// Late-bound face

namespace {

std::optional<std::string> optionalText(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    return platform::vb::CStr(v);
}

}  // namespace

Variant NvCleanObject::get(std::string_view name) {
    using platform::com::iequals;
    if (iequals(name, "TotalWarnings")) return Variant(TotalWarnings());
    if (iequals(name, "TotalErrors")) return Variant(TotalErrors());
    if (iequals(name, "Comments")) return Variant(Comments());
    if (iequals(name, "Options")) return Variant(platform::com::ObjectRef(options_));
    if (iequals(name, "SlideFolder")) return Variant(slideFolder_ ? slideFolder_->string() : std::string());
    // Method names can arrive as a read, so they are run with no arguments. call returns to get
    // just for the five names handled above, so the two cannot loop.
    std::vector<Variant> none;
    return call(name, none);
}

void NvCleanObject::put(std::string_view name, const Variant& value) {
    if (platform::com::iequals(name, "SlideFolder")) {
        std::string folder = value.isNull() || value.isEmpty() ? std::string() : platform::vb::CStr(value);
        // An empty folder text removes the folder, so later runs get none.
        SetSlideFolder(folder.empty() ? std::nullopt : std::optional<std::filesystem::path>(folder));
        return;
    }
    Dispatch::put(name, value);
}

Variant NvCleanObject::call(std::string_view name, std::vector<Variant>& args) {
    using platform::com::iequals;
    if (iequals(name, "NvCleanMemToMem")) {
        // A missing argument or Null is the missing text; Empty converts to the empty text.
        const Variant& source = Argument(args, 0);
        std::optional<std::string> text;
        if (!args.empty() && !source.isNull()) text = source.isEmpty() ? std::string() : platform::vb::CStr(source);
        return Variant(NvCleanMemToMem(text));
    }
    if (iequals(name, "NvCleanToMem")) return Variant(NvCleanToMem(platform::vb::TextOf(Argument(args, 0))));
    if (iequals(name, "NvCleanToFile")) {
        NvCleanToFile(platform::vb::TextOf(Argument(args, 0)), optionalText(Argument(args, 1)));
        return {};
    }
    if (iequals(name, "Warning")) return Variant(Warning(platform::vb::CLng(Argument(args, 0))));
    if (iequals(name, "Error")) return Variant(Error(platform::vb::CLng(Argument(args, 0))));
    // A property may also be called like a method; with arguments it goes to Dispatch instead.
    if (args.empty()) {
        for (const char* p : {"TotalWarnings", "TotalErrors", "Comments", "Options", "SlideFolder"})
            if (iequals(name, p)) return get(name);
    }
    return Dispatch::call(name, args);
}

}  // namespace scrivane::cleaner::com
