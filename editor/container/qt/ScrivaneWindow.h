// ScrivaneWindow.h - the container program's window in Qt: the form's window as every form gets
// it, with the toolbar control's bars drawn by the toolbar view and the editing component shown
// by the editing view, each placed inside its hosted control's widget as the control creates it.
// This header names no Qt type.
#pragma once

#include <memory>
#include <string>

#include "editor/container/frmScrivane.h"
#include "platform/ui/qt/QtMessageLoop.h"

namespace scrivane::container {

class ScrivaneWindow {
public:
    ScrivaneWindow(platform::ui::qt::QtMessageLoop& loop, frmScrivane& form);
    ~ScrivaneWindow();
    ScrivaneWindow(const ScrivaneWindow&) = delete;
    ScrivaneWindow& operator=(const ScrivaneWindow&) = delete;

    // The two views are in place (the control has created its toolbar and editing component).
    bool ViewsAttached() const;
    // Processes events until the editing view shows the latest state of the document.
    bool WaitEditingInSync(int ms);
    // Renders the window into a PNG once both views have drawn; false when it could not.
    bool RenderToPng(const std::string& path);
    // From now on keeps the file at `path` saying what the window shows, for a test that drives
    // the program from outside: "loaded" once the page has drawn the document, "page X Y W H" for
    // the page, then "BAND TOOL on|off X Y W H" for each tool shown (on the screen), rewritten
    // whole at the loop's turn after any of them changed.
    void ReportShownStatesTo(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace scrivane::container
