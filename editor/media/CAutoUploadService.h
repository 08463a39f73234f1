// CAutoUploadService.h - the automatic upload of the "mediafiles" feature: the local files that
// the edited document references are found, kept in a local file store with an upload status,
// offered in the "Files Waiting for Upload" dialog, uploaded (posted to a receive page, or sent
// by FTP through the media record) and their references rewritten to the server's addresses.
//
// The media feature makes one service, gives it the page's cookies, configures it from the media
// record and registers it as "CAutoUploadService"; the framework's capture of local files calls
// UploadLocalFiles whenever the document is read out, and the media record takes its effective
// transfer method from it. The transfer object and the file store are made with the service (a
// test may make either fail); without them the service answers its empty values.
//
// Statuses in the store are bits: 0 reset, 1 held back, 2 waiting, 8 uploaded. Every member
// catches its own failures; what the user must know is shown by ReportError as a message box.
// Everything runs on the editor's window thread; while the transfer object waits for its worker
// it keeps processing window messages, so its events and the status dialog's buttons arrive
// inside SendFile, FindLocalFiles and ModifyFileEntries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/AutoUploadFace.h"
#include "editor/foundation/Service.h"
#include "platform/com/EventSource.h"
#include "upload/client/LocalFileStore.h"
#include "upload/client/NvTransfer.h"

