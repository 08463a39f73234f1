// CMediaFileInfo.cpp - the record's construction, its setters with their side effects, the file
// facts, copying from another record and the record as a service.
#include "editor/media/CMediaFileInfo.h"

#include "editor/foundation/AutoUploadFace.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Framework.h"
#include "editor/media/MediaLocalPath.h"
#include "editor/media/frmUploadProgress.h"
#include "platform/com/PassedOver.h"
#include "platform/ui/PictureSize.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

// The upload interface may be on the service itself or on the object behind it; the service is
// tried first, and null means neither has it.
IAutoUploadService* AutoUploadFace(const std::shared_ptr<IService>& service) {
    if (!service) return nullptr;
    if (auto* face = dynamic_cast<IAutoUploadService*>(service.get())) return face;
    return dynamic_cast<IAutoUploadService*>(service->ServiceObject().get());
}

// The comparison is case-sensitive, so text from outside is upper-cased first, as
// IsKnownTransferMethod does.
bool IsOneOf(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (text == n) return true;
    return false;
}

}  // namespace

CMediaFileInfo::CMediaFileInfo() {
    alignment_.clear();
    enablePathResolution_ = true;
}

CMediaFileInfo::~CMediaFileInfo() = default;

// Text outside these five names is taken by the TransferMethod setter as the address of a
// receiving page.
bool CMediaFileInfo::IsKnownTransferMethod(const std::string& method) {
    return IsOneOf(vb::UCase(method), {"NONE", "FTP", "FILE", "AUTO", "POST"});
}

// 0 asks the page for a selection and 1 starts the upload of a chosen file; both are raised by
// CImageSelectUI::ChooseClick. Other indexes give an empty name.
std::string CMediaFileInfo::CommandName(std::int16_t index) {
    if (index == 0) return "cmdmfuextmedia";
    if (index == 1) return "cmdmfuupload";
    return {};
}

template <typename T>
void CMediaFileInfo::SetConnectionValue(T& field, const T& v) {
    // Writing the value already held keeps the state of the connection; only a real change clears
    // it. Every setter below relies on this, so writing port 21 over 21 costs nothing.
    if (v == field) return;
    field = v;
    ClearConnection();
}

void CMediaFileInfo::LoginName(const std::string& v) { SetConnectionValue(loginName_, v); }
void CMediaFileInfo::Password(const std::string& v) { SetConnectionValue(password_, v); }
void CMediaFileInfo::ProxyServer(const std::string& v) { SetConnectionValue(proxyServer_, v); }
void CMediaFileInfo::FWLoginName(const std::string& v) { SetConnectionValue(fwLoginName_, v); }
void CMediaFileInfo::FWPassword(const std::string& v) { SetConnectionValue(fwPassword_, v); }
void CMediaFileInfo::FWProxyServer(const std::string& v) { SetConnectionValue(fwProxyServer_, v); }
void CMediaFileInfo::UsePassV(bool v) { SetConnectionValue(usePassV_, v); }
void CMediaFileInfo::Port(std::int16_t v) { SetConnectionValue(port_, v); }
void CMediaFileInfo::FWUse(bool v) { SetConnectionValue(fwUse_, v); }
void CMediaFileInfo::FWUsePassV(bool v) { SetConnectionValue(fwUsePassV_, v); }
void CMediaFileInfo::FWPort(std::int16_t v) { SetConnectionValue(fwPort_, v); }

// Also overwrites the display height, so a caller that wants another one must write ShowHeight
// afterwards. ImageWidth works the same way.
void CMediaFileInfo::ImageHeight(std::int16_t v) {
    imageHeight_ = v;
    showHeight_ = v;
}

void CMediaFileInfo::ImageWidth(std::int16_t v) {
    imageWidth_ = v;
    showWidth_ = v;
}

void CMediaFileInfo::IsLocal(bool v) {
    isLocal_ = v;
    // The flag is stored first, then the location is written again so that its setter runs with
    // the new value.
    SrcFileLocationName(srcFileLocationName_);
}

