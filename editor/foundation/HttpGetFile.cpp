// HttpGetFile.cpp - CHttpGetFile over the platform's HTTP client.
#include "editor/foundation/HttpGetFile.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/fso/Confinement.h"
#include "platform/net/HttpClient.h"
#include "platform/win32/Registry.h"
#include "platform/win32/TempFiles.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace fs = std::filesystem;

namespace {

// The list of files the downloads made, one name (relative to the folder) a line.
constexpr const char* kManifest = ".scrivane-downloads";

std::set<std::string> readManifest(const fs::path& folder) {
    std::set<std::string> names;
    std::ifstream in(folder / kManifest);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           platform::vb::StrComp(s.substr(0, prefix.size()), prefix, platform::vb::CompareMode::Text) == 0;
}

// The file's place relative to the folder, or "" when it lies outside it.
std::string inside(const fs::path& folder, const fs::path& file) {
    auto place = platform::fso::placeWithin(fs::absolute(folder), fs::absolute(file));
    return place ? place->generic_string() : "";
}

}  // namespace

CHttpGetFile::CHttpGetFile(const platform::win32::Registry* settings) : settings_(settings) {
    if (!settings_) {
        ownSettings_ = std::make_unique<platform::win32::Registry>();
        settings_ = ownSettings_.get();
    }
    OpenInternet();
}

CHttpGetFile::~CHttpGetFile() { CloseInternet(); }

void CHttpGetFile::OpenInternet() {
    try {
        client_ = std::make_unique<platform::net::HttpClient>();
    } catch (...) {
        client_.reset();
    }
}

void CHttpGetFile::CloseInternet() { client_.reset(); }

fs::path CHttpGetFile::folder() const {
    if (auto dir = platform::win32::privateTempFolder(platform::win32::systemTempBase())) return *dir / "downloads";
    if (auto v = settings_->queryString(platform::win32::HKEY_LOCAL_MACHINE, "Software\\Norvak\\Scrivane",
                                        "ImageDirectory");
        v && !v->empty())
        return fs::path(*v);
    return settings_->root() / "Images";
}

void CHttpGetFile::GetLocalFileDirectory(std::string& directory) const { directory = folder().string(); }

void CHttpGetFile::EnsureTargetLocation(const std::string& localTarget) {
    std::string p = localTarget;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty()) return;
    std::error_code ec;
    fs::create_directories(fs::path(p), ec);
}

std::string CHttpGetFile::LocalNameForUrl(std::string_view url) {
    std::size_t cut = url.find_first_of("?#");
    if (cut != std::string_view::npos) url = url.substr(0, cut);
    std::size_t slash = url.find_last_of("/\\");
    if (slash != std::string_view::npos) url = url.substr(slash + 1);
    std::string name;
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) continue;
        name += c;
    }
    if (name.empty() || name == "." || name == "..") name = "download";
    return name;
}

bool CHttpGetFile::IsDownloadedFile(const fs::path& file) const {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(file, ec))) return false;
    std::string rel = inside(folder(), file);
    return !rel.empty() && readManifest(folder()).count(rel) != 0;
}

void CHttpGetFile::remember(const fs::path& file) const {
    const fs::path dir = folder();
    std::string rel = inside(dir, file);
    if (rel.empty()) return;
    auto names = readManifest(dir);
    if (!names.insert(rel).second) return;
    auto tmp = platform::win32::createTempFile(dir, ".manifest-", ".tmp");
    if (!tmp) return;
    {
        std::ofstream out(*tmp, std::ios::trunc);
        for (const auto& n : names) out << n << '\n';
    }
    std::error_code ec;
    fs::rename(*tmp, dir / kManifest, ec);
    if (ec) fs::remove(*tmp, ec);
}

std::int16_t CHttpGetFile::GetFile(const std::string& remoteFile, const std::string& localFile, bool secure) {
    if (!client_) return kErrorNotOpened;
    if (remoteFile.empty() || localFile.empty()) return kErrorInvalidParameter;
    std::string url = remoteFile;
    if (secure && startsWithNoCase(url, "http:")) url = "https:" + url.substr(5);

    const fs::path dir = folder();
    const fs::path target(localFile);
    std::error_code ec;
    if (inside(dir, target).empty()) return kErrorAccessDenied;
    if (fs::is_symlink(fs::symlink_status(target, ec))) return kErrorFileExists;
    if (fs::exists(target, ec) && !IsDownloadedFile(target)) return kErrorFileExists;
    fs::create_directories(target.parent_path(), ec);
    auto part = platform::win32::createTempFile(target.parent_path(), ".download-", ".part");
    if (!part) return static_cast<std::int16_t>(platform::net::NetError::FileWrite);

    platform::net::HttpRequest request;
    request.url = url;
    request.bodyFile = part->string();
    request.followRedirects = true;
    request.connectTimeout = connectTimeout;
    request.totalTimeout = totalTimeout;
    request.userAgent = "Scrivane";
    platform::net::HttpResponse response;
    try {
        response = client_->send(request);
    } catch (...) {
        response.error = platform::net::NetError::Other;
    }
    if (!response.ok()) {
        fs::remove(*part, ec);
        return static_cast<std::int16_t>(response.error);
    }
    // An error page is not the file that was asked for.
    if (response.status < 200 || response.status > 299) {
        fs::remove(*part, ec);
        return static_cast<std::int16_t>(std::clamp(response.status, 300, 599));
    }
    fs::rename(*part, target, ec);
    if (ec) {
        fs::remove(*part, ec);
        return static_cast<std::int16_t>(platform::net::NetError::FileWrite);
    }
    remember(target);
    return 0;
}

}  // namespace scrivane
