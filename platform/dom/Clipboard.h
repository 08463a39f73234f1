// Clipboard.h - the clipboard of Cut, Copy and Paste: the HTML and the text last copied.
//
// One per process, like the system's; the editing view hands it to and takes it from the
// desktop's clipboard.
#pragma once

#include <string>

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

private:
    std::string html_;
    std::string text_;
};

}  // namespace platform::dom
