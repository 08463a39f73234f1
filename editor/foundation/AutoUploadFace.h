// AutoUploadFace.h - what the hub's capture of local files needs of the automatic-upload
// service ("CAutoUploadService") and of the word processor.
//
// The media folder's services implement these faces; the hub finds them by name in the services
// registry and views them through these interfaces, so it does not depend on how they are built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scrivane {

class IService;

class IAutoUploadService {
public:
    virtual ~IAutoUploadService() = default;
    // "NONE", "FTP", "FILE" or "POST".
    virtual std::string TransferMethod() = 0;
    // Finds the local files the HTML references, lets the user choose and uploads them, rewriting
    // their references; true when the HTML changed. The three flags steer the upload dialog.
    virtual bool UploadLocalFiles(std::string& html, IService* mediaFileInfo, std::int16_t& flag1,
                                  std::int16_t& flag2, std::int16_t& flag3) = 0;
    // The name and description of every local-file-store entry whose status matches the mask,
    // alternately (names at even positions).
    virtual std::vector<std::string> FilesWithStatus(std::int32_t statusMask) = 0;
    // Points the references to the old local file at the new one; the store holds the new one,
    // waiting for upload, in place of the old.
    virtual void ReplaceLocalFile(std::string& html, const std::string& oldName, const std::string& description,
                                  const std::string& newName) = 0;
};

// The word processor the capture asks for its temporary-file folder.
class IWordProcessor {
public:
    virtual ~IWordProcessor() = default;
    virtual std::string TemporaryFileFolder() = 0;
    // Ends the application without saving changes.
    virtual void Quit() = 0;
};

}  // namespace scrivane
