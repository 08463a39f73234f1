// CAutoUploadService.cpp - the automatic upload's objects, settings, method and forwarders.
#include "editor/media/CAutoUploadService.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/UploadFileDlg.h"
#include "editor/media/frmConnectionLogin.h"
#include "editor/media/frmTransferStatus.h"
#include "platform/com/NoCase.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace ui = platform::ui;
using steps::Try;

namespace {

// The receive page of the AUTO method, below the editor's own folder on the web server.
constexpr const char* kAutoReceivePage = "[ScrivanePath]/scrvreceive.asp";
// OK and Cancel with Cancel the default button, above every other window.
constexpr std::int32_t kConfirmStyle = ui::mb::OKCancel | 0x100 | 0x40000;

}  // namespace

// Makes the store and the transfer object separately, each in its own Try, so that one failing
// does not prevent the other. A factory left empty is replaced by the default one; a factory that
// throws or answers null leaves its pointer null, which the other members test before use. The
// events are connected once, here, because the transfer object is not replaced during the
// service's life.
CAutoUploadService::CAutoUploadService(AutoUploadObjects objects) {
    if (!objects.transfer) objects.transfer = [](upload::TransferHost host) { return std::make_unique<upload::NvTransfer>(std::move(host)); };
    if (!objects.store) objects.store = [] { return std::make_unique<upload::LocalFileStore>(); };
    Try([&] { store_ = objects.store(); });
    // The host's callbacks and the event handlers capture this. That holds because the service
    // owns the transfer object and destroys it in Release at the latest.
    Try([&] { transfer_ = objects.transfer(MakeHost()); });
    if (transfer_) ConnectEvents();
}

CAutoUploadService::~CAutoUploadService() { Release(); }

upload::TransferHost CAutoUploadService::MakeHost() {
    // The framework is known only once the service is configured: the host asks for it each time.
    upload::TransferHost host;
    // Lets the window keep handling messages while the transfer object waits. Before Configure, or
    // after Release, there is no framework and the call does nothing.
    host.pumpMessages = [this] {
        if (framework_ && framework_->Loop()) framework_->Loop()->DoEvents();
    };
    host.confirmUpload = [this](const std::string& question, const std::string& title) {
        // Set only while SelectAndUploadFiles runs the upload after Upload Now, so the user is not
        // asked a second time. In other cases the message box decides, and without a prompt to
        // show it the upload counts as declined.
        if (uploadChosen_) return true;
        if (!framework_ || !framework_->Prompt()) return false;
        return modMsgBox::ShowMessageBox(*framework_->Prompt(), question, kConfirmStyle, title) == ui::button::OK;
    };
    return host;
}

void CAutoUploadService::ConnectEvents() {
    auto& events = transfer_->Events();
    // UploadWaitingFiles reads this value right after OpenConnection to learn whether the
    // connection came up, so the event has to arrive before that call returns.
    events.ConnectionStatusChange.connect([this](std::int32_t status) { connectionStatus_ = status; });
    events.ConnectionError.connect([this](std::int32_t error, const std::string& description) { ReportError(error, description); });
    events.FileTransferStatus.connect([this](const std::string& file, std::int32_t index, std::int32_t count,
                                             std::int32_t percent, std::int32_t) { OnFileTransferStatus(file, index, count, percent); });
    events.FileTransferError.connect([this](const std::string& file, std::int32_t, std::int32_t, std::int32_t error,
                                            const std::string& description) {
        std::string text = description;
        // The file name is added only if the description does not already contain it, compared
        // without regard to case. "Access denied" for a.gif becomes "Access denied [a.gif]", while
        // "Cannot read A.GIF" stays as it is.
        if (vb::InStr(text, file, vb::CompareMode::Text) == 0) text += " [" + file + "]";
        ReportError(error, text);
    });
    events.ProcessStatus.connect([this](std::int32_t, std::int32_t status, std::int32_t, std::int32_t, std::int32_t percent) {
        if (framework_) Try([&] { framework_->SurfaceFace().MsgDlgUpdate(); });
        // The file, index and count come from the last start of a file recorded by
        // OnFileTransferStatus, since this handler does not take them from its own event. The last
        // argument is true when the status is 0.
        UploadStatus.raise(currentFile_, currentIndex_, currentCount_, percent, 0, status == 0);
    });
}

