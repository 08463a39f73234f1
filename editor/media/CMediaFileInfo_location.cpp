// CMediaFileInfo_location.cpp - a location taken apart into the pieces the addresses are built
// from: web addresses, local files sent by FTP, other local files and network paths, and the
// folder normalization they share.
#include "editor/foundation/FileFunctions.h"
#include "editor/media/CConnection.h"
#include "editor/media/CMediaFileInfo.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

// The port is kept in the record's 16-bit form; the address builders turn it back with
// CConnection::PortNumber before writing it.
std::int16_t PortNumber(const std::string& text) { return CConnection::PortValue(vb::Val(text)); }

// Scheme and host go (an address), or a drive or a server name (the path keeps its "/").
std::string WithoutHost(std::string path) {
    if (path.find("://") != std::string::npos) return CMediaFileInfo::PathAfterHost(path);
    if (vb::Mid(path, 2, 1) == ":" || path.rfind("//", 0) == 0) {
        // "C:/pics/a.gif" becomes "/pics/a.gif". "//server/share/a.gif" first becomes
        // "server/share/a.gif" and then loses everything before its first slash, leaving
        // "/share/a.gif".
        path = vb::Mid(path, 3);
        if (auto slash = path.find('/'); slash != std::string::npos) path.erase(0, slash);
    }
    return path;
}

}  // namespace

// Fills the web protocol, host, folder and port from an address. One without a scheme changes
// nothing, and an empty scheme or host leaves the earlier value.
void CMediaFileInfo::ParseBaseURL(const std::string& address) {
    try {
        if (address.find("://") == std::string::npos) return;
        std::string scheme, host, port, path, query;
        // A file name is added because NormalizeDirectory is told below to drop the last segment;
        // without it the last folder of the address would be taken for the file.
        modFileFunctions::ParseURL(modFileFunctions::JoinURL(address, "temp.gif"), scheme, host, port, path, query);
        if (!scheme.empty()) webProtocol_ = scheme + "//";
        if (!host.empty()) webHost_ = host;
        std::string name;
        webDirectory_ = NormalizeDirectory(path, name, true, "");
        webPort_ = PortNumber(port);
    } catch (...) {
        platform::com::passOver("the file keeps its web location");
    }
}

// Fills the pieces from which FullRemotePath and FullTransferPath build their addresses. It has to
// run again whenever the location, the base or a root it reads has changed.
void CMediaFileInfo::SplitLocation() {
    try {
        // The base comes first so that the branches below can overwrite it. A web location without
        // a scheme replaces the folder and keeps the host and port of the base.
        ParseBaseURL(baseURL_);
        fileName_.clear();
        const std::string& location = srcFileLocationName_;
        if (auto q = location.find('?'); q != std::string::npos)
            queryString_ = "?" + vb::Trim(location.substr(q + 1));
        else
            queryString_.clear();
        std::string unused;
        // A full address is tested for first, so it is split as one even when the record is marked
        // local.
        if (location.find("://") != std::string::npos) {
            std::string scheme, host, port, path, query;
            modFileFunctions::ParseURL(location, scheme, host, port, path, query);
            if (!scheme.empty()) webProtocol_ = scheme + "//";
            if (!host.empty()) webHost_ = host;
            webDirectory_ = NormalizeDirectory(path, fileName_, true, "");
            webPort_ = PortNumber(port);
        } else if (!isLocal_) {
            webDirectory_ = NormalizeDirectory(location, fileName_, true, "");
        } else if (TransferMethod() == "FTP") {
            // Just the file name is taken from a local file sent by FTP. Its folders on this
            // machine mean nothing on the server, so the folders come from the web root and the
            // transfer root.
            NormalizeDirectory(location, fileName_, true, "");
            if (webRoot_.find("://") != std::string::npos) {
                webHost_ = modFileFunctions::GetHostPart(webRoot_, true);
                webDirectory_ = NormalizeDirectory(webRoot_, unused, false, "");
            } else {
                // A web root without a scheme names no host, so the host of the base URL is used.
                webHost_ = modFileFunctions::GetHostPart(baseURL_, false);
                webDirectory_ = webRoot_;
            }
            if (auto at = transferRoot_.find("://"); at != std::string::npos) {
                transferProtocol_ = transferRoot_.substr(0, at + 3);
                domain_ = modFileFunctions::GetHostPart(transferRoot_, true);
                transferDirectory_ = NormalizeDirectory(transferRoot_, unused, false, "");
            } else {
                transferProtocol_ = "FTP://";
                // A domain already set is kept; the host of the base fills in when there is none.
                if (domain_.empty()) domain_ = modFileFunctions::GetHostPart(baseURL_, false);
                if (auto s = domain_.find("://"); s != std::string::npos) domain_.erase(0, s + 3);
                transferDirectory_ = transferRoot_;
            }
        } else if (location.rfind("//", 0) == 0) {
            // A network path: the server name, then the share and the folders.
            std::string rest = location.substr(2);
            auto slash = rest.find('/');
            if (slash == std::string::npos) {
                fileName_ = "invalid_format";
            } else {
                // "//srv/share/a.gif" gives the host "srv", the folder "/share" and the file
                // "a.gif".
                webDirectory_ = NormalizeDirectory(rest.substr(slash), fileName_, true, "");
                webHost_ = rest.substr(0, slash);
            }
        } else {
            // For a file on a drive the host field holds the drive, such as "C:", and the folder
            // comes from the transfer root rather than from the file's own place.
            if (vb::Mid(location, 2, 1) == ":")
                webHost_ = vb::Left(location, 2);
            else if (vb::Mid(ControlFolder, 2, 1) == ":")
                webHost_ = vb::Left(ControlFolder, 2);  // the drive the control was loaded from
            NormalizeDirectory(location, fileName_, true, "");
            webDirectory_ = NormalizeDirectory(transferRoot_, unused, false, "");
        }
        // FullRemotePath writes queryString_ after the file name, so a name that still carries its
        // "?" would get the query twice.
        if (fileName_.find('?') != std::string::npos) queryString_.clear();
        // The host part of the base can arrive with its scheme, and webProtocol_ is put before the
        // host later, so a scheme left here would appear twice.
        if (auto s = webHost_.find("://"); s != std::string::npos) webHost_.erase(0, s + 3);
    } catch (...) {
        platform::com::passOver("the file's location is set as far as it went");
    }
}

