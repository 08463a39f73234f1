// WebBrowser.cpp - the web browser control's navigation and loading reports.
#include "platform/ui/WebBrowser.h"

namespace platform::ui {

void WebBrowser::Navigate2(const std::string& address) {
    location_ = address;
    // With an engine the page comes later: busy from now on, until it reports the end.
    if (engine_) busy_ = true;
    OnNavigate.raise(location_);
    if (engine_) return;
    LoadStarted();
    LoadFinished(true);
}

void WebBrowser::LoadStarted() {
    busy_ = true;
    DownloadBegin.raise();
}

void WebBrowser::LoadProgress(std::int32_t progress, std::int32_t maximum) { ProgressChange.raise(progress, maximum); }

void WebBrowser::LoadFinished(bool) {
    busy_ = false;
    DownloadComplete.raise();
    NavigateComplete2.raise(location_);
}

}  // namespace platform::ui
