// CDynamicFile.h - one media file at one location, and the move of a file there from another
// CDynamicFile: a copy on this machine or a network share ("FILE:", "\\"), an FTP upload through
// the object's own CConnection ("FTP:"), or an HTTP posting of the file's bytes as the whole body
// ("HTTP:", "HTTPS:", "ASP:"). A remote source is first fetched into the local working folder.
//
// Pairs are used: a source that names the file to read and a destination that does the work in
// CopyFileFromSource. Every transfer is whole or nothing where it arrives: a local copy and an FTP
// download are written beside their target and take its place only when complete, an FTP upload
// is renamed to its name only once the server has all of it, and the web host stores a posting
// only when its body arrived whole. A failure is a failure: a server that answers an FTP command
// or a posting with an error, a download that did not arrive (nothing stale is sent on), a name or
// folder that would leave the folder it names ("..", separators, control characters) - each ends
// the transfer with false and a reported number and text that the caller may read.
//
// Transfers run on the editor's window thread and block it; Progress, when set, is called as the
// bytes move and may let the window process its messages, and AbortTransfer (from such a message,
// the progress dialog's Cancel) stops the transfer in progress, which then ends as a failure with
// the number of a cancelled transfer and leaves nothing behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "editor/media/CConnection.h"
#include "platform/com/EventSource.h"

namespace scrivane {

class CMediaFileInfo;

class CDynamicFile {
public:
    CDynamicFile();
    ~CDynamicFile();
    CDynamicFile(const CDynamicFile&) = delete;
    CDynamicFile& operator=(const CDynamicFile&) = delete;

    CConnection& Connection() { return connection_; }
    const std::string& Protocol() const { return protocol_; }
    // Trimmed, upper-cased, ":" added (the text "\\" as it is); "FTP:" makes the connection an FTP
    // connection and "ASP:" an HTTP one. An empty text changes nothing.
    void Protocol(const std::string& v);
    std::int16_t FileType() const { return fileType_; }
    void FileType(std::int16_t v) { fileType_ = v; }
    std::int32_t FileSize() const { return fileSize_; }
    void FileSize(std::int32_t v) { fileSize_ = v; }
    // The location built from the parts; a write takes a location apart into them.
    std::string FilePathName() const;
    void FilePathName(const std::string& location);
    const std::string& FileName() const { return fileName_; }
    void FileName(const std::string& v) { fileName_ = v; }
    const std::string& PathName() const { return pathName_; }
    void PathName(const std::string& v) { pathName_ = v; }
    std::int32_t EstimatedDuration = 0;
    std::int32_t ConnectionSpeed = 0;
    std::int32_t TransferDuration = 0;
    bool busy = false;
    // "ASCII" or "BINARY"; "ASCII" in any case selects ASCII, anything else binary.
    std::string TransferMode() const { return ascii_ ? "ASCII" : "BINARY"; }
    void TransferMode(const std::string& v);

    static bool IsSupported(const std::string& protocol);
    // Stops the transfer in progress (see the file comment).
    void AbortTransfer() { abort_ = true; }
    // Makes the object the upload destination of the record.
    void AssignMediaDestFile(CMediaFileInfo& record);
    // A local path the file can be read from, fetched first when it is remote; "" when there is
    // none (a fetch that failed gives "", never the path of a file it did not fetch).
    std::string GoodSourceFilePath();
    bool CopyFileFromSource(CDynamicFile& source);
    std::int16_t FileCount() const { return fileName_.empty() ? 0 : 1; }
    static void NormalizeSlashes(std::string& path);
    // The local working folder: this user's private temporary folder, its "media" folder.
    static std::string GetLocalFileDirectory();

    // New state, last error number; raised whenever the own connection's state changes.
    platform::com::EventSource<std::int32_t&, std::int16_t&> ConnectionStatus;

    // Bytes moved so far and the file's length; answering false stops the transfer as
    // AbortTransfer does.
    std::function<bool(std::int64_t done, std::int64_t total)> Progress;
    // The last failure reported by a transfer step: its number (never 0 after a failure) and text.
    std::int16_t LastErrorNumber() const { return reportNumber_; }
    const std::string& LastErrorText() const { return reportText_; }
    // True when the last transfer ended because it was stopped.
    bool Aborted() const { return aborted_; }

private:
    void ReportError(std::int32_t number, const std::string& text);
    // Opens the own connection for the service unless it is connected; true when this call opened
    // it (and so must close it), `connected` whether it is connected now.
    bool OpenFor(std::int32_t service, bool& connected);
    std::int16_t ChangeRemoteFolder();
    std::int16_t FtpDownload(std::string& localPath);
    std::int16_t FtpUpload(const std::string& localPath);
    std::int16_t HttpUpload(const std::string& localPath);
    std::int16_t LocalCopy(const std::string& sourcePath);
    bool Report(std::int64_t done, std::int64_t total);

    CConnection connection_;
    std::string protocol_;
    std::int16_t fileType_ = 0;
    std::int32_t fileSize_ = 0;
    std::string fileName_;
    std::string pathName_;
    bool ascii_ = false;
    bool abort_ = false;
    bool aborted_ = false;
    std::int16_t reportNumber_ = 0;
    std::string reportText_;
};

}  // namespace scrivane
