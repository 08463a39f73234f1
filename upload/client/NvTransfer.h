// NvTransfer.h - the editor's upload client: posts local files to the receive page on the web
// server, reads back where the server stored them, and finds and rewrites the local references
// of an HTML text.
//
// Long work (a posting, a scan, a rewrite, the receiver probe) runs on a worker thread while the
// calling thread waits and keeps dispatching its messages (TransferHost). Events of every
// transfer object reach the handlers of the most recently created one, on the calling thread,
// in the order they were raised (TransferEvents.h). Members never raise errors: failures come
// back as results (Booleans are -1 true, 0 false) and as ConnectionError and FileTransferError
// events.
//
// Before the first upload the user is asked once (TransferHost::confirmUpload); a host without
// a way to ask uploads nothing. SessionCookie gives the client the web session's cookie, which
// the receive page requires of a logged-in administrator.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "upload/client/DataItemList.h"
#include "upload/client/LocalFileScanner.h"
#include "upload/client/TransferEvents.h"
#include "upload/client/TransferHost.h"
#include "upload/client/UploadConnection.h"
#include "upload/client/UploadFileRecord.h"
#include "upload/client/WorkerThread.h"

namespace scrivane::upload {

class NvTransfer {
public:
    explicit NvTransfer(TransferHost host = {});
    ~NvTransfer();
    NvTransfer(const NvTransfer&) = delete;
    NvTransfer& operator=(const NvTransfer&) = delete;

    TransferEvents& Events() { return *events_; }

    void GenerateEvent(const std::string&) {}
    // Raises ConnectionStatusChange 1, then 2 (open) or ConnectionError 1 and 0. A connection
    // already open stays as it was (the settings given last still apply to the next posting).
    void OpenConnection(const std::string& server, std::int32_t type, std::int32_t secure, const std::string& loginName,
                        const std::string& password, const std::string& activePage);
    // Raises ConnectionStatusChange 3, then 0.
    void CloseConnection();
    // -1 when the receiver stored the file (then URL and the other result members tell how).
    std::int32_t SendFile(const std::string& filePathName, const std::string& description);
    std::string Response();
    std::string URL();
    std::string ShowWidth();
    std::string ShowHeight();
    std::string BorderWidth();
    std::string HtmlFragment();
    std::string Description();
    std::string LinkReference();
    std::string FileType();
    std::string FileID();
    std::string ErrorDescription();
    void AssignDataItem(const std::string& itemName, const std::string& dataValue);
    void RemoveDataItem(const std::string& itemName);
    std::string ReadDataItem(const std::string& itemName);
    std::string FindLocalFiles(const std::string& htmlSource, const std::string& parameter);
    void Cancel();
    std::string ModifyFileEntries(const std::string& sourceHtml, const std::string& origFileName,
                                  const std::string& newFileName);
    void UploadConfirmationMsg(const std::string& yesNoQuestion, const std::string& questionTitle);
    // Probes once per object whether the receive page accepts postings; BestConnection is then
    // "POST" (it does) or "FTP". With iWaitUntilFound the call returns when the probe ended.
    void SearchForBestConnection(const std::string& server, std::int32_t secure, const std::string& loginName,
                                 const std::string& password, const std::string& activePage, std::int32_t iWaitUntilFound);
    std::string BestConnection();
    std::int32_t IsFileSame(const std::string& firstFile, const std::string& secondFile);

    // A cookie of the web session to send with every posting and probe.
    void SessionCookie(const std::string& name, const std::string& value);
    // Forgets every cookie given (before the postings go to another host).
    void ClearSessionCookies();

private:
    struct Search {
        std::mutex mutex;
        std::string best;
    };
    TransferHost host_;
    std::shared_ptr<TransferEvents> events_ = std::make_shared<TransferEvents>();
    std::string question_ = "About to upload files to the server.  Do you want to upload your files now?";
    std::string title_ = "Files Waiting for Upload";
    bool confirmed_ = false;
    bool searchStarted_ = false;
    std::int32_t connectionType_ = 0;
    DataItemList items_ = DataItemList::defaults();
    std::shared_ptr<UploadFileRecord> record_ = std::make_shared<UploadFileRecord>();
    std::shared_ptr<UploadConnection> connection_ = std::make_shared<UploadConnection>();
    std::shared_ptr<Search> search_ = std::make_shared<Search>();
    WorkerThread searchWorker_;
    LocalFileScanner scanner_;
};

}  // namespace scrivane::upload
