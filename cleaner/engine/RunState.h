// RunState.h - the results of a run as the cleaner objects read them afterwards.
//
// The message sink of a run: fragments are joined into lines (line feeds removed) and optionally
// copied to a file as they arrive. The run also leaves its document text and its totals here.
// A cleaner object keeps one RunState per run (or one per process, serialised); nothing here is
// shared behind the caller's back.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cleaner/engine/MessageSink.h"

namespace scrivane::cleaner {

class RunState : public MessageSink {
public:
    std::vector<std::string> MessageLines;  // every complete message line, in arrival order
    std::string PendingLine;                // fragments since the last complete line
    std::string DocumentOutputText;         // the document when printed to the document target
    long WarningTotal = 0;
    long ErrorTotal = 0;
    std::FILE* MessageCopyFile = nullptr;   // receives every fragment as received, when set

    void Fragment(std::string_view fragment) override;
    // Empties the lines, the pending line and the document text; both totals become 0.
    void ResetRunState();
};

}  // namespace scrivane::cleaner
