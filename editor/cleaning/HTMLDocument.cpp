// HTMLDocument.cpp - the off-screen document's set-up, its body and its ready-state wait.
#include "editor/cleaning/HTMLDocument.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/ui/MessageLoop.h"

namespace scrivane {

using steps::Try;

CHTMLDocument::CHTMLDocument(platform::ui::MessageLoop* loop, std::function<void()> progress)
    : loop_(loop), progress_(std::move(progress)) {
    Try([&] { document_ = platform::dom::Document::create(); });
    Try([&] {
        auto base = document_->createElement("BASE");
        // Gives relative addresses in the document a known base, which RetrieveBodyHTML cuts out
        // of the text again.
        base->setAttribute("href", kBaseScheme);
        if (auto* head = document_->head()) head->appendChild(base);
    });
}

CHTMLDocument::~CHTMLDocument() {
    // May run the message loop for up to seven seconds, so the loop must outlive this object.
    Try([&] { WaitReady("complete", 7); });
}

platform::dom::ElementPtr CHTMLDocument::body() const {
    platform::dom::Element* b = document_ ? document_->body() : nullptr;
    return b ? std::static_pointer_cast<platform::dom::Element>(b->self()) : nullptr;
}

void CHTMLDocument::InsertBodyHTML(const std::string& html) {
    if (auto b = body()) b->setInnerHTML(html);
    WaitReady("loaded", 7);
}

// Without a body the caller's text stays as it was.
void CHTMLDocument::RetrieveBodyHTML(std::string& text) const {
    auto b = body();
    if (!b) return;
    text = b->innerHTML();
    long count = 0;
    modStringFunctions::RemoveText(text, kBaseScheme, "", false, count);
}

// "complete" satisfies a wait for any state. Without a loop only the current state is checked,
// with no waiting.
bool CHTMLDocument::WaitReady(const std::string& state, int seconds) {
    if (!document_) return false;
    auto ready = [&] {
        const std::string& now = document_->readyState();
        return now == state || now == "complete";
    };
    if (ready()) return true;
    if (!loop_) return false;
    const auto end = loop_->Now() + platform::ui::Millis(1000L * seconds);
    while (loop_->Now() < end) {
        // Waits in slices of at most one second so that progress_ runs between them; a wait of 7
        // seconds that times out reports about seven times. The last slice is cut at the deadline.
        if (loop_->RunUntil(ready, std::min(end, loop_->Now() + platform::ui::Millis(1000)))) return true;
        if (progress_) progress_();
    }
    return ready();
}

}  // namespace scrivane
