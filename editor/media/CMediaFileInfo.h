// CMediaFileInfo.h - the media record: one media file (a picture or a linked file) with its file
// facts and picture properties, and the settings of the "mediafiles" feature that say where such
// files come from, how they reach the web server and how their addresses are written into pages.
//
// One record lives as long as the editor control. The media feature attaches it to the framework
// (which reads the settings from the configuration), registers it as the service
// "CMediaFileInfo" and hands it to page scripts, which see the public members below by name
// (platform::com::Dispatch). Setters carry side effects: connection settings clear the proven-
// connection flag when they change, locations are split into their parts and refresh the file
// facts, roots and the base URL move the paths that follow them. The members of the record are
// spread over several files by topic: the record and its properties here and in
// CMediaFileInfo.cpp, the settings (CMediaFileInfo_settings.cpp), the addresses
// (CMediaFileInfo_paths.cpp), the splitting of locations (CMediaFileInfo_location.cpp), the HTML
// (CMediaFileInfo_html.cpp), the by-name access (CMediaFileInfo_byname.cpp) and the choosing
// and uploading of a file (CMediaFileInfo_upload.cpp).
//
// Failures: apart from LoadSettings, whose errors reach the caller, no member raises; file access,
// picture reading, access by name and the path helpers ignore their errors and leave what they
// had reached. Results of choosing and uploading are reported through Error. Passwords are held
// in memory only: never logged, never written back to the configuration, and never readable by a
// page script (the script face answers an empty text for them and takes writes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/Service.h"
#include "platform/com/Dispatch.h"

namespace platform::ui {
class CommonDialog;
class Form;
class MessageLoop;
}  // namespace platform::ui

namespace scrivane {

class CConfigStore;
class CFramework;
class CPath;
class frmUploadProgress;
class CMediaFileInfo;

// What the settings step needs of the two connection settings dialogs (the "Upload Login
// Information" dialog and the "File Access Options" dialog); the media feature plugs the real
// dialogs in. A dialog is made for one showing, initialized with the record and shown modally.
class IMediaOptionsDialog {
public:
    virtual ~IMediaOptionsDialog() = default;
    virtual platform::ui::Form& Form() = 0;
    virtual void Init(CMediaFileInfo& record, bool allowAdvanced) = 0;
    virtual bool OkClicked() const = 0;
    // The user asked for the advanced settings (the simple dialog only).
    virtual bool AdvancedClicked() const { return false; }
};

struct MediaOptionsDialogs {
    using Factory = std::function<std::unique_ptr<IMediaOptionsDialog>(platform::ui::MessageLoop&)>;
    Factory simple;    // "Upload Login Information"
    Factory advanced;  // "File Access Options"
};

class CMediaFileInfo : public platform::com::Dispatch, public IService {
public:
    CMediaFileInfo();
    ~CMediaFileInfo() override;
    CMediaFileInfo(const CMediaFileInfo&) = delete;
    CMediaFileInfo& operator=(const CMediaFileInfo&) = delete;

