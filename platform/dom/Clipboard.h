// Clipboard.h - the clipboard of Cut, Copy and Paste: the HTML and the text last copied.
//
// One per process, like the system's; the editing view hands it to and takes it from the
// desktop's clipboard. What Copy and Cut put there is the document's own markup of the
// selection; `copied` tells the view, which puts it on the desktop's clipboard.
#pragma once

#include <string>

#include "platform/com/EventSource.h"

namespace platform::dom {

class Clipboard {
public:
    static Clipboard& instance();
    void set(std::string html, std::string text) {
        html_ = std::move(html);
        text_ = std::move(text);
    }
    const std::string& html() const { return html_; }
    const std::string& text() const { return text_; }
    bool empty() const { return html_.empty() && text_.empty(); }
    void clear() { html_.clear(), text_.clear(); }
    // Raised by Copy and Cut once they have set the clipboard (not by set itself: what a paste
    // brings from the desktop stays the desktop's).
    platform::com::EventSource<> copied;

private:
    std::string html_;
    std::string text_;
};

}  // namespace platform::dom
