// HideHTML.cpp - the splitter's cuts.
#include "editor/cleaning/HideHTML.h"

#include "editor/cleaning/MarkupText.h"
#include "platform/vb/Strings.h"

namespace scrivane {

// Cuts a document text in place by erasing parts of it, and joins the kept pieces again. The order
// of calls matters: the content above the body and the footer go first, while ParseBodyFromDoc
// comes last, because it erases everything before the body content and after the end tag but keeps
// just the two tags. RestoreDoc then rebuilds the text from whatever the four stored pieces hold
// at that moment.
void CHideHTML::RemoveContentAboveBodyAndFoot(std::string& text, bool store) {
    RemoveContentAboveBody(text, store);
    RemoveFooter(text, store);
}

void CHideHTML::RemoveContentAboveBody(std::string& text, bool store) {
    if (store) contentAboveBody_.clear();
    if (platform::vb::Len(text) < 5) return;
    const std::size_t at = markup::FindNoCase(text, "<body");
    if (at == std::string::npos) return;
    if (store) contentAboveBody_ = text.substr(0, at);
    text.erase(0, at);
}

void CHideHTML::RemoveFooter(std::string& text, bool store) {
    if (platform::vb::Len(text) < 7) return;
    if (store) footer_.clear();
    const std::size_t at = markup::FindNoCase(text, "</body>");
    if (at == std::string::npos) return;
    if (store) footer_ = text.substr(at + 7);
    text.erase(at + 7);
}

void CHideHTML::ParseBodyFromDoc(std::string& text, bool store) {
    if (store) bodyStart_.clear();
    const std::size_t open = markup::FindNoCase(text, "<body");
    if (open != std::string::npos) {
        if (!markup::IsTagNamed(text, open, "body")) return;
        const std::size_t close = text.find('>', open);
        if (close != std::string::npos) {
            if (store) bodyStart_ = text.substr(open, close + 1 - open);
            // For "<body>\r\n\r\nHi" the content starts at 6 and moves on to 10. RestoreDoc puts
            // one CR LF back, so repeated rounds do not pile up blank lines.
            std::size_t content = close + 1;
            while (text.compare(content, 2, "\r\n") == 0) content += 2;
            text.erase(0, content);
        }
    }
    if (store) bodyEnd_.clear();
    const std::size_t end = markup::FindNoCase(text, "</body>");
    if (end == std::string::npos) return;
    if (store) bodyEnd_ = text.substr(end, 7);
    text.erase(end);
}

void CHideHTML::RestoreDoc(std::string& text) const {
    text = contentAboveBody_ + bodyStart_ + "\r\n" + text + bodyEnd_ + footer_;
}

}  // namespace scrivane
