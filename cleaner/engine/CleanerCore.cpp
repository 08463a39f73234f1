// CleanerCore.cpp - starting and ending the tables of a run.
#include "cleaner/engine/CleanerCore.h"

namespace scrivane::cleaner {

CleanerCore::CleanerCore(const Options& settings) : options(settings) {}

void CleanerCore::DeclareCustomTags(std::string_view names,
                                    const TagDef* (TagDictionary::*declare)(std::string_view)) {
    std::size_t i = 0;
    // Each pass skips one run of separators and then takes one name, so "a, b" declares a and then
    // b.
    while (i < names.size()) {
        while (i < names.size() && (names[i] == ' ' || names[i] == '\t' || names[i] == ',')) ++i;
        std::size_t start = i;
        while (i < names.size() && names[i] != ' ' && names[i] != '\t' && names[i] != ',') ++i;
        // The name is empty only when separators run to the end of the list, so a trailing comma
        // declares nothing.
        if (i > start) (tags.*declare)(names.substr(start, i - start));
    }
}

void CleanerCore::InitCore() { tags.LoadTagTable(); }

void CleanerCore::FreeCore() { tags.ClearTagTable(); }

}  // namespace scrivane::cleaner
