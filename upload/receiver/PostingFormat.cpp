// PostingFormat.cpp - the reply texts and the file type rule.
#include "upload/receiver/PostingFormat.h"

#include "platform/com/NoCase.h"
#include "upload/receiver/CNvFileObject.h"

namespace scrivane::upload {

namespace {

// Returns a copy of its own, so the result does not depend on the text passed in.
std::string trimmedBlanks(std::string_view s) {
    auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    auto b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

void line(std::string& out, std::string_view text) {
    out += text;
    out += kCrLf;
}

// The value is inserted as it stands; a "<" or "&" in it goes into the reply unchanged.
void element(std::string& out, std::string_view name, std::string_view value) {
    out += "    <";
    out += name;
    out += ">";
    out += value;
    out += "</";
    out += name;
    out += ">";
    out += kCrLf;
}

void frameStart(std::string& out) {
    // The root is an XML element whose unquoted ID is the text ResponseID returns, and the XML
    // declaration stands inside it. frameEnd closes the two tags in reverse order, so each
    // frameStart needs its frameEnd.
    line(out, "<XML ID=" + std::string(kResponseId) + ">");
    line(out, "<?xml version=\"1.0\"?>");
    line(out, "<UPLOAD>");
}

void frameEnd(std::string& out) {
    line(out, "</UPLOAD>");
    line(out, "</XML>");
}

}  // namespace

std::string invalidExtensionText(std::string_view clientFileName) {
    return "Error: Invalid extension for '" + std::string(clientFileName) + "'";
}

std::string fileTypeFor(std::string_view storedName) {
    auto dot = storedName.rfind('.');
    // "Photo.JPG" gives "jpg", and "readme", having no dot, gives "readme" and so ends up as
    // "other/readme".
    std::string ext =
        platform::com::asciiLowerCopy(trimmedBlanks(dot == std::string_view::npos ? storedName : storedName.substr(dot + 1)));
    static const char* const images[] = {"gif", "tif", "bmp", "tga", "emf", "wmf", "img", "jpg", "jpeg", "pic", "pcx", "png"};
    static const char* const audio[] = {"wav", "mp3", "wma", "ra"};
    // Whole extensions are compared, so "raw" does not match "ra". The extension is appended as it
    // is: "jpg" becomes "image/jpg", not the MIME name "image/jpeg".
    for (const char* e : images)
        if (ext == e) return "image/" + ext;
    for (const char* e : audio)
        if (ext == e) return "audio/" + ext;
    if (ext == "mov") return "video/" + ext;
    return "other/" + ext;
}

std::string buildUploadReply(const std::vector<std::shared_ptr<CNvFileObject>>& records) {
    std::string out;
    frameStart(out);
    // Each pointer is dereferenced without a test, so the list must hold no null records. An empty
    // list gives the bare frame.
    for (auto& r : records) {
        line(out, "  <FILEINFO ID=\"" + std::to_string(r->id()) + "\" discard=\"" + (r->discard() ? "True" : "False") + "\">");
        element(out, "FSRC", r->sourceName());
        element(out, "FURL", r->url());
        element(out, "FID", r->fileId());
        element(out, "FSIZE", std::to_string(r->FileSize()));
        element(out, "DESC", r->description());
        element(out, "THUMBURL", r->thumbUrl());
        element(out, "THUMBHREF", r->thumbHref());
        element(out, "FTYPE", r->type());
        element(out, "DWIDTH", std::to_string(r->width()));
        element(out, "DHEIGHT", std::to_string(r->height()));
        element(out, "DBORDER", std::to_string(r->border()));
        element(out, "FRAGMENT", r->fragment());
        line(out, "    <FERROR value=\"" + std::to_string(r->errorCode()) + "\">" + r->errorText() + "</FERROR>");
        line(out, "  </FILEINFO>");
    }
    frameEnd(out);
    return out;
}

std::string buildProbeReply() {
    std::string out;
    frameStart(out);
    // An empty FILEINFO inside the usual frame tells the client that the receiver answers, without
    // describing a file.
    line(out, "  <FILEINFO/>");
    frameEnd(out);
    return out;
}

std::string_view delimiterLine(std::string_view posting) {
    auto end = posting.find(kCrLf);
    // The result is a view into the posting and is valid only as long as its bytes are. Without a
    // CR LF it is as long as the posting itself, which locatePostingField takes as the sign that
    // there are no parts.
    return end == std::string_view::npos ? posting : posting.substr(0, end);
}

}  // namespace scrivane::upload