// Ends a running upload before anything is dropped, then clears the pointers. A second call, such
// as the destructor's after an explicit Release, finds nothing left to do. Afterwards the members
// that need the store or the transfer object give their empty answers.
void CAutoUploadService::Release() {
    if (busy_ && transfer_) {
        cancelAll_ = true;
        // Cancels up to three times, handling messages in between so that the cancel can take
        // effect, and stops early once busy_ is cleared. If the upload is still busy after that,
        // the connection itself is closed.
        for (int i = 0; i < 3 && busy_; ++i) {
            Try([&] { transfer_->Cancel(); });
            if (framework_ && framework_->Loop()) framework_->Loop()->DoEvents();
        }
        if (busy_) Try([&] { transfer_->CloseConnection(); });
    }
    framework_ = nullptr;
    record_ = nullptr;
    selectionDialog_.reset();
    statusDialog_.reset();
    loginDialog_.reset();
    store_.reset();
    transfer_.reset();
}

std::string CAutoUploadService::Localized(const char* key, const char* text) const {
    if (framework_ && framework_->Locale()) return framework_->Locale()->LocalizeString(key, text);
    return text;
}

// Only keeps the cookies. They reach the transfer object in ApplyCookies, so they must be set
// before the probe or the connection that should carry them.
void CAutoUploadService::PageCookies(const std::string& host, std::vector<std::string> cookies) {
    cookieHost_ = host;
    cookies_ = std::move(cookies);
}

void CAutoUploadService::ApplyCookies() {
    if (!transfer_) return;
    // Cleared before the host is compared, so cookies given for an earlier server do not stay
    // behind when the server name has changed. An empty cookie host matches nothing, even if the
    // server name is empty too.
    transfer_->ClearSessionCookies();
    if (cookieHost_.empty() || !platform::com::iequals(cookieHost_, serverName_)) return;
    for (const auto& cookie : cookies_) {
        // Splits at the first "=" only: " id=a=b" gives the name "id" and the value "a=b". Entries
        // without "=" or with nothing before it are skipped.
        const auto eq = cookie.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        transfer_->SessionCookie(vb::Trim(cookie.substr(0, eq)), cookie.substr(eq + 1));
    }
}

bool CAutoUploadService::Configure(const std::string& serverName, std::int32_t connectionType, bool secure,
                                   const std::string& loginName, const std::string& password,
                                   const std::string& methodSetting, const std::string& webMediaPath,
                                   const std::string& extensions, const std::string& editorMediaPath,
                                   CFramework* framework) {
    if (!transfer_) return false;
    // The framework, login and server name must be in place before MethodSetting runs: it
    // qualifies the address through the framework, may replace the server name, and for AUTO
    // starts the probe with these values.
    framework_ = framework;
    connectionType_ = connectionType;
    secure_ = secure;
    loginName_ = loginName;
    password_ = password;
    serverName_ = serverName;
    MethodSetting(methodSetting);
    UploadConfirmMsg(Localized("sUpldSure", "About to upload files to the server.  Do you want to upload your files now?"),
                     Localized("sXferFile", "Transferring File to the Server"));
    SetFieldValue("web_media_path", webMediaPath);
    SetFieldValue("extensions", extensions);
    SetFieldValue("editor_media_path", editorMediaPath);
    return true;
}

bool CAutoUploadService::IsKnownTransferMethod(const std::string& text) { return CMediaFileInfo::IsKnownTransferMethod(text); }