namespace scrivane {

class CFramework;
class CMediaFileInfo;
class UploadFileDlg;
class frmTransferStatus;
class frmConnectionLogin;

// How the service makes its two objects of the transfer client; a factory that answers null
// leaves that object absent.
struct AutoUploadObjects {
    std::function<std::unique_ptr<upload::NvTransfer>(upload::TransferHost)> transfer;
    std::function<std::unique_ptr<upload::LocalFileStore>()> store;
};

class CAutoUploadService : public IService, public IAutoUploadService, public IMsgDlgTask,
                           public std::enable_shared_from_this<CAutoUploadService> {
public:
    // Store statuses.
    static constexpr std::int32_t kReset = 0, kHeldBack = 1, kWaiting = 2, kUploaded = 8;

    explicit CAutoUploadService(AutoUploadObjects objects = {});
    ~CAutoUploadService() override;
    CAutoUploadService(const CAutoUploadService&) = delete;
    CAutoUploadService& operator=(const CAutoUploadService&) = delete;

    // Events.
    platform::com::EventSource<> FileSelectionRequest;
    platform::com::EventSource<> FileSelectionComplete;
    // file name, index, count, percent done, 0, finished
    platform::com::EventSource<const std::string&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool> UploadStatus;

    // The page's cookies and the host they belong to: postings and the receiver probe to that
    // host carry them (the receive page wants the administrator's session), no other host ever.
    void PageCookies(const std::string& host, std::vector<std::string> cookies);

    // Keeps the settings and sets the method; the question asked before the first posting and
    // the three data items sent with every posting. False (keeping nothing) without a transfer
    // object.
    bool Configure(const std::string& serverName, std::int32_t connectionType, bool secure, const std::string& loginName,
                   const std::string& password, const std::string& methodSetting, const std::string& webMediaPath,
                   const std::string& extensions, const std::string& editorMediaPath, CFramework* framework);
    // Collects the HTML's local files, lets the user choose and uploads them; true when the HTML
    // was replaced by the rewritten one. Only for the effective methods POST and FTP.
    bool UploadLocalFiles(std::string& html, CMediaFileInfo* record, bool showWhenNone, bool allowCancel, bool select);
    bool SelectAndUploadFiles(bool disableCancel, bool showWhenNone, bool select);
    bool UploadWaitingFiles();
    // The upper bound of the found list (name and description alternately); 0 when none.
    std::int32_t CollectLocalFiles(const std::string& html);
    void ReplaceLocalFile(std::string& html, const std::string& oldName, const std::string& description,
                          const std::string& newName) override;
    void RewriteUploadedReference(std::string& html, const std::string& localName, const std::string& newAddress,
                                  CMediaFileInfo* record, bool local);
    // Name and description pairs of the store entries matching the mask; the upper bound.
    std::int32_t FilesWithStatus(std::vector<std::string>& pairs, std::int32_t mask);
    std::vector<std::string> FilesWithStatus(std::int32_t mask) override;
    // "AUTO" answers the transfer object's best connection ("FTP" without one); a page address
    // or nothing answers "POST".
    std::string TransferMethod() override;
    void MethodSetting(const std::string& text);
    const std::string& MethodSetting() const { return methodSetting_; }
    void ServerName(const std::string& name) { serverName_ = name; }
    const std::string& ServerName() const { return serverName_; }
    void ConnectionSpeed(std::int32_t bitsPerSecond) { connectionSpeed_ = bitsPerSecond; }
    std::int32_t ConnectionSpeed() const { return connectionSpeed_; }
    bool IsValidExtension(const std::string& fileName) const;
    static bool IsKnownTransferMethod(const std::string& text);
    // Qualifies the address, takes its host into `server` and leaves the page path in it.
    void SplitServerAndPage(std::string& address, std::string& server);
    bool AskLogin();
    void ReportError(std::int32_t number, const std::string& text);
    void RequestFileSelection() { FileSelectionRequest.raise(); }
    upload::NvTransfer* TransferObject() const { return transfer_.get(); }

    // Forwarders (nothing, or "", without the object they forward to).
    std::string ReadUploadResponse();
    void UploadConfirmMsg(const std::string& question, const std::string& title);
    void SetFieldValue(const std::string& name, const std::string& value);
    std::string GetFieldValue(const std::string& name);
    void RemoveFieldValue(const std::string& name);
    void AddFileForUpload(const std::string& name, const std::string& description, std::int32_t status);
    std::string ListFilesWithStatus(std::int32_t mask, const std::string& delimiter);
    std::string FileList(std::int32_t mask, const std::string& delimiter) { return ListFilesWithStatus(mask, delimiter); }
    std::int32_t FileStatus(const std::string& name);
    void RemoveFile(const std::string& name);
    void RemoveFileForUpload(const std::string& name);
    // "name|description" for each entry matching the mask.
    std::vector<std::string> FilesWithStatusCollection(std::int32_t mask);

    // Drops the framework and the record; a running upload is cancelled first.
    void Release();
    bool Busy() const { return busy_; }
    // The shared dialogs (null until first used).
    UploadFileDlg* SelectionDialog() const { return selectionDialog_.get(); }
    frmTransferStatus* StatusDialog() const { return statusDialog_.get(); }
    frmConnectionLogin* LoginDialog() const { return loginDialog_.get(); }

    // --- IAutoUploadService (the framework's capture) -------------------------------------------
    bool UploadLocalFiles(std::string& html, IService* mediaFileInfo, std::int16_t& showWhenNone,
                          std::int16_t& allowCancel, std::int16_t& select) override;

    // --- IService --------------------------------------------------------------------------------
    std::string ServiceName() const override { return serviceName_.empty() ? "CAutoUploadService" : serviceName_; }
    void ServiceName(const std::string& name) override { serviceName_ = name; }
    std::string ParentFeature() const override { return "mediafiles"; }
    void ParentFeature(const std::string&) override {}
    void Registration(CConfigStore*, CLocale*, CPath*) override {}
    void AvailableService(const std::shared_ptr<IService>&) override {}
    void UnavailableService(const std::shared_ptr<IService>&) override {}
    std::shared_ptr<IService> ServiceObject() override { return shared_from_this(); }

    // --- IMsgDlgTask (the status dialog) ---------------------------------------------------------
    void ExecuteTask() override { UploadWaitingFiles(); }
    void CancelSingle() override;
    void CancelAll() override;

private:
    upload::TransferHost MakeHost();
    void ConnectEvents();
    std::string Localized(const char* key, const char* text) const;
    frmTransferStatus* EnsureStatusDialog();
    // The address the connection and the probe go to: the receive page's own origin (with its
    // port) while the server name is still the host it gave, else the server name.
    std::string ConnectionServer() const;
    void ApplyCookies();
    void OnFileTransferStatus(const std::string& file, std::int32_t index, std::int32_t count, std::int32_t percent);

    std::unique_ptr<upload::NvTransfer> transfer_;
    std::unique_ptr<upload::LocalFileStore> store_;
    CFramework* framework_ = nullptr;
    CMediaFileInfo* record_ = nullptr;
    std::string serverName_;
    std::int32_t connectionType_ = 0;
    bool secure_ = false;
    std::string loginName_;
    std::string password_;
    std::string methodSetting_;
    // For AUTO: the receive page it probes and posts to.
    std::string autoPage_;
    // The receive page's origin ("http://host:port") and host, from the last address split.
    std::string pageOrigin_;
    std::string pageHost_;
    std::string cookieHost_;
    std::vector<std::string> cookies_;
    bool cancelAll_ = false;
    bool cancel_ = false;
    bool busy_ = false;
    // The user chose Upload Now in the list of files: that is the answer to the transfer
    // object's question before its first posting, which is not asked again.
    bool uploadChosen_ = false;
    std::int32_t connectionStatus_ = 0;
    std::string currentFile_;
    std::int32_t currentIndex_ = 0;
    std::int32_t currentCount_ = 0;
    std::string documentHtml_;
    std::int32_t connectionSpeed_ = 0;
    std::string serviceName_;
    std::unique_ptr<UploadFileDlg> selectionDialog_;
    std::unique_ptr<frmTransferStatus> statusDialog_;
    std::unique_ptr<frmConnectionLogin> loginDialog_;
};

}  // namespace scrivane
