// CMediaFileInfo_paths.cpp - the record's three addresses of a file (where it lies, where the
// transfer puts it, how the page refers to it), the setters of locations and roots, and the
// relative-path rules of the resolve methods FULL, HOST, LOCAL and GIVEN.
#include "editor/foundation/FileFunctions.h"
#include "editor/media/CConnection.h"
#include "editor/media/CMediaFileInfo.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

// Finds a scheme written with slashes or with two backslashes, as in "FILE:\\". "C:\pics" has a
// single backslash after the colon and does not count.
bool HasScheme(const std::string& text) {
    const std::string u = vb::UCase(text);
    return u.find(":\\\\") != std::string::npos || u.find("://") != std::string::npos;
}

// A result of ":" marks a path that starts with a drive letter; a text shorter than two characters
// gives an empty result.
std::string SecondChar(const std::string& text) { return vb::Mid(text, 2, 1); }

}  // namespace

std::string CMediaFileInfo::ReplaceChar(const std::string& text, char c, char r) {
    std::string out = text;
    for (auto& ch : out)
        if (ch == c) ch = r;
    return out;
}

std::string CMediaFileInfo::FixRemotePath(const std::string& strPath) const { return ReplaceChar(strPath, '\\', '/'); }

std::string CMediaFileInfo::FixLocalPath(const std::string& strPath) const {
    std::string p = strPath;
    const std::string head = vb::UCase(vb::Left(p, 7));
    if (head == "FILE://" || head == "FILE:\\\\") {
        p.erase(0, 7);
        p.erase(0, p.find_first_not_of('/') == std::string::npos ? p.size() : p.find_first_not_of('/'));
        p.erase(0, p.find_first_not_of('\\') == std::string::npos ? p.size() : p.find_first_not_of('\\'));
    }
    return ReplaceChar(p, '/', '\\');
}

// Judges by the text alone, not by isLocal_: a file address, a network path or a drive is not on
// the web. A relative path such as "pics/a.gif" is, and so is an empty location.
bool CMediaFileInfo::IsWebLocation() const {
    const std::string& s = srcFileLocationName_;
    if (vb::UCase(vb::Left(s, 5)) == "FILE:") return false;
    if (s.starts_with("//") || s.starts_with("\\\\")) return false;
    return SecondChar(s) != ":";
}

void CMediaFileInfo::SrcFileLocationName(const std::string& v) {
    if (v.empty()) return;
    try {
        // Stored with forward slashes, which the tests for "//" and "://" rely on; the getter puts
        // the backslashes back for a local file.
        srcFileLocationName_ = FixRemotePath(vb::Trim(v));
        // A location already written from the base URL is not joined to it a second time (the
        // IsLocal setter writes the stored location again).
        if (IsWebLocation() && rootToBaseURL_ && !(baseURL_.size() && srcFileLocationName_.starts_with(baseURL_)))
            srcFileLocationName_ = modFileFunctions::JoinURL(baseURL_, srcFileLocationName_);
        RefreshFileFacts();
    } catch (...) {
        platform::com::passOver("the file's facts are refreshed at the next change");
    }
}

// The setter ignores empty text, so emptying the location needs this separate method.
void CMediaFileInfo::ClearLocation() {
    srcFileLocationName_.clear();
    RefreshFileFacts();
}

std::string CMediaFileInfo::SrcFileLocationName() const {
    if (isLocal_) return FixLocalPath(srcFileLocationName_);
    if (rootToBaseURL_ && srcFileLocationName_.starts_with(baseURL_)) {
        std::string rest = srcFileLocationName_.substr(baseURL_.size());
        if (!rest.starts_with("/")) rest = "/" + rest;
        return rest;
    }
    return srcFileLocationName_;
}

void CMediaFileInfo::WebRoot(const std::string& given) {
    if (given.empty()) return;
    std::string v = vb::Trim(given);
    const std::string protocol = webProtocol_.empty() ? "http://" : webProtocol_;
    if (!v.starts_with("/")) {
        if (!HasScheme(v)) v = protocol + v;
    } else {
        v = protocol + modFileFunctions::JoinURL(domain_.empty() ? webHost_ : domain_, v);
    }
    webRoot_ = v;
}

void CMediaFileInfo::TransferRoot(const std::string& v) {
    // The web root follows the transfer root until it is given a value of its own. The comparison
    // needs the old transfer root, so it has to come before the assignment below.
    if (webRoot_.empty() || webRoot_ == transferRoot_) webRoot_ = v;
    transferRoot_ = v;
}

void CMediaFileInfo::DefSourceDir(const std::string& v) { defSourceDir_ = FixLocalPath(v); }

