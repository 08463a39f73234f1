// HttpGetFile.h - CHttpGetFile: copies a file named by an "http:" or "https:" URL into the
// editor's local download folder.
//
// The configuration names remote files (toolbar images, for one) that must be present locally.
// A copy is made only where it is safe:
//  - the local folder is this user's private temporary folder (platform/win32 TempFiles), its
//    "downloads" folder;
//  - the local file must lie inside that folder, and an existing file there is replaced only when
//    an earlier download made it (the folder keeps a list of the files it made); any other file is
//    never written over;
//  - the reply must be a success (2xx) and arrive whole: an HTTP error status, a peer that stops
//    half way or a failed write answers failure and leaves the local file as it was (the body is
//    streamed to a temporary file that replaces the target only at the end).
// Transfers always have time-outs and follow redirects over http(s) only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform::net {
class HttpClient;
}
namespace platform::win32 {
class Registry;
}

namespace scrivane {

class CHttpGetFile {
public:
    // Result codes of GetFile besides 0 (success) and the transfer's own codes (12002 time-out,
    // 12005 bad URL, 12007 name not resolved, 12029 refused, 12030 peer stopped, 12157 secure
    // channel, 12158 write failed, 12999 other) and an HTTP status of 300-599.
    static constexpr std::int16_t kErrorAccessDenied = 5;       // local file outside the folder
    static constexpr std::int16_t kErrorFileExists = 80;        // a file the download did not make
    static constexpr std::int16_t kErrorInvalidParameter = 87;  // empty URL or local path
    static constexpr std::int16_t kErrorNotOpened = 12999;      // no transfer handle

    // `settings` is read for the fall-back folder (HKEY_LOCAL_MACHINE "Software\Norvak\Scrivane",
    // "ImageDirectory"); null uses the default settings root.
    explicit CHttpGetFile(const platform::win32::Registry* settings = nullptr);
    ~CHttpGetFile();
    CHttpGetFile(const CHttpGetFile&) = delete;
    CHttpGetFile& operator=(const CHttpGetFile&) = delete;

    bool InternetOpened() const { return client_ != nullptr; }

    // Downloads `remoteFile` into `localFile` (see the file comment); `secure` (or an "https:"
    // URL) fetches over https. 0 for success, else a code as above.
    std::int16_t GetFile(const std::string& remoteFile, const std::string& localFile, bool secure);
    // Makes every missing level of a folder path ("\" and "/" both separate); failures are silent.
    void EnsureTargetLocation(const std::string& localTarget);
    // The local folder for copied files (without a guaranteed trailing separator).
    void GetLocalFileDirectory(std::string& directory) const;

    // The plain file name a URL's last "/" segment gives: query and fragment cut off, characters
    // that cannot be in a name dropped; "download" when nothing usable is left.
    static std::string LocalNameForUrl(std::string_view url);
    // True when an earlier download made this file (so it may be replaced or deleted).
    bool IsDownloadedFile(const std::filesystem::path& file) const;

    void OpenInternet();
    void CloseInternet();

    // Time-outs of each transfer (defaults: 30 s to connect, 120 s in all).
    std::chrono::milliseconds connectTimeout{30'000};
    std::chrono::milliseconds totalTimeout{120'000};

private:
    std::filesystem::path folder() const;
    void remember(const std::filesystem::path& file) const;

    std::unique_ptr<platform::net::HttpClient> client_;
    const platform::win32::Registry* settings_ = nullptr;
    std::unique_ptr<platform::win32::Registry> ownSettings_;
};

}  // namespace scrivane
