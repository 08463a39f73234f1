// CAutoUploadFascia.h - the script face of the automatic upload, reached through the media
// record's AutomaticUpload: the receive page or method, the local file store, the form fields
// sent with every posting, the confirmation question and the server's last reply.
//
// Every member forwards to the attached CAutoUploadService; before a service is attached (and
// after it is detached) getters answer "" and the other members do nothing. No member raises an
// error to the script: an unknown name or a failing member gives Empty or "".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/foundation/Fascia.h"
#include "platform/com/Dispatch.h"

namespace scrivane {

class CAutoUploadService;

class CAutoUploadFascia : public platform::com::Dispatch, public IFascia {
public:
    ~CAutoUploadFascia() override { DetachService(); }

    // The script interface, in its order.
    void TransferMethod(const std::string& text);
    std::string TransferMethod() const;
    void ServerName(const std::string& text);
    std::string ServerName() const;
    std::string ReadUploadResponse();
    void UploadConfirmMsg(const std::string& message, const std::string& title);
    void SetFieldValue(const std::string& fieldName, const std::string& value);
    std::string GetFieldValue(const std::string& fieldName);
    void RemoveFieldValue(const std::string& fieldName);
    // Adds the file waiting for upload (a file already in the store keeps its status).
    void AddFileForUpload(const std::string& localFileName, const std::string& description);
    std::string ListFilesWithStatus(std::int32_t status, const std::string& delim);
    // The file stays in the store, no longer offered or uploaded.
    void RemoveFileForUpload(const std::string& localFileName);
    void setProperty(const std::string& name, const platform::com::Variant& value);
    platform::com::Variant getProperty(const std::string& name);
    // A Boolean gives "true" or "false", anything else its text.
    std::string getPropertyString(const std::string& name);

    // For the media feature.
    bool AttachService(std::shared_ptr<CAutoUploadService> service);
    void DetachService() { service_.reset(); }

    // Dispatch.
    std::string typeName() const override { return "CAutoUploadFascia"; }
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    std::shared_ptr<CAutoUploadService> service_;
};

}  // namespace scrivane