void CMediaFileInfo::BaseURL(const std::string& v) {
    if (v.empty()) return;
    // The resolve path follows the base in the same way, as long as it is empty or equal to the
    // old base; this too must run before baseURL_ changes.
    if (resolvePath_.empty() || resolvePath_ == baseURL_) resolvePath_ = v;
    baseURL_ = v;
    ParseBaseURL(v);
    // The parts of a location already set follow from it, not from the base: split it again, so
    // that writing the base (the same one, too) never changes the location's address.
    if (!srcFileLocationName_.empty()) SplitLocation();
}

// Without a base there is nothing to be relative to, so full addresses are made. The chosen method
// stays stored and takes effect once a base is set.
std::string CMediaFileInfo::ResolveMethod() const { return baseURL_.empty() ? "FULL" : resolveMethod_; }

// Kept trimmed and in capitals because it is compared exactly with "HOST", "LOCAL" and "GIVEN".
void CMediaFileInfo::ResolveMethod(const std::string& v) { resolveMethod_ = vb::UCase(vb::Trim(v)); }

// Builds the address from the pieces SplitLocation left, except for the method FILE. It sets
// webProtocol_ when that is empty, so even reading an address can change the record.
std::string CMediaFileInfo::FullRemotePath() {
    if (TransferMethod() != "FILE") {
        if (webProtocol_.empty()) webProtocol_ = "HTTP://";
        std::string host = webHost_;
        // Tested against 0 rather than for being positive: a port above 32767 does not fit a
        // signed 16-bit field as a positive number. Zero means the default port and is left out.
        if (webPort_ != 0) host += ":" + std::to_string(CConnection::PortNumber(webPort_));
        return modFileFunctions::JoinURL(modFileFunctions::JoinURL(modFileFunctions::JoinURL(webProtocol_, host), webDirectory_), fileName_) + queryString_;
    }
    // With the method FILE, a picture that already lies on the web keeps its address.
    if (vb::UCase(vb::Left(srcFileLocationName_, 4)) == "HTTP") return srcFileLocationName_;
    std::string address = FixLocalPath(modFileFunctions::JoinURL(transferRoot_, fileName_) + queryString_);
    // A network path brings two backslashes of its own and a drive brings none, hence the two
    // prefixes: "C:/site" gives "FILE:\\\C:\site\a.gif" and "//srv/site" gives
    // "FILE:\\srv\site\a.gif".
    return (SecondChar(transferRoot_) == ":" ? "FILE:\\\\\\" : "FILE:") + address;
}

// Relies on the transfer protocol and folder that SplitLocation writes for a local file sent by
// FTP, so that split has to come first.
std::string CMediaFileInfo::FullTransferPath() const {
    return modFileFunctions::JoinURL(modFileFunctions::JoinURL(modFileFunctions::JoinURL(transferProtocol_, domain_), transferDirectory_), fileName_);
}

std::string CMediaFileInfo::RemotePathFileName() const { return modFileFunctions::JoinURL(transferRoot_, fileName_); }

std::string CMediaFileInfo::WebPathName() { return WebPathFor(ResolveMethod()); }

// Chooses how the page refers to the file. With path resolution off the stored location is used.
// FILE, AUTO and a local file sent by POST get the full address. The rest are resolved by the
// method, which for transfers other than POST also requires that the file lies on the host of the
// base.
std::string CMediaFileInfo::WebPathFor(const std::string& method) {
    std::string result;
    try {
        const std::string transfer = TransferMethod();
        if (!enablePathResolution_) {
            result = srcFileLocationName_;
            if (IsWebLocation() && rootToBaseURL_) result = modFileFunctions::JoinURL(baseURL_, srcFileLocationName_);
            return result;
        }
        if (transfer == "POST" && !isLocal_) return ResolvedPathFor(method);
        if (transfer == "FILE" || transfer == "AUTO" || transfer == "POST") return FullRemotePath();
        if (WebHostIsBaseHost()) return ResolvedPathFor(method);
        return ResolveDocumentPath(srcFileLocationName_);
    } catch (...) {
        platform::com::passOver("the file's path reads as empty");
    }
    return result;
}

std::string CMediaFileInfo::ResolvedPathFor(const std::string& method) {
    if (method == "HOST") return modFileFunctions::JoinURL(webDirectory_, fileName_) + queryString_;
    if (method == "LOCAL") return HostRelativePath(FullRemotePath(), baseURL_);
    if (method == "GIVEN") return RelativePath(resolvePath_, FullRemotePath());
    return FullRemotePath();
}

// The order of the tests matters: a path from the root or with a scheme is recognized before it is
// compared with resolvePath_. When resolvePath_ is empty that comparison holds for what is left,
// so the kind is GIVEN.
std::string CMediaFileInfo::PathResolveKind(const std::string& given) const {
    const std::string path = FixRemotePath(given);
    if (path.starts_with("/") && !path.starts_with("//")) return "HOST";
    if (HasScheme(path)) return "FULL";
    if (vb::UCase(vb::Left(path, vb::Len(resolvePath_))) == vb::UCase(resolvePath_)) return "GIVEN";
    return "LOCAL";
}

