// RunDriver.h - one run of the cleaning core: parse, repair, clean up, fix the DOCTYPE, print.
//
// A run takes one input (a file, or bytes held in memory under a name that messages show) and
// delivers the cleaned document to a file or to the run state's document text, while every
// message goes to the run state. The run works on its own copy of the settings, its own tag
// dictionary, lexer and printer: runs in different threads share nothing but the read-only tables
// and the generated-class counter. A document with errors gets no output; the markup setting can
// suppress it too. The core never writes a document back over its input.
//
// Failures: an input that cannot be opened is reported among the messages and the run completes;
// an output file that cannot be written gets nothing (the file is written whole or not at all).
// Memory exhaustion ("Fatal error: Out of memory!") and a tree that lost its links ("Panic - tree
// has lost its integrity") are written to the diagnostics stream and end the run with RunFailed;
// nothing is written then. Neither ever escapes as an exception.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cleaner/engine/Entities.h"
#include "cleaner/engine/Options.h"
#include "cleaner/engine/RunState.h"

namespace scrivane::cleaner {

enum class RunOutcome { RunCompleted, RunFailed };

struct RunRequest {
    Options options;               // the run's own copy of the settings
    PreservedChars preserveChars;  // characters the printer writes as they are
    std::string newEmptyTags, newInlineTags, newBlocklevelTags, newPreTags;  // declared in this order
    std::string inputName;                     // the input file, and the name messages show
    std::optional<std::string_view> inputBytes;  // when set, the input (no file is read)
    std::optional<std::filesystem::path> outputFile;  // none: the run state's document text
    std::optional<std::filesystem::path> slideFolder;  // where split writes its slides; none: nowhere
    std::ostream* diagnostics = nullptr;       // fatal failures; standard error when null
};

struct RunResult {
    RunOutcome outcome = RunOutcome::RunCompleted;
    int status = 0;  // completed: 2 with errors, 1 with warnings, else 0
};

// Runs the request; messages, document text and totals are added to `state`.
RunResult RunCleaner(const RunRequest& request, RunState& state);

}  // namespace scrivane::cleaner
