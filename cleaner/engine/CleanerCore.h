// CleanerCore.h - the settings and tables of one run of the cleaning core.
//
// What the original design kept process-wide (the settings in use, the tag dictionary, the
// preserved characters) a run keeps here, in its own copy, so that two runs in two threads never
// touch each other's state. The entity and attribute tables are constant and shared read-only.
// Order of use: construct with the settings, declare custom tags, InitCore, run, FreeCore (or let
// the destructor clear everything).
#pragma once

#include <string_view>

#include "cleaner/engine/Entities.h"
#include "cleaner/engine/Options.h"
#include "cleaner/engine/TagDictionary.h"

namespace scrivane::cleaner {

class CleanerCore {
public:
    explicit CleanerCore(const Options& settings = Options{});
    CleanerCore(const CleanerCore&) = delete;
    CleanerCore& operator=(const CleanerCore&) = delete;

    Options options;               // the run's settings, changed by the run as the core does
    TagDictionary tags{&options};  // empty until InitCore, apart from declared custom tags
    PreservedChars preserveChars;  // characters the printer writes as they are

    // Declares every name of a list (separated by runs of spaces, tabs and commas).
    void DeclareCustomTags(std::string_view names, const TagDef* (TagDictionary::*declare)(std::string_view));
    // Loads the built-in tag table behind the declared custom tags.
    void InitCore();
    // Clears the tag dictionary.
    void FreeCore();
};

}  // namespace scrivane::cleaner