void CAutoUploadService::MethodSetting(const std::string& text) {
    if (!transfer_) {
        // Without a transfer object the text is discarded and the method becomes "NONE", which
        // UploadLocalFiles turns away because it is neither POST nor FTP.
        methodSetting_ = "NONE";
        return;
    }
    // Text that is not a known method is taken as the address of a receive page. The split moves
    // its host to serverName_ and leaves the page in methodSetting_, and TransferMethod then
    // answers "POST".
    if (!IsKnownTransferMethod(text)) {
        methodSetting_ = text;
        SplitServerAndPage(methodSetting_, serverName_);
        return;
    }
    methodSetting_ = vb::UCase(text);
    if (methodSetting_ != "AUTO") return;
    // AUTO: the editor's own receive page is probed in the background; the best connection it
    // finds ("POST" when the page answers, else "FTP") is the effective method from then on.
    if (!framework_) return;
    autoPage_ = kAutoReceivePage;
    // The order matters: the split settles serverName_ and pageOrigin_, ApplyCookies compares the
    // cookie host with that name, and ConnectionServer picks the address to probe from both.
    SplitServerAndPage(autoPage_, serverName_);
    ApplyCookies();
    Try([&] { transfer_->SearchForBestConnection(ConnectionServer(), secure_ ? 1 : 0, loginName_, password_, autoPage_, 0); });
}

// Sorts the address into kinds: 0 no host, 1 http or https, 2 file, 3 a network share, and 4 a
// file address that names a host. Kind 0 returns early, leaving the server and the remembered
// origin as they were.
void CAutoUploadService::SplitServerAndPage(std::string& address, std::string& server) {
    if (framework_ && framework_->Path()) framework_->Path()->QualifyPath(address);
    const std::string lower = vb::LCase(address);
    int kind = 0;
    if (vb::Left(lower, 4) == "http") kind = 1;
    else if (vb::Left(lower, 5) == "file:") kind = 2;
    else if (vb::Left(address, 2) == "\\\\" || vb::Left(address, 2) == "//") kind = 3;
    if (kind == 0) return;
    long e = 0;
    std::string host;
    bool found = false;
    if (kind == 1 || kind == 2) {
        const long p = vb::InStr(address, ":");
        const std::string d = vb::Mid(address, p + 1, 1);
        const long q = p > 0 && !d.empty() ? vb::InStr(p + 2, address, d) : 0;
        if (q > 0) {
            const long start = q + 1;
            e = vb::InStr(start, address, d);
            if (e > 0) {
                found = true;
                if (e - start > 0) {
                    host = vb::Mid(address, start, e - start);
                    server = host;
                    if (kind == 2) kind = 4;
                } else if (e == start && kind == 2) {
                    server = "127.0.0.1";
                }
            }
        }
    } else {
        const std::string d = vb::Left(address, 1);
        // Starts behind the two leading separators: in \\srv\share\p.asp the next one is at 6,
        // giving the host "srv" and the page "\share\p.asp".
        e = vb::InStr(3, address, d);
        if (e > 3) {
            host = vb::Mid(address, 3, e - 3);
            server = host;
        }
        found = e > 0;
    }
    if (found) {
        // The page keeps its own origin, port included, for the connection (see ConnectionServer).
        pageOrigin_ = kind == 1 && !host.empty() ? vb::Left(address, e - 1) : std::string();
        if (kind == 2) ++e;
        address = vb::Mid(address, e);
    }
    // The port is cut from the server name, so "srv:80" becomes "srv" and can match a cookie host
    // given without a port. pageHost_ records the result, letting ConnectionServer notice a later
    // change of the name.
    if (const long colon = vb::InStr(server, ":"); colon > 0) server = vb::Left(server, colon - 1);
    pageHost_ = server;
}

std::string CAutoUploadService::ConnectionServer() const {
    // Once ServerName has set another host, the remembered origin no longer applies and the plain
    // server name is used.
    if (!pageOrigin_.empty() && platform::com::iequals(pageHost_, serverName_)) return pageOrigin_;
    return serverName_;
}

// Turns the setting into the method an upload really uses. For AUTO, a failing BestConnection
// leaves "", which UploadLocalFiles treats as no upload.
std::string CAutoUploadService::TransferMethod() {
    if (methodSetting_ != "AUTO") return IsKnownTransferMethod(methodSetting_) ? methodSetting_ : "POST";
    if (!transfer_) return "FTP";
    std::string best;
    Try([&] { best = transfer_->BestConnection(); });
    return best;
}

bool CAutoUploadService::IsValidExtension(const std::string& fileName) const {
    // Without a record, or with an empty list of extensions, every file type is accepted.
    if (!record_ || record_->ValidExtensions().empty()) return true;
    return record_->IsValidExtension(fileName);
}