void CMediaFileInfo::FileTitle(const std::string& v) { fileTitle_ = DecodeCharRefs(v); }

// Keeps bare lower-case extensions: "*.JPG, .gif,, *" becomes "jpg,gif". One leading star and then
// one leading dot are removed from each part, and parts left empty are dropped.
void CMediaFileInfo::ValidExtensions(const std::string& v) {
    std::vector<std::string> kept;
    for (const auto& part : vb::Split(v, ",")) {
        std::string item = vb::LCase(vb::Trim(part));
        if (item.empty()) continue;
        if (item.front() == '*') item.erase(0, 1);
        if (!item.empty() && item.front() == '.') item.erase(0, 1);
        if (!item.empty()) kept.push_back(item);
    }
    validExtensions_ = vb::Join(kept, ",");
}

std::string CMediaFileInfo::AutoUploadMethod() const {
    auto* face = AutoUploadFace(autoUploadService_);
    return face ? face->TransferMethod() : std::string();
}

// Not const, because under AUTO the answer comes from the upload service, and an answer of "POST"
// also marks the connection valid. Without a service the stored "AUTO" is returned.
std::string CMediaFileInfo::TransferMethod() {
    if (vb::UCase(transferMethod_) == "AUTO" && autoUploadService_) {
        std::string method = AutoUploadMethod();
        if (method == "POST") validConnection_ = true;
        return method;
    }
    return transferMethod_;
}

void CMediaFileInfo::TransferMethod(const std::string& given) {
    std::string v = given.empty() ? "FTP" : given;
    // Known methods are stored in upper case, so "ftp" over "FTP" ends here and keeps the
    // connection. Empty text has already become "FTP".
    if (vb::UCase(v) == transferMethod_) return;
    // Clearing comes before the last line of the method, so that the valid mark given there to
    // POST and FILE stays.
    ClearConnection();
    handledInternally_ = IsKnownTransferMethod(v);
    if (handledInternally_) {
        transferMethod_ = vb::UCase(v);
    } else {
        // The address of a receiving page, made whole against the editor's paths.
        if (framework_ && framework_->Path()) framework_->Path()->QualifyPath(v);
        transferMethod_ = v;
    }
    if (transferMethod_ == "POST" || transferMethod_ == "FILE") validConnection_ = true;
}

// "AUTO" can come back here when no upload service is attached. Like FILE and POST it needs no
// tested connection; other methods depend on validConnection_.
bool CMediaFileInfo::ValidConnection() {
    const std::string method = TransferMethod();
    if (IsOneOf(method, {"AUTO", "FILE", "POST"})) return true;
    return validConnection_;
}

bool CMediaFileInfo::UsesConnection() { return !IsOneOf(TransferMethod(), {"AUTO", "FILE", "POST"}); }

void CMediaFileInfo::Domain(const std::string& given) {
    std::string v = given;
    if (auto at = v.find("://"); at != std::string::npos) {
        transferProtocol_ = v.substr(0, at + 3);
        v = modFileFunctions::GetHostPart(v, true);
        ClearConnection();
    }
    if (v != domain_) ClearConnection();
    // A web host equal to the domain follows it to the new value, while one set differently stays.
    // The test needs the old domain_, so it must come before the assignment.
    if (webHost_ == domain_) webHost_ = v;
    domain_ = v;
}

std::string CMediaFileInfo::FileExtension(const std::string& strFileName) const {
    auto dot = strFileName.rfind('.');
    return dot == std::string::npos ? std::string() : strFileName.substr(dot + 1);
}

// A location ending in a slash gives an empty name, which RefreshFileFacts takes as no file.
std::string CMediaFileInfo::FileProperName() const {
    auto slash = srcFileLocationName_.rfind('/');
    return slash == std::string::npos ? srcFileLocationName_ : srcFileLocationName_.substr(slash + 1);
}

