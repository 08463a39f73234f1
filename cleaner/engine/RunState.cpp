// RunState.cpp - assembling message lines from fragments.
#include "cleaner/engine/RunState.h"

namespace scrivane::cleaner {

// Joins message fragments into lines; only a fragment's last byte can end one, so "a\nb\n" gives
// the single line "ab", while the copy file receives both line feeds.
void RunState::Fragment(std::string_view fragment) {
    for (char c : fragment)
        if (c != '\n') PendingLine.push_back(c);
    if (!fragment.empty() && fragment.back() == '\n') {
        MessageLines.push_back(std::move(PendingLine));
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        PendingLine.clear();
    }
    if (MessageCopyFile) std::fwrite(fragment.data(), 1, fragment.size(), MessageCopyFile);
}

void RunState::ResetRunState() {
    MessageLines.clear();
    PendingLine.clear();
    DocumentOutputText.clear();
    WarningTotal = 0;
    ErrorTotal = 0;
}

}  // namespace scrivane::cleaner