    // --- Public members (the script face), in their order --------------------------------------
    bool RootToBaseURL() const { return rootToBaseURL_; }
    void RootToBaseURL(bool v) { rootToBaseURL_ = v; }
    bool ShowResolutionOverride() const { return showResolutionOverride_; }
    void ShowResolutionOverride(bool v) { showResolutionOverride_ = v; }
    bool EnablePathResolution() const { return enablePathResolution_; }
    void EnablePathResolution(bool v) { enablePathResolution_ = v; }
    // Writes or reads the public property of that name (case does not matter); every failure is
    // swallowed: a read answers Empty, "", 0 or false.
    void setProperty(const std::string& name, const platform::com::Variant& value);
    platform::com::Variant getProperty(const std::string& name);
    // A Boolean gives "true" or "false", anything else its text.
    std::string getPropertyString(const std::string& name);
    // A Boolean gives 1 or 0, anything else its 32-bit value.
    std::int32_t getPropertyInteger(const std::string& name);
    bool getPropertyBoolean(const std::string& name);
    bool AllowUpload() const { return allowUpload_; }
    void AllowUpload(bool v) { allowUpload_ = v; }
    std::string FullRemotePath();
    std::string FullTransferPath() const;
    // The stored method when a base URL is set, else "FULL"; stored trimmed and upper-cased.
    std::string ResolveMethod() const;
    void ResolveMethod(const std::string& v);
    const std::string& ResolvePath() const { return resolvePath_; }
    void ResolvePath(const std::string& v) { resolvePath_ = v; }
    // True for the methods AUTO, FILE and POST (as read), else the stored flag.
    bool ValidConnection();
    void ValidConnection(bool v) { validConnection_ = v; }
    const std::string& XferType() const { return xferType_; }
    void XferType(const std::string& v) { xferType_ = v; }
    const std::string& Alignment() const { return alignment_; }
    void Alignment(const std::string& v) { alignment_ = v; }
    std::int16_t HorizontalSpacing() const { return horizontalSpacing_; }
    void HorizontalSpacing(std::int16_t v) { horizontalSpacing_ = v; }
    std::int16_t VerticalSpacing() const { return verticalSpacing_; }
    void VerticalSpacing(std::int16_t v) { verticalSpacing_ = v; }
    // The file's address for the page by the current resolve method; a write does nothing.
    std::string WebPathName();
    // TransferRoot joined with the file name; a write does nothing.
    std::string RemotePathFileName() const;
    const std::string& DefDestinationDir() const { return transferRoot_; }
    void DefDestinationDir(const std::string& v) { TransferRoot(v); }
    const std::string& Domain() const { return domain_; }
    void Domain(const std::string& v);
    bool IsValid() const { return validConnection_; }
    void IsValid(bool v) { validConnection_ = v; }
    std::int16_t Error() const { return error_; }
    void Error(std::int16_t v) { error_ = v; }
    bool IsLocal() const { return isLocal_; }
    // Stores the flag, then writes the stored location again (so it is split anew).
    void IsLocal(bool v);
    bool HandledInternally() const { return handledInternally_; }
    std::int16_t BitDepth() const { return bitDepth_; }
    void BitDepth(std::int16_t v) { bitDepth_ = v; }
    std::int16_t ImageHeight() const { return imageHeight_; }
    void ImageHeight(std::int16_t v);
    std::int16_t ImageWidth() const { return imageWidth_; }
    void ImageWidth(std::int16_t v);
    std::int16_t ShowHeight() const { return showHeight_; }
    void ShowHeight(std::int16_t v) { showHeight_ = v; }
    std::int16_t ShowWidth() const { return showWidth_; }
    void ShowWidth(std::int16_t v) { showWidth_ = v; }
    std::int32_t FileSize() const { return fileSize_; }
    void FileSize(std::int32_t v) { fileSize_ = v; }
    const std::string& FileType() const { return fileType_; }
    void FileType(const std::string& v) { fileType_ = v; }
    std::string SrcFileLocationName() const;
    void SrcFileLocationName(const std::string& v);
    // Forgets the location (the setter takes no empty one): the record names no file again.
    void ClearLocation();
    const std::string& FileTitle() const { return fileTitle_; }
    // Stores the text with its numeric character references decoded.
    void FileTitle(const std::string& v);
    std::int16_t BorderSize() const { return borderSize_; }
    void BorderSize(std::int16_t v) { borderSize_ = v; }
    const std::string& ValidExtensions() const { return validExtensions_; }
    // Stores the list normalized: " *.GIF, .Jpg,,png" becomes "gif,jpg,png".
    void ValidExtensions(const std::string& v);
    std::int16_t MaxFileSizeK() const { return maxFileSizeK_; }
    void MaxFileSizeK(std::int16_t v) { maxFileSizeK_ = v; }
    // The stored method; a stored "AUTO" reads as the automatic upload's effective method once
    // that service is known.
    std::string TransferMethod();
    void TransferMethod(const std::string& v);
    bool AllowSubDirectories() const { return allowSubDirectories_; }
    void AllowSubDirectories(bool v) { allowSubDirectories_ = v; }
    bool UsePassV() const { return usePassV_; }
    void UsePassV(bool v);
    bool ConfirmBeforeUpload() const { return confirmBeforeUpload_; }
    void ConfirmBeforeUpload(bool v) { confirmBeforeUpload_ = v; }
    const std::string& TransferRoot() const { return transferRoot_; }
    void TransferRoot(const std::string& v);
    const std::string& WebRoot() const { return webRoot_; }
    void WebRoot(const std::string& v);
    const std::string& DefSourceDir() const { return defSourceDir_; }
    void DefSourceDir(const std::string& v);
    const std::string& LoginName() const { return loginName_; }
    void LoginName(const std::string& v);
    const std::string& Password() const { return password_; }
    void Password(const std::string& v);
    const std::string& ProxyServer() const { return proxyServer_; }
    void ProxyServer(const std::string& v);
    std::int16_t Port() const { return port_; }
    void Port(std::int16_t v);
    bool FWUse() const { return fwUse_; }
    void FWUse(bool v);
    bool FWUsePassV() const { return fwUsePassV_; }
    void FWUsePassV(bool v);
    const std::string& FWLoginName() const { return fwLoginName_; }
    void FWLoginName(const std::string& v);
    const std::string& FWPassword() const { return fwPassword_; }
    void FWPassword(const std::string& v);
    const std::string& FWProxyServer() const { return fwProxyServer_; }
    void FWProxyServer(const std::string& v);
    std::int16_t FWPort() const { return fwPort_; }
    void FWPort(std::int16_t v);
    // The text after the last "."; "" without one.
    std::string FileExtension(const std::string& strFileName) const;
    // The text after the last "/" of the stored location.
    std::string FileProperName() const;
    // Every backslash of the stored location becomes "/".
    void MakeStandardPath();
    std::string FixRemotePath(const std::string& strPath) const;
    std::string FixLocalPath(const std::string& strPath) const;
    bool FileExistsLocally() const;
    std::int16_t PortFromProtocol() const { return port_; }
    // Reads a picture tag into the record (see CMediaFileInfo_html.cpp); the width and height of
    // its style may be moved into attributes of the given text.
    void UseHTMLString(std::string& strHtml);
    std::string RetrieveHTMLString(bool bAsIs = false);
    platform::com::ObjectRef AutomaticUpload() const { return automaticUpload_; }

