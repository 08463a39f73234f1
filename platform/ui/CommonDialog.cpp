// CommonDialog.cpp - running the file dialog and taking over its choice.
#include "platform/ui/CommonDialog.h"

#include "platform/com/ComError.h"

namespace platform::ui {

// Runs the file dialog and takes over its result. show() copies the control's settings into a
// request, gives it to chooser_ and writes fields back only once a choice arrives, so a cancel
// leaves them as they were. splitFilter() stands apart and turns a filter text into pairs.
std::optional<FileChoice> ScriptedFileChooser::choose(const FileDialogRequest& request) {
    shown_.push_back(request);
    if (script_.empty()) return std::nullopt;
    auto choice = script_.front();
    script_.pop_front();
    return choice;
}

std::vector<std::pair<std::string, std::string>> splitFilter(std::string_view filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With <= a last pass runs at the end of the text: "a|" gives "a" and "", and an empty filter
    // gives one empty part.
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) bar = filter.size();
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // A part without a partner is dropped: "A|*.a|B" gives one pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

bool CommonDialog::show(FileDialogRequest::Kind kind) {
    FileDialogRequest request{kind, DialogTitle, InitDir, FileName, DefaultExt, Filter, FilterIndex, Flags};
    std::optional<FileChoice> choice;
    if (chooser_) choice = chooser_->choose(request);
    if (!choice) {
        if (CancelError) throw com::ComError(cdl::CancelErrorNumber, "CommonDialog", "Cancel was selected.");
        return false;
    }
    std::string path = choice->fileName;
    const std::size_t slash = path.find_last_of("/\\");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is sought in the last path part only: with "txt", "/a.b/c" becomes "/a.b/c.txt",
    // while "v1.2" stays unchanged.
    if (!DefaultExt.empty() && !title.empty() && title.find('.') == std::string::npos) {
        path += "." + DefaultExt;
        title += "." + DefaultExt;
    }
    FileName = std::move(path);
    FileTitle = std::move(title);
    FilterIndex = choice->filterIndex;
    return true;
}

}  // namespace platform::ui