// Goes the other way from ResolvedPathFor and completes a relative path to an address. Whether
// this applies is judged by the record's stored location, not by the path passed in.
std::string CMediaFileInfo::ResolveDocumentPath(const std::string& path) {
    std::string result = path;
    try {
        const std::string transfer = TransferMethod();
        if (!IsWebLocation()) return path;
        if (!enablePathResolution_) return srcFileLocationName_;
        if (transfer == "FILE" || transfer == "AUTO" || transfer == "POST") return path;
        const std::string kind = PathResolveKind(path);
        if (kind == "FULL") return path;
        if (kind == "HOST") {
            result = modFileFunctions::JoinURL(webHost_, path);
            // SplitLocation stores the host without its scheme, so one is added here.
            if (!HasScheme(result)) result = modFileFunctions::JoinURL("HTTP://", result);
            return result;
        }
        if (kind == "LOCAL") return modFileFunctions::JoinURL(baseURL_, path);
        return modFileFunctions::JoinURL(resolvePath_, path);
    } catch (...) {
        platform::com::passOver("the resolved path reads as empty");
    }
    return result;
}

std::string CMediaFileInfo::PathAfterHost(const std::string& address) {
    std::string host = modFileFunctions::GetHostPart(address, false);
    std::string rest = !host.empty() && address.starts_with(host) ? address.substr(host.size()) : address;
    if (!rest.starts_with("/")) rest = "/" + rest;
    return rest;
}

// Compares scheme, host and port together, ignoring case, so the same host under another scheme or
// port counts as a different one.
bool CMediaFileInfo::WebHostIsBaseHost() const {
    std::string mine = modFileFunctions::JoinURL(webProtocol_, webHost_);
    if (webPort_ != 0) mine += ":" + std::to_string(CConnection::PortNumber(webPort_));
    return vb::UCase(mine) == vb::UCase(modFileFunctions::GetHostPart(baseURL_, false));
}

// Hosts are cut off and not compared, so the result makes sense when both addresses lie on the
// same host. The base is taken as a folder to its last segment.
std::string CMediaFileInfo::RelativePath(const std::string& baseGiven, const std::string& targetGiven) {
    std::string result;
    try {
        std::string base = ReplaceChar(baseGiven, '\\', '/');
        std::string target = ReplaceChar(targetGiven, '\\', '/');
        if (base.find("://") != std::string::npos) base = PathAfterHost(base);
        if (target.find("://") != std::string::npos) target = PathAfterHost(target);
        const auto b = vb::Split(base, "/");
        const auto t = vb::Split(target, "/");
        const long bLast = static_cast<long>(b.size()) - 1, tLast = static_cast<long>(t.size()) - 1;
        long i = 0;
        const long limit = std::min(bLast, tLast);
        while (i <= limit && vb::UCase(b[static_cast<std::size_t>(i)]) == vb::UCase(t[static_cast<std::size_t>(i)])) ++i;
        // Each folder of the base below the common part costs one "../". The empty segment left by
        // a trailing slash is skipped, so "/docs" and "/docs/" give the same result.
        for (long k = i; k <= bLast; ++k)
            if (!b[static_cast<std::size_t>(k)].empty()) result += "../";
        // Stops before the last segment, which is the file name and is added below without a slash
        // after it.
        for (long k = i; k < tLast; ++k)
            if (!t[static_cast<std::size_t>(k)].empty()) result += t[static_cast<std::size_t>(k)] + "/";
        if (tLast >= 0) result += t[static_cast<std::size_t>(tLast)];
    } catch (...) {
        platform::com::passOver("the relative path is made as far as it went");
    }
    return result;
}

std::string CMediaFileInfo::HostRelativePath(const std::string& path, const std::string& base) const {
    std::string result;
    try {
        if (vb::UCase(modFileFunctions::GetHostPart(path, false)) == vb::UCase(modFileFunctions::GetHostPart(base, false))) return RelativePath(base, path);
        std::string p, b;
        // A base without a scheme can be compared with the path part alone, so the host is taken
        // off the path and both sides get a leading slash.
        if (!HasScheme(base)) {
            p = PathAfterHost(vb::Trim(path));
            b = vb::Trim(base);
            if (!b.starts_with("/")) b = "/" + b;
        } else {
            p = vb::Trim(path);
            b = vb::Trim(base);
        }
        if (p.starts_with(b)) {
            std::string rest = p.substr(b.size());
            // The slash between base and rest goes too; left in place, it would make the path
            // start at the root of the host.
            if (rest.starts_with("/")) rest.erase(0, 1);
            return rest;
        }
        return modFileFunctions::JoinURL(base, vb::Mid(path, vb::Len(base) + 1));
    } catch (...) {
        platform::com::passOver("the path reads as empty");
    }
    return result;
}

}  // namespace scrivane