void CMediaFileInfo::MakeStandardPath() { srcFileLocationName_ = FixRemotePath(srcFileLocationName_); }

bool CMediaFileInfo::FileExistsLocally() const {
    // A negative length means no file, so an empty file of length 0 still counts as present. The
    // second try looks for fileName_ in the default source folder.
    if (media::LocalFileLength(srcFileLocationName_) >= 0) return true;
    if (fileName_.empty()) return false;
    return media::LocalFileLength(modFileFunctions::JoinURL(defSourceDir_, fileName_)) >= 0;
}

void CMediaFileInfo::RefreshFileFacts() {
    SplitLocation();
    // Without a file name the facts are left as they were.
    if (FileProperName().empty()) return;
    const std::string method = TransferMethod();
    // A file that cannot be read here gets zeros. The fields are written directly, because the
    // ImageWidth and ImageHeight setters would wipe the display size too.
    if (!IsOneOf(method, {"FILE", "AUTO", "POST"}) && !(isLocal_ && FileExistsLocally())) {
        fileSize_ = 0;
        imageWidth_ = 0;
        imageHeight_ = 0;
        fileType_ = "IMAGE";
        return;
    }
    std::int64_t length = media::LocalFileLength(srcFileLocationName_);
    // -1 stands for a missing file and also for a length above 2147483647, which the 32-bit field
    // cannot hold.
    fileSize_ = length < 0 || length > INT32_MAX ? -1 : static_cast<std::int32_t>(length);
    fileType_ = "IMAGE";
    ReadImageSize();
}

void CMediaFileInfo::ReadImageSize() {
    imageWidth_ = 0;
    imageHeight_ = 0;
    const std::string path = media::FileSystemPath(SrcFileLocationName());
    if (path.empty()) return;
    auto size = platform::ui::ReadPictureSize(path);
    // A size that does not fit the record's 16-bit fields is not taken.
    if (!size || size->width > INT16_MAX || size->height > INT16_MAX) return;
    imageWidth_ = static_cast<std::int16_t>(size->width);
    // The picture's width serves only as a default: with a picture 640 wide, a showWidth_ of 0
    // becomes 640 and one of 320 stays.
    if (showWidth_ == 0) showWidth_ = imageWidth_;
    imageHeight_ = static_cast<std::int16_t>(size->height);
    if (showHeight_ == 0) showHeight_ = imageHeight_;
}

