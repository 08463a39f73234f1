// NvCleanOptions.h - the options object (INvCleanOptions) that every NvCleanObject hands out.
//
// Most properties read and write the process-wide cleaner settings (SharedSettings.h, behind its
// lock), so they affect every cleaner object of the process; eight read and write the record of
// the object that created this one (NvCleanObjectSettings: the four new-tag lists, KeepTime,
// ErrorFile, GnuEmacs, PreserveChars). The record is bound when the options object is made and
// shared with its creator, so it is always a live record; SetPtr is accepted for the interface's
// sake and changes nothing (a caller cannot plant a pointer).
//
// Property rules: a Boolean switches on only for True (-1; 1 switches off); integers are taken as
// they are; texts are stored as given (a missing text counts as empty); CharEncoding values
// outside 0..5 store ascii, Indent values outside 0..2 store no indentation; Doctype reads "omit",
// "auto", "strict", "loose" or the user text, and writing any other word makes it a user doctype
// text; AltText of only spaces and tabs means none; Markup is the stored setting: True suppresses
// the document output.
//
// Load reads a configuration file: every option returns to its default first, then the file's
// lines apply; its tag lists replace the record's lists (names joined by ", "), its error-file
// moves into the record's ErrorFile. A file that cannot be opened only resets; any other failure
// raises "ZAVI Riru exception" (DISP_E_EXCEPTION, no source).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaner/engine/Options.h"
#include "platform/com/Dispatch.h"

namespace scrivane::cleaner::com {

class NvCleanOptions : public platform::com::Dispatch {
public:
    explicit NvCleanOptions(std::shared_ptr<NvCleanObjectSettings> record);

    std::string typeName() const override { return "NvCleanOptions"; }

    void Load(const std::optional<std::string>& configFile);
    void Reset();
    void SetPtr(std::int32_t value);

    // A property of the interface by name (without regard to case); 438 for an unknown name.
    platform::com::Variant Property(std::string_view name) const;
    void SetProperty(std::string_view name, const platform::com::Variant& value);

    const NvCleanObjectSettings& record() const { return *record_; }

    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    std::shared_ptr<NvCleanObjectSettings> record_;
};

}  // namespace scrivane::cleaner::com