    // --- Members for the editor's other classes -----------------------------------------------
    // Reads the settings from the framework's configuration store and path, then keeps it.
    void AttachFramework(CFramework& framework);
    CFramework* Framework() const { return framework_; }
    void AttachAutomaticUpload(platform::com::ObjectRef facade) { automaticUpload_ = std::move(facade); }
    // Copies the other record's settings and file facts through this record's setters.
    void CopyFrom(CMediaFileInfo* other);
    const std::string& BaseURL() const { return baseURL_; }
    void BaseURL(const std::string& v);
    const std::string& OtherAttributes() const { return otherAttributes_; }
    void OtherAttributes(const std::string& v) { otherAttributes_ = v; }
    static std::string FeatureName() { return "mediafiles"; }
    static std::string CommandName(std::int16_t index);
    // True unless the method (as read) is AUTO, FILE or POST.
    bool UsesConnection();
    void RefreshFileFacts();
    void ReadImageSize();
    void ReleaseReferences();
    static bool IsKnownTransferMethod(const std::string& method);

    // Settings (CMediaFileInfo_settings.cpp).
    void LoadSettings(CConfigStore* store, CPath* path);
    void SetDefaultSettings();
    static std::string DecodeStoredText(const std::string& text);
    static std::string PlainStoredText(const std::string& text) { return text; }

    // Addresses (CMediaFileInfo_paths.cpp).
    std::string WebPathFor(const std::string& method);
    std::string ResolvedPathFor(const std::string& method);
    std::string PathResolveKind(const std::string& path) const;
    std::string ResolveDocumentPath(const std::string& path);
    std::string HostRelativePath(const std::string& path, const std::string& base) const;
    static std::string RelativePath(const std::string& base, const std::string& target);
    static std::string PathAfterHost(const std::string& address);
    bool WebHostIsBaseHost() const;
    bool IsWebLocation() const;
    static std::string ReplaceChar(const std::string& text, char c, char r);

    // Locations (CMediaFileInfo_location.cpp).
    void ParseBaseURL(const std::string& address);
    void SplitLocation();
    std::string NormalizeDirectory(const std::string& path, std::string& fileName, bool hasFile,
                                   const std::string& base) const;

    // HTML (CMediaFileInfo_html.cpp).
    std::string RetrieveHTMLStringEx(bool bAsIs, bool bUseLocation);
    static std::string HTMLFileType(const std::string& html);
    static bool IsMediaHTML(const std::string& html) { return HTMLFileType(html) != "OTHER"; }
    void ParseImageTag(std::string& tag);
    static std::string OtherTagAttributes(const std::string& tag, const std::string& excluded);
    static std::string EncodeTitle(const std::string& text);
    static std::string DecodeCharRefs(const std::string& text);

    // Choosing and uploading (CMediaFileInfo_upload.cpp).
    bool BrowseLocalFile(platform::ui::CommonDialog& dialog, const std::string& filterTitle);
    bool IsValidExtension(const std::string& fileName) const;
    bool ShowSettingsDialog(CFramework* framework, bool noAdvanced);
    bool EditSettings() { return ShowSettingsDialog(framework_, false); }
    bool UploadFile(bool bAskSettings, bool bForce);
    // The connection settings dialogs, plugged in by the media feature; none: nothing is shown
    // and the settings count as confirmed.
    MediaOptionsDialogs OptionsDialogs;
    // The one upload progress dialog of the record, made on first use (with the framework's
    // message loop); null before that.
    frmUploadProgress* UploadProgressDialog() const { return uploadDialog_.get(); }