// Copies through the setters, so their side effects run and the order of the steps matters. The
// framework, the upload service, the page cookies and the valid mark are not among the steps.
void CMediaFileInfo::CopyFrom(CMediaFileInfo* other) {
    if (!other) return;
    // Each step has its own catch, so one value that throws does not keep the later ones from
    // being copied.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
            platform::com::passOver("the other facts of the file are still copied");
        }
    };
    CMediaFileInfo& o = *other;
    step([&] { RootToBaseURL(o.RootToBaseURL()); });
    step([&] { ValidExtensions(o.ValidExtensions()); });
    step([&] { MaxFileSizeK(o.MaxFileSizeK()); });
    step([&] { AllowSubDirectories(o.AllowSubDirectories()); });
    step([&] { AllowUpload(o.AllowUpload()); });
    step([&] { ConfirmBeforeUpload(o.ConfirmBeforeUpload()); });
    step([&] { UsePassV(o.UsePassV()); });
    step([&] { LoginName(o.LoginName()); });
    step([&] { Password(o.Password()); });
    step([&] { ProxyServer(o.ProxyServer()); });
    step([&] { Domain(o.Domain()); });
    step([&] { Port(o.Port()); });
    step([&] { FWUse(o.FWUse()); });
    step([&] { FWUsePassV(o.FWUsePassV()); });
    step([&] { FWLoginName(o.FWLoginName()); });
    step([&] { FWPassword(o.FWPassword()); });
    step([&] { FWProxyServer(o.FWProxyServer()); });
    step([&] { FWPort(o.FWPort()); });
    step([&] { BaseURL(o.BaseURL()); });
    step([&] { ResolvePath(o.ResolvePath()); });
    step([&] { TransferRoot(o.TransferRoot()); });
    step([&] { DefSourceDir(o.DefSourceDir()); });
    step([&] { DefDestinationDir(o.DefDestinationDir()); });
    // The getter gives the method in effect, so a source on AUTO with an upload service hands over
    // that service's method. It follows the login, domain and port steps because a change in those
    // clears the connection, including the valid mark this write sets for POST and FILE.
    step([&] { TransferMethod(o.TransferMethod()); });
    // HandledInternally has no write; the TransferMethod write above set it.
    step([&] { WebRoot(o.WebRoot()); });
    step([&] { ShowResolutionOverride(o.ShowResolutionOverride()); });
    step([&] { EnablePathResolution(o.EnablePathResolution()); });
    step([&] { ResolveMethod(o.ResolveMethod()); });
    // This rewrites the record's own old location under the new flag; the source's location
    // replaces it three steps later.
    step([&] { IsLocal(o.IsLocal()); });
    step([&] { FileTitle(o.FileTitle()); });
    step([&] { FileType(o.FileType()); });
    step([&] { SrcFileLocationName(o.SrcFileLocationName()); });
    step([&] { FileSize(o.FileSize()); });
    step([&] { BitDepth(o.BitDepth()); });
    // The picture size must precede the display size, since its setters overwrite that too: 640
    // followed by a ShowWidth of 320 ends at 320, while the reverse order would end at 640.
    step([&] { ImageWidth(o.ImageWidth()); });
    step([&] { ImageHeight(o.ImageHeight()); });
    step([&] { ShowWidth(o.ShowWidth()); });
    step([&] { ShowHeight(o.ShowHeight()); });
    step([&] { Alignment(o.Alignment()); });
    step([&] { BorderSize(o.BorderSize()); });
    step([&] { HorizontalSpacing(o.HorizontalSpacing()); });
    step([&] { VerticalSpacing(o.VerticalSpacing()); });
}

void CMediaFileInfo::PageCookies(const std::string& host, std::vector<std::string> cookies) {
    cookieHost_ = host;
    cookies_ = std::move(cookies);
}

void CMediaFileInfo::AttachFramework(CFramework& framework) {
    LoadSettings(framework.Config(), framework.Path());
    // Set only once the settings are loaded, so a load that throws leaves the former framework in
    // place.
    framework_ = &framework;
}

// Afterwards a page address is no longer qualified, and a method of AUTO is returned as it is
// stored.
void CMediaFileInfo::ReleaseReferences() {
    framework_ = nullptr;
    autoUploadService_.reset();
    automaticUpload_.reset();
}

std::string CMediaFileInfo::ServiceName() const {
    if (serviceName_.empty()) serviceName_ = "CMediaFileInfo";
    return serviceName_;
}

void CMediaFileInfo::AvailableService(const std::shared_ptr<IService>& service) {
    if (!service || service->ServiceName() != "CAutoUploadService") return;
    // The object behind the service is preferred, and the service itself is kept when it has none.
    autoUploadService_ = service->ServiceObject() ? service->ServiceObject() : service;
    // Replaces the stored AUTO by the service's method, so AUTO does not return when the service
    // goes away. An empty answer becomes "FTP" in the setter.
    if (vb::UCase(transferMethod_) == "AUTO") TransferMethod(vb::UCase(AutoUploadMethod()));
}

void CMediaFileInfo::UnavailableService(const std::shared_ptr<IService>& service) {
    if (service && service->ServiceName() == "CAutoUploadService") autoUploadService_.reset();
}

std::shared_ptr<IService> CMediaFileInfo::ServiceObject() {
    // Needs a record owned by a shared_ptr; otherwise shared_from_this throws.
    return std::static_pointer_cast<CMediaFileInfo>(shared_from_this());
}

}  // namespace scrivane
