// HTMLDocument.h - CHTMLDocument, the off-screen document: an HTML document that is never shown,
// into whose body the tag reduction puts body HTML, runs element filters on it and reads it back.
//
// Its head holds a BASE element with the href "divezuzo:", so that a relative URL the document
// resolves against it comes back as "divezuzo:" + the URL; RetrieveBodyHTML strips that scheme
// again, and relative URLs come back as they went in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dom/Document.h"

namespace platform::ui {
class MessageLoop;
}

namespace scrivane {

class CHTMLDocument {
public:
    // The loop is what waits process (none: a wait checks once); the progress callback advances
    // the progress dialog's animation once a second while a wait goes on.
    explicit CHTMLDocument(platform::ui::MessageLoop* loop = nullptr, std::function<void()> progress = {});
    // Waits up to 7 seconds for the state "complete" before the document goes.
    ~CHTMLDocument();
    CHTMLDocument(const CHTMLDocument&) = delete;
    CHTMLDocument& operator=(const CHTMLDocument&) = delete;

    // Sets the body's inner HTML, then waits up to 7 seconds for the state "loaded".
    void InsertBodyHTML(const std::string& html);
    // The body's inner HTML with every "divezuzo:" removed.
    void RetrieveBodyHTML(std::string& text) const;
    // True as soon as the ready state is `state` or "complete"; false after `seconds`, or
    // without a document.
    bool WaitReady(const std::string& state, int seconds);

    const std::shared_ptr<platform::dom::Document>& document() const { return document_; }
    platform::dom::ElementPtr body() const;

    static constexpr const char* kBaseScheme = "divezuzo:";

private:
    std::shared_ptr<platform::dom::Document> document_;
    platform::ui::MessageLoop* loop_ = nullptr;
    std::function<void()> progress_;
};

}  // namespace scrivane