    // The page's cookies ("name=value" each) and the host they belong to. An HTTP transfer to that
    // host carries them (as the browser would), so the web server knows the administrator's
    // session; a transfer to any other host never does.
    void PageCookies(const std::string& host, std::vector<std::string> cookies);
    const std::string& PageCookieHost() const { return cookieHost_; }
    const std::vector<std::string>& PageCookieList() const { return cookies_; }

    // The parts of the location (CMediaFileInfo_location.cpp fills them).
    const std::string& WebProtocol() const { return webProtocol_; }
    const std::string& WebHost() const { return webHost_; }
    const std::string& WebDirectory() const { return webDirectory_; }
    const std::string& FileName() const { return fileName_; }
    std::int16_t WebPort() const { return webPort_; }
    const std::string& QueryString() const { return queryString_; }
    const std::string& TransferProtocol() const { return transferProtocol_; }
    const std::string& TransferDirectory() const { return transferDirectory_; }
    // The location as stored (before the read rules of SrcFileLocationName).
    const std::string& StoredLocation() const { return srcFileLocationName_; }
    // The folder the editor control was loaded from (a drive or a share on the original
    // platform); the FILE method takes its drive as the web host.
    std::string ControlFolder;

    // --- IService -------------------------------------------------------------------------------
    void Registration(CConfigStore*, CLocale*, CPath*) override {}
    void Unregistration() override { ReleaseReferences(); }
    std::string ServiceName() const override;
    void ServiceName(const std::string& name) override { serviceName_ = name; }
    std::string ParentFeature() const override { return FeatureName(); }
    void ParentFeature(const std::string&) override {}
    void AvailableService(const std::shared_ptr<IService>& service) override;
    void UnavailableService(const std::shared_ptr<IService>& service) override;
    std::shared_ptr<IService> ServiceObject() override;

    // --- Dispatch (the script face) --------------------------------------------------------------
    std::string typeName() const override { return "CMediaFileInfo"; }
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    friend class CMediaFileInfoTestAccess;
    void ClearConnection() { validConnection_ = false; }
    // Stores a connection setting; a value that differs clears the proven-connection flag.
    template <typename T>
    void SetConnectionValue(T& field, const T& v);
    void ShowUploadMessage(const char* id, const char* text);
    std::string AutoUploadMethod() const;

    mutable std::string serviceName_;
    std::shared_ptr<IService> autoUploadService_;
    CFramework* framework_ = nullptr;
    bool rootToBaseURL_ = false;
    bool handledInternally_ = false;
    std::int16_t error_ = 0;
    bool isLocal_ = false;
    std::int16_t imageWidth_ = 0;
    std::int16_t imageHeight_ = 0;
    std::string fileType_;
    std::int32_t fileSize_ = 0;
    std::int16_t bitDepth_ = 0;
    std::string validExtensions_;
    std::int16_t maxFileSizeK_ = 0;
    std::string transferMethod_;
    bool allowSubDirectories_ = false;
    bool usePassV_ = false;
    bool allowUpload_ = false;
    bool confirmBeforeUpload_ = false;
    std::string xferType_;
    std::string webRoot_;
    std::string srcFileLocationName_;
    std::string transferRoot_;
    std::string defSourceDir_;
    std::string loginName_;
    std::string password_;
    std::string proxyServer_;
    bool fwUse_ = false;
    bool fwUsePassV_ = false;
    std::string fwLoginName_;
    std::string fwPassword_;
    std::string fwProxyServer_;
    std::int16_t fwPort_ = 0;
    std::string fileTitle_;
    std::int16_t borderSize_ = 0;
    std::int16_t horizontalSpacing_ = 0;
    std::int16_t verticalSpacing_ = 0;
    std::string alignment_;
    std::int16_t showWidth_ = 0;
    std::int16_t showHeight_ = 0;
    std::string resolveMethod_;
    std::string resolvePath_;
    std::string baseURL_;
    std::string otherAttributes_;
    bool validConnection_ = false;
    bool enablePathResolution_ = true;
    bool showResolutionOverride_ = false;
    std::string webProtocol_;
    std::string webHost_;
    std::string webDirectory_;
    std::string fileName_;
    std::int16_t port_ = 0;
    std::int16_t webPort_ = 0;
    std::string queryString_;
    std::string transferProtocol_;
    std::string domain_;
    std::string transferDirectory_;
    platform::com::ObjectRef automaticUpload_;
    std::unique_ptr<frmUploadProgress> uploadDialog_;
    std::string cookieHost_;
    std::vector<std::string> cookies_;
};

}  // namespace scrivane
