// CMediaFileInfo_settings.cpp - the settings of the "mediafiles" feature read from the editor's
// configuration into the record, once, when the media feature attaches the framework.
//
// Values of an element that is disabled or has no children fall back to false, 0 or empty; the
// defaults of the configuration apply to attributes and texts missing inside an element that is
// read. The record never writes the configuration back.
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/EncryptString.h"
#include "editor/foundation/Path.h"
#include "editor/media/CConnection.h"
#include "editor/media/CMediaFileInfo.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/Registry.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

constexpr const char* kDefaultExtensions = "gif,jpg,png,jpeg,jif,bmp";

// A port text as a number (1 to 65535, held in 16 bits); a text that is no number or no port is
// taken as 0 (the service's default port) rather than ending the reading of the settings.
std::int16_t PortText(const std::string& text) {
    auto v = vb::parseNumber(vb::Trim(text));
    return v ? CConnection::PortValue(vb::Round(*v)) : 0;
}

// "user" or "password" under the current level, unscrambled unless its "encrypted" switch is off.
std::string StoredText(CConfigStore& store, const char* option) {
    std::string text = store.OptionText(option);
    // A missing switch counts as on, so a text stored unscrambled has to say so in the
    // configuration.
    return store.OptionSwitch("encrypted", true, option) ? CMediaFileInfo::DecodeStoredText(text)
                                                         : CMediaFileInfo::PlainStoredText(text);
}

}  // namespace

// The key is worked out with the help of the registry, so a text can be read back where the same
// key is found.
std::string CMediaFileInfo::DecodeStoredText(const std::string& text) {
    return modEncryptString::EncryptString(false, text, modEncryptString::ScrambleKey(platform::win32::Registry()));
}

// LoadSettings calls this before it reads an enabled feature and later sets the same values again
// from what it read, so these defaults last when the method is called by itself.
void CMediaFileInfo::SetDefaultSettings() {
    ValidExtensions(kDefaultExtensions);
    MaxFileSizeK(0);
    TransferMethod("FTP");
    AllowSubDirectories(false);
    UsePassV(true);
    ConfirmBeforeUpload(true);
    TransferRoot("/");
    Port(0);
    FWUsePassV(false);
}

