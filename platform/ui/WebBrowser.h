// WebBrowser.h - the web browser control: shows the page or picture at an address and tells how
// its loading goes.
//
// The model keeps the address and the busy flag and raises the loading events; a view that can
// render pages (the Qt WebEngine binding) loads the address and reports back through the Load*
// members, which tests call in its place. Without a view a navigation completes at once (begin,
// finished), so headless forms see the same sequence of events, only without delay.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Control.h"

namespace platform::ui {

class WebBrowser : public Control {
public:
    explicit WebBrowser(std::string name = {}, int index = -1) : Control(ControlKind::WebBrowser, std::move(name), index) {}

    // Starts loading the address: a URL, "about:blank" or a local file's path.
    void Navigate2(const std::string& address);
    const std::string& LocationURL() const { return location_; }
    // True from the start of a load (with an engine: from the navigation) until it finished.
    bool Busy() const { return busy_; }
    // Set by a view that loads pages itself.
    bool HasEngine() const { return engine_; }
    void HasEngine(bool on) { engine_ = on; }

    // Reports of the loading (from the view, or a test standing in for it).
    void LoadStarted();
    void LoadProgress(std::int32_t progress, std::int32_t maximum);
    void LoadFinished(bool ok);

    // A navigation was asked for (views load the address).
    Event<const std::string&> OnNavigate;
    Event<> DownloadBegin;
    Event<std::int32_t, std::int32_t> ProgressChange;  // progress, maximum
    Event<> DownloadComplete;
    Event<const std::string&> NavigateComplete2;

private:
    std::string location_;
    bool busy_ = false;
    bool engine_ = false;
};

}  // namespace platform::ui