std::string CMediaFileInfo::NormalizeDirectory(const std::string& given, std::string& fileName, bool hasFile,
                                               const std::string& baseGiven) const {
    std::string path = given;
    if (vb::Len(path) > 2 && path.back() == '/') path.pop_back();
    path = ReplaceChar(path, '\\', '/');
    path = WithoutHost(path);

    std::vector<std::string> segments = vb::Split(path, "/");
    // The last segment is left out when it is the file. The test for an empty list keeps the end
    // from moving before the beginning.
    std::vector<std::string> folder(segments.begin(), segments.end() - (hasFile && !segments.empty() ? 1 : 0));
    bool dots = false;
    for (const auto& s : folder)
        if (s == ".." || s == ".") dots = true;

    // A base given by the caller comes first. A local file has none, the method GIVEN uses
    // resolvePath_, and other methods use the base URL.
    std::string base;
    if (!vb::Trim(baseGiven).empty())
        base = vb::Trim(baseGiven);
    else if (isLocal_)
        base.clear();
    else if (resolveMethod_ != "GIVEN")
        base = vb::Trim(baseURL_);
    else
        base = resolvePath_;
    base = WithoutHost(ReplaceChar(base, '\\', '/'));
    if (vb::Len(base) > 2 && base.back() == '/') base.pop_back();
    const std::vector<std::string> baseSegments = vb::Split(base, "/");
    const long baseLast = static_cast<long>(baseSegments.size()) - 1;

    std::string result;
    if (dots && baseLast >= static_cast<long>(folder.size())) {
        if (!folder.empty() && folder.front() != "." && baseLast == 1) {
            result = "/";
        } else {
            // k marks the last base segment still kept. For "../x.gif" against "/a/b/c" it starts
            // at 3, the ".." takes it to 2, and the segments a and b remain.
            long k = baseLast;
            std::size_t stop = 0;
            for (; stop < folder.size(); ++stop) {
                const std::string& s = folder[stop];
                if (s.empty() || s == ".") continue;
                if (s == ".." || (k >= 0 && s == baseSegments[static_cast<std::size_t>(k)])) {
                    --k;
                    continue;
                }
                break;
            }
            // Enough ".." segments make k negative, and then nothing of the base is added.
            for (long i = 0; i <= k && i <= baseLast; ++i)
                if (!baseSegments[static_cast<std::size_t>(i)].empty()) result = modFileFunctions::JoinURL(result, baseSegments[static_cast<std::size_t>(i)]);
            for (std::size_t i = stop; i < folder.size(); ++i)
                if (!folder[i].empty()) result = modFileFunctions::JoinURL(result, folder[i]);
        }
    } else {
        // A path without a leading slash is placed under the base; one with it stands by itself.
        if (path.empty() || path.front() != '/') {
            result = base;
            for (const auto& s : folder) result = modFileFunctions::JoinURL(result, s);
        } else {
            for (const auto& s : folder) result = modFileFunctions::JoinURL(result, s);
        }
        if (result.empty()) result = "/";
    }
    if (hasFile) fileName = segments.empty() ? std::string() : segments.back();
    return result;
}

}  // namespace scrivane
