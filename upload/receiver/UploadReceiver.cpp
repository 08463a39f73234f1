// UploadReceiver.cpp - the receiving page's order of calls on NvFile.
#include "upload/receiver/UploadReceiver.h"

#include "platform/com/NoCase.h"
#include "upload/receiver/NvFile.h"

namespace scrivane::upload {

using platform::com::Variant;

// Keeps letters, digits and "-._~()"; every other byte becomes "%" and two hex digits, so "my
// photo(1).gif" gives "my%20photo(1).gif". The loop reads unsigned char because a negative char
// would index outside the hex table.
std::string encodeUrlPathSegment(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '(' || c == ')';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Compares just the first 19 characters, the length of "multipart/form-data", so a boundary after
// them does not matter.
ReceiveResult receivePosting(std::string_view body, std::string_view contentType, const ReceiveSettings& settings) {
    ReceiveResult result;
    // Only a multipart posting is an upload; anything else is not for this page.
    if (!platform::com::iequals(contentType.substr(0, 19), "multipart/form-data")) {
        result.httpStatus = 415;
        result.body = "Unsupported Media Type";
        return result;
    }
    NvFile receiver;
    receiver.ServerExtensions(settings.allowedExtensions);
    std::int32_t code = 0;
    Variant answer =
        receiver.NvFileSave2(body, settings.fileFieldName, settings.destinationDir, code, settings.nameConflict);
    // A string alone does not prove a stored file: errors and probe replies are strings too, and a
    // probe leaves code at 0.
    if (answer.isString() && code == 0 && receiver.FileCount() > 0) {
        std::string name = answer.asString();
        auto record = receiver.FileObject(Variant(name));
        std::string prefix = settings.urlPrefix;
        if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
        // Must run before ResponseData below, which builds the reply with the record's URL in it.
        // The prefix loses one trailing slash first, so "/upload" and "/upload/" both give
        // "/upload/photo.gif".
        record->FileUrl(prefix + "/" + encodeUrlPathSegment(name));
        result.storedName = name;
    }
    result.errorCode = code;
    result.body = receiver.ResponseData();
    return result;
}

}  // namespace scrivane::upload
