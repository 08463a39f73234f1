// UploadReceiver.h - the whole receiving page for the editor's uploads as one call: the raw
// request body in, the reply bytes out.
//
// The web host's upload route checks the administrator's session first, then hands the raw body
// and its Content-Type here with the installation's settings. The file part "uploadfilephoto" is
// stored into the upload folder under the name-conflict rule; on success the record's URL becomes
// the folder's URL followed by the stored name (percent-encoded), which is what the client writes
// back into the document. Failures come back inside the reply (FERROR) and as errorCode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivane::upload {

struct ReceiveSettings {
    std::string destinationDir;     // the installation's upload folder
    std::string urlPrefix;          // that folder's URL, e.g. "/upload" or "https://site/upload"
    std::string allowedExtensions;  // the installation's allowed extensions ("gif,jpg,png")
    std::string nameConflict = "makeunique";
    std::string fileFieldName = "uploadfilephoto";
};

struct ReceiveResult {
    int httpStatus = 200;
    // The reply is the receiver's own text; it is never meant to be shown as a page.
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::int32_t errorCode = 0;    // 0 stored; 101-107 or a file error number otherwise
    std::string storedName;        // the stored file's plain name when one was stored
};

ReceiveResult receivePosting(std::string_view body, std::string_view contentType, const ReceiveSettings& settings);

// Percent-encodes a stored file name for use in a URL path (unreserved characters stay).
std::string encodeUrlPathSegment(std::string_view name);

}  // namespace scrivane::upload