// Reads into local variables first and writes the record at the end. A disabled feature therefore
// resets the settings to false, 0 or empty instead of keeping the earlier ones. Without a store
// the record is left as it is; without a path the host name and the path tokens are skipped.
void CMediaFileInfo::LoadSettings(CConfigStore* store, CPath* path) {
    if (!store) return;
    store->Feature("features");

    bool rootToBaseURL = false, subdir = false, pasv = false, allowUpload = false, confirmation = false;
    bool allowOverride = false, resolve = false, fwUse = false, fwPasv = false;
    std::string validExt, type, xfer, user, password, proxy, domain, xferDir, webRoot, defSource, resolveValue,
        resolveSrc, fwUser, fwPassword, fwProxy;
    std::int16_t maxSize = 0, port = 0, fwPort = 0;

    if (store->OptionSwitch("enabled", true, "mediafiles")) {
        SetDefaultSettings();
        ConfigLevelRef media;
        // Entering an element makes the reads that follow relative to it, so a level that was
        // entered has to be left again before the next element is read.
        if (store->EnterOption(media, "mediafiles")) {
            validExt = store->OptionText("validext");
            if (validExt.empty()) validExt = kDefaultExtensions;
            const std::string maxText = store->OptionText("maxsizek");
            // Four digits, at most 9999, fit the 16-bit field. A longer text is not converted and
            // the size stays 0.
            if (vb::Len(maxText) < 5) maxSize = static_cast<std::int16_t>(vb::Val(maxText));
            type = store->OptionAttribute("type", "FTP", "transport", true);
            const std::string upper = vb::UCase(type);
            // The known methods are put in capitals because the record compares them exactly, as
            // in "FTP"; another text is kept as written.
            if (upper == "FILE" || upper == "FTP" || upper == "AUTO" || upper == "POST") type = upper;
            TransferMethod(type);

            if (store->OptionSwitch("enabled", true, "transport")) {
                subdir = store->OptionSwitch("subdir", true, "transport");
                pasv = store->OptionSwitch("pasv", true, "transport");
                allowUpload = store->OptionSwitch("allowupload", true, "transport");
                confirmation = store->OptionSwitch("confirmation", true, "transport");
                xfer = store->OptionAttribute("xfer", "binary", "transport");
                ConfigLevelRef transport;
                if (store->EnterOption(transport, "transport")) {
                    user = StoredText(*store, "username");
                    password = StoredText(*store, "password");
                    proxy = store->OptionText("proxyserver");
                    domain = store->OptionText("domain");
                    xferDir = store->OptionAttribute("src", "", "xferdir", true);
                    webRoot = store->OptionAttribute("src", "", "webroot", true);
                    defSource = store->OptionAttribute("src", "", "defsource", true);
                    port = PortText(store->OptionText("port"));
                    resolveValue = store->OptionAttribute("value", "full", "resolvemethod");
                    resolveSrc = store->OptionAttribute("src", "", "resolvemethod", true);
                    allowOverride = store->OptionSwitch("allowoverride", false, "resolvemethod");
                    resolve = store->OptionSwitch("resolve", true, "resolvemethod");
                    rootToBaseURL = store->OptionSwitch("value", false, "roottobaseurl");
                    store->LeaveOption(transport);
                }
                if (domain.empty() && path) {
                    domain = path->Hostname();
                    const long scheme = vb::InStr(domain, "://", vb::CompareMode::Text);
                    const long drive = vb::InStr(domain, ":\\\\");
                    if (scheme > 0)
                        domain = vb::Mid(domain, scheme + 3);
                    else if (drive > 0)
                        domain = vb::Mid(domain, drive + 3);
                }
            }

            if (store->OptionSwitch("enabled", true, "firewall")) {
                // The switch is on when missing, so the firewall is used when the configuration
                // turns "ignore" off explicitly.
                fwUse = !store->OptionSwitch("ignore", true, "firewall");
                fwPasv = store->OptionSwitch("pasv", false, "firewall");
                ConfigLevelRef firewall;
                if (store->EnterOption(firewall, "firewall")) {
                    fwUser = store->OptionText("username");
                    fwPassword = store->OptionText("password");
                    fwProxy = store->OptionText("proxyserver");
                    fwPort = PortText(store->OptionText("port"));
                    store->LeaveOption(firewall);
                }
            }
            store->LeaveOption(media);
        }
    }

    RootToBaseURL(rootToBaseURL);
    ValidExtensions(validExt);
    MaxFileSizeK(maxSize);
    TransferMethod(type);
    AllowSubDirectories(subdir);
    UsePassV(pasv);
    AllowUpload(allowUpload);
    ConfirmBeforeUpload(confirmation);
    XferType(xfer);
    ShowResolutionOverride(allowOverride);
    EnablePathResolution(resolve);
    // The tokens are replaced before the roots are set, because TransferRoot and WebRoot derive
    // other values from the text they receive.
    if (path) {
        path->ReplacePathTokens(xferDir);
        path->ReplacePathTokens(webRoot);
    }
    // Comes before WebRoot: while the web root is empty or equal to the old transfer root, this
    // call changes it too, and a configured web root must be able to replace that value.
    TransferRoot(xferDir);
    DefSourceDir(defSource);
    LoginName(user);
    Password(password);
    ProxyServer(proxy);
    Domain(domain);
    Port(port);
    // Needs the domain set above, since a web root such as "/pics" is completed with it. An empty
    // one leaves the web root as TransferRoot made it.
    if (!webRoot.empty()) WebRoot(webRoot);
    FWUse(fwUse);
    FWUsePassV(fwPasv);
    FWLoginName(fwUser);
    FWPassword(fwPassword);
    FWProxyServer(fwProxy);
    FWPort(fwPort);
    // When the transport element was not read this is empty, and ResolvedPathFor then falls
    // through to the full address.
    ResolveMethod(resolveValue);
    // Skipped when empty, so that BaseURL can still fill in the resolve path.
    if (!resolveSrc.empty()) ResolvePath(resolveSrc);
}

}  // namespace scrivane
