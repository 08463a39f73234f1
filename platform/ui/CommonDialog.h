// CommonDialog.h - the common open and save dialog: a control that holds the dialog's settings
// and runs it through a FileChooser.
//
// ShowOpen / ShowSave hand the settings to the chooser (the Qt binding's file dialog for people,
// ScriptedFileChooser in tests; without one the dialog counts as cancelled). On a choice,
// FileName is the full path (DefaultExt appended when the chosen name has no extension),
// FileTitle its last part and FilterIndex the filter chosen. On cancel the settings stay, and
// with CancelError on the call raises 32755 "Cancel was selected.".
// Filter is the platform's "description|pattern|description|pattern" text; FilterIndex is
// 1-based.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace platform::ui {

namespace cdl {
inline constexpr std::int32_t ReadOnly = 0x1, OverwritePrompt = 0x2, HideReadOnly = 0x4, PathMustExist = 0x800,
                              FileMustExist = 0x1000, Explorer = 0x80000, LongNames = 0x200000;
inline constexpr std::int32_t CancelErrorNumber = 32755;
}  // namespace cdl

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title, initDir, fileName, defaultExt, filter;
    int filterIndex = 1;
    std::int32_t flags = 0;
};

struct FileChoice {
    std::string fileName;
    int filterIndex = 1;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The user's choice; nullopt when cancelled.
    virtual std::optional<FileChoice> choose(const FileDialogRequest& request) = 0;
};

// The test double: answers the scripted choices in order (cancel once used up) and records
// every request.
class ScriptedFileChooser : public FileChooser {
public:
    void answer(std::string fileName, int filterIndex = 1) { script_.push_back(FileChoice{std::move(fileName), filterIndex}); }
    void cancel() { script_.push_back(std::nullopt); }
    const std::vector<FileDialogRequest>& shown() const { return shown_; }
    std::optional<FileChoice> choose(const FileDialogRequest& request) override;

private:
    std::deque<std::optional<FileChoice>> script_;
    std::vector<FileDialogRequest> shown_;
};

// Splits a Filter text into (description, pattern) pairs.
std::vector<std::pair<std::string, std::string>> splitFilter(std::string_view filter);

class CommonDialog : public Control {
public:
    explicit CommonDialog(std::string name = {}, int index = -1)
        : Control(ControlKind::CommonDialog, std::move(name), index) {}

    void Chooser(std::shared_ptr<FileChooser> chooser) { chooser_ = std::move(chooser); }
    const std::shared_ptr<FileChooser>& Chooser() const { return chooser_; }

    bool CancelError = false;
    std::string DialogTitle, InitDir, FileName, FileTitle, DefaultExt, Filter;
    int FilterIndex = 1;
    std::int32_t Flags = 0;

    // Answer whether a file was chosen (false: cancelled without CancelError).
    bool ShowOpen() { return show(FileDialogRequest::Kind::Open); }
    bool ShowSave() { return show(FileDialogRequest::Kind::Save); }

private:
    bool show(FileDialogRequest::Kind kind);
    std::shared_ptr<FileChooser> chooser_;
};

}  // namespace platform::ui
