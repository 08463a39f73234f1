// NvFile.h - the posting receiver: stores the file of one upload posting of the editor's
// transfer client and builds the reply the client reads back.
//
// A receiving page makes one NvFile per request, hands it the raw request body (the posting is
// never copied), the name of the file part ("uploadfilephoto" from the transfer client), the
// destination folder and a name-conflict rule ("overwrite", "makeunique", anything else refuses
// an existing name with 106). It checks the error code, sets on the record (FileObject, by the
// returned name) what the client should learn (FileUrl, Thumbnail, ...), and sends ResponseData.
//
// What the server accepts is the server's decision: ServerExtensions gives the installation's
// list of allowed extensions; an `extensions` field in the posting can only narrow it. With no
// server list every file is refused (105).
//
// Failures of the posting are never raised: they come back as the error code (101-107, or a
// file-system error number) and the error text as result, and are recorded on the file's record,
// so the reply carries them too. A file is written whole or not at all; a write never leaves the
// destination folder (the stored name is always reduced to a plain file name).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"
#include "upload/receiver/CNvFileObject.h"
#include "upload/receiver/CUploadedFiles.h"

namespace scrivane::upload {

class NvFile {
public:
    // The installation's allowed extensions, separated by commas or blanks ("gif,jpg png").
    void ServerExtensions(std::string_view list);

    std::int32_t ClientMajorRev() const { return major_; }
    std::int32_t ClientMinorRev() const { return minor_; }
    std::string ResponseID() const;
    // The record stored under that key (a returned name or error text) or at that position from
    // 1; raises 5 when there is no such record. Before any record set exists: a new detached record.
    std::shared_ptr<CNvFileObject> FileObject(const platform::com::Variant& keyOrIndex);
    std::int32_t FileCount() const { return records_ ? static_cast<std::int32_t>(records_->Count()) : 0; }
    // By the last action: "uploadfile" the upload reply (built once, then the raw result),
    // "available" the probe reply, else "".
    std::string ResponseData();

    // The save members answer, for actiontyp "uploadfile", the stored file's name (no folder), an
    // error text, or for a size-only call the data's length; for "available" the probe reply;
    // otherwise an empty Variant. errorCode is untouched unless the posting asked for an upload.
    // The accept type, permission and attribute arguments are accepted and have no effect.
    platform::com::Variant NvFileSave(std::string_view posting, const std::string& formFieldName,
                                      const std::string& destinationDir, std::int32_t& errorCode,
                                      const std::string& nameConflict = "", const std::string& acceptType = "",
                                      const std::string& filePermissionSetting = "", const std::string& fileAttributes = "");
    platform::com::Variant NvFileSave2(std::string_view posting, const std::string& formFieldName,
                                       const std::string& destinationDir, std::int32_t& errorCode,
                                       const std::string& nameConflict = "", const std::string& newFilename = "",
                                       const std::string& acceptType = "", const std::string& filePermissionSetting = "",
                                       const std::string& fileAttributes = "");
    // Size only: nothing is written; the number 0 when errorCode is not 0 afterwards.
    platform::com::Variant NvFileSize(std::string_view posting, const std::string& formFieldName, std::int32_t& errorCode);
    platform::com::Variant pNvFileSave2(std::string_view posting, const std::string& formFieldName,
                                        const std::string& destinationDir, std::int32_t& errorCode,
                                        const std::string& nameConflict, const std::string& newFilename,
                                        const std::string& acceptType, const std::string& filePermissionSetting,
                                        const std::string& fileAttributes, bool getSizeOnly);
    // A field's value, or the file name of a file field, or the error text (codes 101, 102, 104, 105).
    std::string NvFormFieldValue(std::string_view posting, const std::string& formFieldName, std::int32_t& errorCode);
    // The upload reply for a posting the page refuses itself, carrying the page's code and message.
    std::string CreateErrorResponse(std::string_view posting, const std::string& errorMessage, std::int32_t errorCode);

private:
    struct Lookup {
        std::int32_t code = 0;
        std::string text;
        std::size_t position = 0;  // just after the part's name
    };
    Lookup locatePostingField(std::string_view posting, std::string_view name) const;
    std::optional<std::string> readPostingField(std::string_view posting, const std::string& name);
    platform::com::Variant processPosting(std::string_view posting, const std::string& field, const std::string& dir,
                                          std::int32_t& errorCode, const std::string& rule,
                                          const std::string& newName, bool sizeOnly);
    void resetRecords();
    void parsePostingFields(std::string_view posting);
    std::string readActionType(std::string_view posting);
    bool isAllowedExtension(std::string_view clientFileName) const;
    void readFileFields(std::string_view posting, CNvFileObject& record);
    std::string savePostedFile(std::string_view posting, const std::string& field, const std::string& dir,
                               std::int32_t& errorCode, const std::string& rule, const std::string& newName,
                               bool sizeOnly);
    void failRecord(CNvFileObject& record, std::int32_t code, std::string text, std::int32_t& errorCode);
    void addRecord(const std::shared_ptr<CNvFileObject>& record, const std::string& key);
    std::string resultText() const;
    std::string buildUploadResponse();
    std::string buildAvailableReply() const;

    std::string clientName_;
    std::string replyWanted_;
    std::int32_t major_ = 0;
    std::int32_t minor_ = 0;
    platform::com::Variant result_;
    std::vector<std::string> serverExtensions_;
    std::vector<std::string> postingExtensions_;
    std::optional<std::int64_t> declaredSize_;
    std::string actionType_;
    std::unique_ptr<CUploadedFiles> records_;
};

}  // namespace scrivane::upload
