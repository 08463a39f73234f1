// NvTransfer.cpp - the transfer object's members.
#include "upload/client/NvTransfer.h"

#include "upload/client/CallerWait.h"
#include "upload/client/HtmlReferences.h"

namespace scrivane::upload {

namespace {
// Drives an upload from the caller's side and leaves the sending, probing and scanning to its
// connection, worker and scanner. OpenConnection hands over the settings; SendFile then opens the
// shared record, fills the data items and passes both to the connection, and the result members
// read their values from that same record afterwards. Status and errors leave through the
// process-wide event slot, which runs the handlers before the raising call goes on.
void fireNow(TransferEvent e) { PendingEventSlot::instance().post(std::move(e), true); }
}  // namespace

// A host without a clock gets the system one, so the waits have a clock to use. Registering takes
// the event slot over from any transfer object made earlier.
NvTransfer::NvTransfer(TransferHost host) : host_(std::move(host)) {
    if (!host_.clock) host_.clock = systemWaitClock();
    PendingEventSlot::instance().registerTransfer(events_);
}

// Unregistering comes first, so events raised during the shutdown no longer reach this object's
// handlers. The cancel precedes stopping the search worker, and the record is closed last, after
// the connection that may be using it.
NvTransfer::~NvTransfer() {
    PendingEventSlot::instance().unregisterTransfer(events_.get());
    connection_->Cancel();
    searchWorker_.Stop(true);
    connection_->CloseServerConnection();
    record_->Close();
}

void NvTransfer::OpenConnection(const std::string& server, std::int32_t type, std::int32_t secure,
                                const std::string& loginName, const std::string& password, const std::string& activePage) {
    connectionType_ = type;
    fireNow(TransferEvent::connectionStatus(1));
    // The settings go in before the connection is opened, and also when it is already open, so the
    // next posting uses them.
    connection_->configure(server, secure, loginName, password, activePage);
    if (connection_->OpenServerConnection()) {
        fireNow(TransferEvent::connectionStatus(2));
    } else {
        fireNow(TransferEvent::connectionError(1, "Could not connect to the server."));
        fireNow(TransferEvent::connectionStatus(0));
    }
}

void NvTransfer::CloseConnection() {
    fireNow(TransferEvent::connectionStatus(3));
    connection_->CloseServerConnection();
    fireNow(TransferEvent::connectionStatus(0));
}

std::int32_t NvTransfer::SendFile(const std::string& filePathName, const std::string& description) {
    // A refusal, or a host with no way to ask, ends the call with 0 and no event. confirmed_ then
    // stays false, so the next SendFile asks again; a yes holds until UploadConfirmationMsg resets
    // it.
    if (!confirmed_) {
        if (!host_.confirmUpload || !host_.confirmUpload(question_, title_)) return 0;
        confirmed_ = true;
    }
    items_.Assign("actiontyp", "uploadfile");
    auto opened = record_->Open(filePathName);
    if (opened != UploadFileRecord::Opened) {
        // Both failures return 0; only the event's code tells them apart, 1 for a missing file and
        // 2 for one that could not be opened.
        if (opened == UploadFileRecord::NotFound)
            fireNow(TransferEvent::fileError(filePathName, 1, "The upload file does not exist on the local system."));
        else
            fireNow(TransferEvent::fileError(filePathName, 2,
                                             "Could not open the file on the local system for transfer.  It may not exist "
                                             "or permissions prevent required access."));
        return 0;
    }
    record_->description = description;
    std::string title = description;
    // Without a description the title is the part after the last separator of either kind:
    // "C:\pics\a.gif" gives "a.gif". A path with no separator, or with its only one at the very
    // start, gives an empty title.
    if (title.empty()) {
        auto sep = filePathName.find_last_of("\\/");
        title = (sep == std::string::npos || sep == 0) ? std::string() : filePathName.substr(sep + 1);
    }
    items_.Assign("file_title", title);
    items_.Assign("file_size", std::to_string(record_->size()));
    items_.Assign("img_date", "");
    items_.Assign("extension_id", std::to_string(record_->ExtensionId()));
    // The record is closed whether or not the sending worked, and the outcome is kept in sent so
    // that it can be turned into -1 or 0 afterwards.
    bool sent = connection_->RunSendJob(record_, items_, filePathName, host_);
    record_->Close();
    return sent ? -1 : 0;
}

std::string NvTransfer::Response() { return connection_->replyText(); }
// The thumbnail's address wins when there is one; otherwise the stored file's own address is the
// answer.
std::string NvTransfer::URL() {
    auto v = record_->values();
    return v.thumbUrl.empty() ? v.url : v.thumbUrl;
}
std::string NvTransfer::ShowWidth() { return record_->values().width; }
std::string NvTransfer::ShowHeight() { return record_->values().height; }
std::string NvTransfer::BorderWidth() { return record_->values().border; }
std::string NvTransfer::HtmlFragment() { return record_->values().fragment; }
std::string NvTransfer::Description() { return record_->values().description; }
std::string NvTransfer::LinkReference() { return record_->values().thumbHref; }
std::string NvTransfer::FileType() { return record_->values().fileType; }
std::string NvTransfer::FileID() { return record_->values().fileId; }
std::string NvTransfer::ErrorDescription() { return record_->values().error; }

void NvTransfer::AssignDataItem(const std::string& itemName, const std::string& dataValue) { items_.Assign(itemName, dataValue); }
void NvTransfer::RemoveDataItem(const std::string& itemName) { items_.Remove(itemName); }
std::string NvTransfer::ReadDataItem(const std::string& itemName) { return items_.Read(itemName); }

std::string NvTransfer::FindLocalFiles(const std::string& htmlSource, const std::string& parameter) {
    return scanner_.FindLocalFiles(htmlSource, parameter, host_);
}

void NvTransfer::Cancel() { connection_->Cancel(); }

std::string NvTransfer::ModifyFileEntries(const std::string& sourceHtml, const std::string& origFileName,
                                          const std::string& newFileName) {
    return scanner_.ModifyFileEntries(sourceHtml, origFileName, newFileName, host_);
}

// Setting the texts also withdraws an earlier yes, even when the texts are unchanged, so the next
// SendFile asks again.
void NvTransfer::UploadConfirmationMsg(const std::string& yesNoQuestion, const std::string& questionTitle) {
    question_ = yesNoQuestion;
    title_ = questionTitle;
    confirmed_ = false;
}

void NvTransfer::SearchForBestConnection(const std::string& server, std::int32_t secure, const std::string& loginName,
                                         const std::string& password, const std::string& activePage,
                                         std::int32_t iWaitUntilFound) {
    // The flag is never cleared: a second call returns at once, even for another server, and does
    // not wait for a probe still running.
    if (searchStarted_) return;
    searchStarted_ = true;
    {
        std::lock_guard lock(search_->mutex);
        // BestConnection answers this until the probe ends, and for good if the worker cannot be
        // started, since the flag above rules out another try.
        search_->best = "AUTO";
    }
    items_.Assign("actiontyp", "available");
    ConnectionSettings settings{server, activePage, loginName, password, secure, {}};
    if (!searchWorker_.Start()) return;
    // The job owns copies of the settings and items and shares the connection and result, so it
    // never touches this object, and later AssignDataItem calls do not alter the probe. It takes
    // the lock only after probing, so BestConnection is not held up meanwhile.
    searchWorker_.Signal([connection = connection_, search = search_, settings, items = items_] {
        bool receiver = connection->ProbeReceiver(settings, items);
        std::lock_guard lock(search->mutex);
        search->best = receiver ? "POST" : "FTP";
    });
    if (iWaitUntilFound) waitUntilEnded(searchWorker_, host_);
}

std::string NvTransfer::BestConnection() {
    std::lock_guard lock(search_->mutex);
    return search_->best;
}

std::int32_t NvTransfer::IsFileSame(const std::string& firstFile, const std::string& secondFile) {
    return SameFileContent(firstFile, secondFile);
}

void NvTransfer::SessionCookie(const std::string& name, const std::string& value) { connection_->setCookie(name, value); }
void NvTransfer::ClearSessionCookies() { connection_->clearCookies(); }

}  // namespace scrivane::upload
