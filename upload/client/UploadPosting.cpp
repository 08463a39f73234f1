// UploadPosting.cpp - writing postings and reading replies.
#include "upload/client/UploadPosting.h"

#include "upload/client/LocalPaths.h"

namespace scrivane::upload {

// Builds a posting by appending to one body string and reads the receiver's answer with text
// searches. The order of calls is WriteFieldParts, then WriteFilePart when there is a file, then
// WriteClosingLines, with the same boundary as in the Content-Type. On the way back
// ParseUploadReply cuts out the island, reads its elements one by one and checks the addresses
// before it hands over any value.
std::string delimiterLineOf(std::string_view boundary) { return "---" + std::string(boundary) + "\r\n"; }

std::string postingContentType(std::string_view boundary) {
    return "multipart/form-data, boundary=" + std::string(boundary);
}

void WriteFieldParts(std::string& body, std::string_view boundary, const DataItemList& items) {
    std::string delimiter = delimiterLineOf(boundary);
    for (auto& [name, value] : items.items()) {
        if (name.empty()) continue;
        body += delimiter;
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        body += value;
        body += "\r\n";
    }
}

// The part's header lines are in the body even when the read fails, so the caller must drop the
// body on false.
bool WriteFilePart(std::string& body, std::string_view boundary, const std::string& path, UploadFileRecord& record) {
    body += delimiterLineOf(boundary);
    body += "Content-Disposition: form-data; name=\"uploadfilephoto\"; filename=\"" + path + "\"\r\n";
    body += "Content-Type: image/gif\r\n\r\n";
    return record.AppendContent(body);
}

void WriteClosingLines(std::string& body, std::string_view boundary) {
    std::string delimiter = delimiterLineOf(boundary);
    // The file's bytes carry no line end of their own, so this one sets them apart from the
    // delimiter.
    body += "\r\n";
    body += delimiter;
    body += "Upload File\r\n";
    body += delimiter;
}

std::optional<std::string_view> ReadReplyIsland(std::string_view reply) {
    constexpr std::string_view open = "<XML ID=NorvakFileIO>";
    auto at = reply.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t start = at + open.size();
    while (start < reply.size() && (reply[start] == '\r' || reply[start] == '\n')) ++start;
    if (start >= reply.size()) return std::nullopt;
    auto end = reply.find("</XML>", start);
    // An island with nothing in it, or with only line breaks, counts as none.
    if (end == std::string_view::npos || end == start) return std::nullopt;
    return reply.substr(start, end - start);
}

bool ReadReplyElement(std::string_view island, std::string_view name, std::string& value) {
    // The search leaves out the ">" so that a tag with attributes is found too: from <FERROR
    // value="5">full</FERROR> the value is "full". Without an end tag the value keeps what it
    // held.
    auto at = island.find("<" + std::string(name));
    if (at == std::string_view::npos) return false;
    auto gt = island.find('>', at);
    if (gt == std::string_view::npos) return false;
    auto end = island.find("</" + std::string(name), gt);
    if (end != std::string_view::npos) value = textOfBytes(island.substr(gt + 1, end - gt - 1));
    return true;
}

bool IsReplyAddress(std::string_view value) {
    if (value.empty()) return true;  // no address given
    // Bytes are taken as unsigned, so the bytes of UTF-8 letters lie above 0x7f and pass.
    for (unsigned char c : value)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>') return false;
    // A scheme (letters, digits, "+", "-", "." before a ":" that comes before any "/", "?" or "#")
    // may only be http or https: "javascript:" and the like are no address of a stored file.
    const auto colon = value.find(':');
    if (colon != std::string_view::npos && colon < value.find_first_of("/?#")) {
        std::string scheme;
        for (char c : value.substr(0, colon)) scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return scheme == "http" || scheme == "https";
    }
    return true;
}

bool ParseUploadReply(std::string_view reply, ReplyValues& result, ReplyFault* fault) {
    if (fault) *fault = ReplyFault::None;
    auto island = ReadReplyIsland(reply);
    if (!island) {
        if (fault) *fault = ReplyFault::NoIsland;
        return false;
    }
    // Work goes on in a copy, so a refused address leaves the caller's values untouched. Elements
    // absent from the island keep the values the caller passed in.
    ReplyValues v = result;
    ReadReplyElement(*island, "FURL", v.url);
    ReadReplyElement(*island, "DESC", v.description);
    ReadReplyElement(*island, "FID", v.fileId);
    v.id = v.fileId;
    ReadReplyElement(*island, "THUMBURL", v.thumbUrl);
    ReadReplyElement(*island, "THUMBHREF", v.thumbHref);
    ReadReplyElement(*island, "DWIDTH", v.width);
    ReadReplyElement(*island, "DHEIGHT", v.height);
    ReadReplyElement(*island, "DBORDER", v.border);
    ReadReplyElement(*island, "FRAGMENT", v.fragment);
    ReadReplyElement(*island, "FTYPE", v.fileType);
    ReadReplyElement(*island, "FERROR", v.error);
    // The code stands in FERROR's value attribute: value="n".
    if (auto at = island->find("<FERROR value=\""); at != std::string_view::npos) {
        // 15 is the length of the text just searched for, so start stands on the first character
        // of the code.
        std::size_t start = at + 15;
        auto close = island->find('"', start);
        if (close != std::string_view::npos) v.errorValue = std::string(island->substr(start, close - start));
    }
    if (!IsReplyAddress(v.url) || !IsReplyAddress(v.thumbUrl) || !IsReplyAddress(v.thumbHref)) {
        if (fault) *fault = ReplyFault::NotAnAddress;
        return false;
    }
    result = std::move(v);
    return true;
}

}  // namespace scrivane::upload
