// Upload.cpp - parsing a multipart/form-data body into the form's items.
#include "upload/formparser/Upload.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "upload/common/PlainFileName.h"

namespace vorpix::upl {

using platform::com::ComError;

namespace {

// Cuts a multipart body into parts in one forward pass and turns each into a form item.
// OnStartPage reads the bytes and hands them to parse, which takes the delimiter from the first
// line, then for each part finds the headers, the content and the next delimiter by searching the
// same stored text. parseDisposition supplies the field name and tells files from fields. Each
// item is added as soon as its part is complete, so a later call to malformed leaves the earlier
// items in the form.
constexpr std::size_t kMaxDelimiter = 200;
constexpr std::size_t kMaxHeaders = 16384;

[[noreturn]] void malformed(const std::string& why) {
    throw ComError(platform::com::err::InvalidProcedureCall, "Upload.OnStartPage", why);
}

struct Disposition {
    bool found = false;
    std::string name;
    bool hasFileName = false;
    std::string fileName;
};

// The parameters of a Content-Disposition value: form-data; name="..."; filename="...".
// Quoted values run to the next double quote (browsers send Windows paths with plain "\").
Disposition parseDisposition(std::string_view value) {
    Disposition d;
    d.found = true;
    std::size_t at = value.find(';');
    // Each round begins with at on a semicolon or at npos, so the text before the first semicolon,
    // "form-data", is never read as a parameter.
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
        auto eq = value.find_first_of("=;", at);
        // A parameter without "=" is skipped: at moves to its closing semicolon, or to npos, which
        // ends the loop.
        if (eq == std::string_view::npos || value[eq] == ';') {
            at = eq;
            continue;
        }
        std::string key = platform::com::asciiLowerCopy(value.substr(at, eq - at));
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::size_t v = eq + 1;
        while (v < value.size() && (value[v] == ' ' || value[v] == '\t')) ++v;
        std::string text;
        if (v < value.size() && value[v] == '"') {
            auto close = value.find('"', v + 1);
            if (close == std::string_view::npos) malformed("A name or file name in the posted form lacks its closing double quote.");
            text = std::string(value.substr(v + 1, close - v - 1));
            // The search resumes behind the closing quote, so a semicolon inside a quoted file
            // name does not split the value.
            at = value.find(';', close + 1);
        } else {
            auto end = value.find(';', v);
            text = std::string(value.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
            at = end;
        }
        if (key == "name") {
            d.name = text;
        } else if (key == "filename") {
            d.hasFileName = true;
            d.fileName = text;
        }
    }
    return d;
}

std::string extensionOf(std::string_view name) {
    // Only the text after the last dot counts: "a.tar.gz" gives "gz", and a name without a dot
    // gives "NONE".
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string("NONE") : std::string(name.substr(dot + 1));
}

}  // namespace

platform::com::Bytes Upload::FormByteData() const { return platform::com::Bytes(bytes_.begin(), bytes_.end()); }

void Upload::OnStartPage(RequestSource& request) {
    std::int64_t total = request.TotalBytes();
    parse(request.BinaryRead(total < 0 ? 0 : total));
}

void Upload::parse(std::string body) {
    bytes_ = std::move(body);
    if (bytes_.size() < 2) return;
    const std::string& text = bytes_;
    // Starts as the whole body and is cut only when the closing delimiter is found, so after a
    // malformed body it still holds everything that was read.
    formString_ = text;

    auto lineEnd = text.find("\r\n");
    if (lineEnd == std::string::npos) malformed("The posted form has no delimiter line.");
    std::string delimiter = text.substr(0, lineEnd);
    // Three bytes are the least: the two dashes and at least one character of boundary.
    if (delimiter.size() < 3 || delimiter.size() > kMaxDelimiter || delimiter.compare(0, 2, "--") != 0)
        malformed("The posted form does not begin with a delimiter line.");
    // The leading CR LF ties the delimiter to the start of a line, so the same characters in the
    // middle of a line stay content.
    const std::string boundary = "\r\n" + delimiter;

    // From here on, the two bytes before pos are the CR LF that ends a delimiter line; the
    // searches from pos - 2 rely on it.
    std::size_t pos = lineEnd + 2;
    for (;;) {
        // A part: its headers, a blank line, its content, then CR LF and the next delimiter.
        auto headersEnd = text.find("\r\n\r\n", pos - 2);
        // Starting two bytes back also finds a delimiter that directly follows the previous one.
        // When there is none, npos is the largest value and the comparison below does not reject
        // the part.
        auto nextBoundary = text.find(boundary, pos - 2);
        // No blank line at all, one only after the part's end, or one right after the delimiter.
        if (headersEnd == std::string::npos || nextBoundary < headersEnd || headersEnd < pos)
            malformed("A part of the posted form has no headers.");
        if (headersEnd + 2 - pos > kMaxHeaders) malformed("A part of the posted form has headers longer than 16384 bytes.");
        // The view includes the CR LF of the last header, so the line search below finds an end
        // for every line.
        std::string_view headers(text.data() + pos, headersEnd + 2 - pos);
        std::size_t contentStart = headersEnd + 4;
        // Starting two bytes back lets the blank line's own CR LF open the next delimiter when a
        // part has no content line. contentEnd is then contentStart - 2, and the length taken
        // below is 0.
        auto contentEnd = text.find(boundary, contentStart - 2);
        if (contentEnd == std::string::npos) malformed("The posted form ends without its closing delimiter line.");

        Disposition disposition;
        std::string fileType;
        for (std::size_t at = 0; at < headers.size();) {
            auto end = headers.find("\r\n", at);
            std::string_view line = headers.substr(at, end - at);
            at = end + 2;
            auto colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string_view name = line.substr(0, colon);
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            if (platform::com::iequals(name, "Content-Disposition"))
                disposition = parseDisposition(value);
            else if (platform::com::iequals(name, "Content-Type"))
                fileType = std::string(value);
        }
        if (!disposition.found) malformed("A part of the posted form has no Content-Disposition header.");

        std::string content = text.substr(contentStart, contentEnd > contentStart ? contentEnd - contentStart : 0);
        // A repeated name adds no item: "a" followed by "b" leaves Data as "a, b". The first
        // part's type and other properties stay as they were.
        if (auto existing = form_.FindItem(disposition.name)) {
            if (auto data = existing->properties().find("Data")) data->AppendValue(content);
        } else {
            // Taken before content is moved into AddItem, since the string's size cannot be relied
            // on afterwards.
            std::size_t size = content.size();
            auto item = form_.AddItem(disposition.name, disposition.hasFileName ? "FILE" : "FIELD", std::move(content));
            if (disposition.hasFileName) {
                std::string plain = scrivane::upload::plainFileName(disposition.fileName);
                item->properties().AddProperty("SourcePath", std::string(scrivane::upload::clientFolderPart(disposition.fileName)));
                item->properties().AddProperty("SourceFileName", plain);
                item->properties().AddProperty("FileType", fileType);
                item->properties().AddProperty("FileSize", std::to_string(size));
                item->properties().AddProperty("FileExtension", extensionOf(plain));
            }
        }

        std::size_t after = contentEnd + boundary.size();
        if (text.compare(after, 2, "--") == 0) {
            // Keeps the CR LF that ends the last content and drops the closing delimiter with all
            // that follows it. bytes_ stays whole, so FormByteData still answers the full body.
            formString_ = text.substr(0, contentEnd + 2);
            return;
        }
        // A body that stops right after the delimiter also fails here, because fewer than two
        // bytes are left to compare.
        if (text.compare(after, 2, "\r\n") != 0) malformed("A delimiter line of the posted form is followed by other text.");
        pos = after + 2;
    }
}

}  // namespace vorpix::upl
