// ViewClipboard.h - the editing view's side of the clipboard: the desktop's clipboard and the
// editor's (Clipboard) kept in step.
//
// What the editor copies or cuts goes on the desktop's clipboard as the document's own markup of
// the selection (and its text), with a mark that it is the editor's; the page's own copy, which
// would carry every style the engine computed for the selection, never runs. A paste takes the
// editor's copy as it stands while the desktop still holds it; what another program put there
// comes in as that program wrote it, to go the paste's way through the editor's checks.
#pragma once

#include <string>

#include "platform/dom/Clipboard.h"

namespace platform::dom::qt {

// The format of the desktop's clipboard that marks the editor's own copy (its HTML).
inline constexpr const char* kEditorClipboardFormat = "application/x-scrivane-html";

// Puts the editor's clipboard on the desktop's.
void putOnDesktop(const Clipboard& clipboard);
// A paste the page reported with what the desktop's clipboard gave it: the editor's clipboard
// takes it, unless it is the editor's own copy, which the editor's clipboard already holds.
void takeFromDesktop(Clipboard& clipboard, std::string html, std::string text);

}  // namespace platform::dom::qt
