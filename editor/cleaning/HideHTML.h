// HideHTML.h - CHideHTML, the splitter: cuts an HTML document text into the text above the body,
// the body start tag, the body content, the body end tag and the footer, and joins them again.
//
// One splitter is shared by the clean commands, the source view and the editing surface (the
// Clean service hands it out): the four pieces it keeps change only in the operations told to
// store, and whoever split a document last set them. Tags are found without regard to case.
#pragma once

#include <string>

namespace scrivane {

class CHideHTML {
public:
    // RemoveContentAboveBody, then RemoveFooter.
    void RemoveContentAboveBodyAndFoot(std::string& text, bool store);
    // Everything before the first "<body" goes (a text under 5 characters stays whole).
    void RemoveContentAboveBody(std::string& text, bool store);
    // Everything after the first "</body>" goes (a text under 7 characters stays whole, and the
    // stored footer with it).
    void RemoveFooter(std::string& text, bool store);
    // Cuts off the body start tag with the CR LF pairs after it, and the first body end tag with
    // everything after it. A "<body" that begins a longer tag name leaves the text whole.
    void ParseBodyFromDoc(std::string& text, bool store);
    // text = ContentAboveBody + BodyStart + CR LF + text + BodyEnd + Footer.
    void RestoreDoc(std::string& text) const;

    const std::string& ContentAboveBody() const { return contentAboveBody_; }
    const std::string& BodyStart() const { return bodyStart_; }
    const std::string& BodyEnd() const { return bodyEnd_; }
    const std::string& Footer() const { return footer_; }

private:
    std::string contentAboveBody_;
    std::string bodyStart_;
    std::string bodyEnd_;
    std::string footer_;
};

}  // namespace scrivane