// ---- forwarders --------------------------------------------------------------------------------

std::string CAutoUploadService::ReadUploadResponse() {
    // The result starts empty and is filled inside Try, so a failure gives the same "" as a
    // missing transfer object. The other reading forwarders work the same way.
    std::string text;
    if (transfer_) Try([&] { text = transfer_->Response(); });
    return text;
}

void CAutoUploadService::UploadConfirmMsg(const std::string& question, const std::string& title) {
    if (transfer_) Try([&] { transfer_->UploadConfirmationMsg(question, title); });
}

void CAutoUploadService::SetFieldValue(const std::string& name, const std::string& value) {
    if (transfer_) Try([&] { transfer_->AssignDataItem(name, value); });
}

std::string CAutoUploadService::GetFieldValue(const std::string& name) {
    std::string text;
    if (transfer_) Try([&] { text = transfer_->ReadDataItem(name); });
    return text;
}

void CAutoUploadService::RemoveFieldValue(const std::string& name) {
    if (transfer_) Try([&] { transfer_->RemoveDataItem(name); });
}

void CAutoUploadService::AddFileForUpload(const std::string& name, const std::string& description, std::int32_t status) {
    if (store_) Try([&] { store_->AddFile(name, description, status); });
}

std::string CAutoUploadService::ListFilesWithStatus(std::int32_t mask, const std::string& delimiter) {
    std::string text;
    if (store_) Try([&] { text = store_->GetFileList(mask, delimiter); });
    return text;
}

std::int32_t CAutoUploadService::FileStatus(const std::string& name) {
    // A missing store or a failed query answers 0, which cannot be told apart from kReset.
    std::int32_t status = 0;
    if (store_) Try([&] { status = store_->GetFileStatus(name); });
    return status;
}

void CAutoUploadService::RemoveFile(const std::string& name) {
    if (store_) Try([&] { store_->RemoveFile(name); });
}

void CAutoUploadService::RemoveFileForUpload(const std::string& name) {
    // The entry is kept with no status bit set instead of being removed. If it were removed, the
    // next CollectLocalFiles would find the file in the document again and add it as waiting.
    if (store_) Try([&] { store_->SetFileStatus(name, kReset); });
}

std::int32_t CAutoUploadService::FilesWithStatus(std::vector<std::string>& pairs, std::int32_t mask) {
    pairs.clear();
    const std::string list = ListFilesWithStatus(mask, "|");
    if (list.empty()) return 0;
    pairs = vb::Split(list, "|");
    // The answer is the last index, not the number of files: "a.gif|Logo|b.gif|Icon" splits into
    // four pieces and gives 3. A single piece gives 0, the same as an empty list.
    const auto upper = static_cast<std::int32_t>(pairs.size()) - 1;
    return upper > 0 ? upper : 0;
}

std::vector<std::string> CAutoUploadService::FilesWithStatus(std::int32_t mask) {
    std::vector<std::string> pairs;
    // A lone piece is no full pair, yet it stays in the vector when the count is 0, so it is
    // cleared here.
    if (FilesWithStatus(pairs, mask) == 0) pairs.clear();
    return pairs;
}

std::vector<std::string> CAutoUploadService::FilesWithStatusCollection(std::int32_t mask) {
    std::vector<std::string> pairs, items;
    FilesWithStatus(pairs, mask);
    if (pairs.size() < 2) return items;
    // The bound i + 1 leaves out a last name that has no description, so each item is built from a
    // complete pair.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) items.push_back(pairs[i] + "|" + pairs[i + 1]);
    return items;
}

// ---- IMsgDlgTask -------------------------------------------------------------------------------

void CAutoUploadService::CancelSingle() {
    // Gives up the current file only. The upload loop marks it held back, clears this flag and
    // goes on with the next file.
    cancel_ = true;
    if (transfer_) Try([&] { transfer_->Cancel(); });
}

void CAutoUploadService::CancelAll() {
    // Unlike cancel_, this flag is not cleared between files: the loop stops after recording the
    // current file, and the next run of UploadWaitingFiles resets it.
    cancelAll_ = true;
    if (transfer_) Try([&] { transfer_->Cancel(); });
}

}  // namespace scrivane
