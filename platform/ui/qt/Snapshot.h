// Snapshot.h - a picture of a form for reviewers: renders the form's window (offscreen when
// QT_QPA_PLATFORM=offscreen) into a PNG file and says whether anything is drawn in it.
#pragma once

#include <string>

#include "platform/ui/Form.h"
#include "platform/ui/qt/QtMessageLoop.h"

namespace platform::ui::qt {

struct SnapshotResult {
    bool written = false;    // the PNG file was written
    bool blank = true;       // every pixel has one colour
    int width = 0, height = 0;
    int colours = 0;         // distinct colours seen (counted up to 64)
};

// Shows the form modelessly when it is not shown, lets the window paint, grabs it and writes
// `pngPath` (folders are created). The form stays shown.
SnapshotResult RenderFormToPng(QtMessageLoop& loop, Form& form, const std::string& pngPath);

}  // namespace platform::ui::qt
