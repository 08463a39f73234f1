// TextStream.cpp - reading whole files in their code page, and storing written text in one step.
#include "platform/fso/TextStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <random>

#include "platform/fso/FsoInternal.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Utf8.h"

namespace platform::fso {

namespace fs = std::filesystem;

namespace {

// Reads a whole file into memory as UTF-8 text and hands it out by position, or gathers written
// text in memory and stores it on Close. Reading leaves no file open behind it, so later calls
// touch only the decoded text. Writing goes to a temporary file that is renamed over the target;
// appending adds to the target itself and cuts it back if that fails. A writing stream destroyed
// while open is closed, unless an exception is unwinding past it, in which case its text is
// dropped.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Takes the bytes: UTF-8 text, the usual case, becomes the text without another copy.
std::string decodeFile(std::string&& file, int codePage) {
    std::string_view bytes = file;
    // The UTF-16 mark is looked for before UTF-8 is tried. Under the system default it alone
    // selects UTF-16; with kUnicode the text is UTF-16 with or without it.
    if (codePage == kUnicode || (codePage == kSystemDefault && startsWith(bytes, "\xFF\xFE"))) {
        if (startsWith(bytes, "\xFF\xFE")) bytes.remove_prefix(2);
        return vb::fromCodePage(bytes, 1200);
    }
    if (codePage == kSystemDefault || codePage == 0) {
        if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
        // Bytes that are not valid UTF-8 are read in the ANSI code page instead.
        if (!vb::utf8::isValid(bytes)) return vb::fromCodePage(bytes, vb::kAnsiCodePage);
        // The sizes differ only when the three-byte mark was cut from the view; it is then removed
        // from the string itself, which is what gets returned.
        if (bytes.size() != file.size()) file.erase(0, 3);
        return std::move(file);
    }
    if (codePage == vb::kUtf8CodePage && startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return vb::fromCodePage(bytes, codePage);
}

std::string encodeFile(const std::string& text, int codePage, bool withMark) {
    if (codePage == kUnicode) return (withMark ? std::string("\xFF\xFE") : std::string()) + vb::toCodePage(text, 1200);
    if (codePage == kSystemDefault || codePage == 0) return vb::utf8::sanitize(text);
    return vb::toCodePage(text, codePage);
}

// The line feeds of a text, found a stretch at a time rather than byte by byte.
std::size_t lineFeeds(std::string_view text) {
    std::size_t n = 0;
    for (const char *at = text.data(), *end = at + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at)
        ++n;
    return n;
}

int errorOf(int err) {
    // Both callers open with O_CREAT, so a missing name here means a missing folder, not a missing
    // file.
    if (err == ENOENT || err == ENOTDIR) return internal::kPathNotFound;
    return internal::kPermissionDenied;
}

}  // namespace

TextStream::TextStream(TextStream&& other) noexcept
    : mode_(other.mode_), codePage_(other.codePage_), path_(std::move(other.path_)), temp_(std::move(other.temp_)),
      text_(std::move(other.text_)), pos_(other.pos_), line_(other.line_), open_(other.open_), fresh_(other.fresh_),
      unwinding_(other.unwinding_) {
    // Only the new stream may store the text or remove the temporary file; the old one's
    // destructor must find nothing to do.
    other.open_ = false;
    other.temp_.clear();
}

TextStream::~TextStream() {
    if (!open_ || mode_ == IOMode::ForReading) return;
    // Compared with the count at creation rather than with zero, so a stream made and finished
    // during an unwinding already under way still stores its text.
    if (std::uncaught_exceptions() > unwinding_) {
        discard();
        return;
    }
    try {
        Close();
    } catch (...) {
        discard();
    }
}

TextStream TextStream::forReading(const fs::path& path, int codePage) {
    if (auto s = tryReading(path.c_str(), codePage)) return std::move(*s);
    // Relies on tryReading leaving errno as the reason whenever it answers nullopt.
    const int err = errno;
    internal::failSystem(err, err == ENOENT ? internal::kFileNotFound : internal::kPermissionDenied);
}

std::optional<TextStream> TextStream::tryReading(const char* path, int codePage) {
    // Straight into one string of the file's size, with no stream buffer between.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            // Set after the close, which could change errno; callers read it as the reason for the
            // nullopt.
            errno = EISDIR;
            return std::nullopt;
        }
        // One byte more than the file holds: a read that comes back short has met the end.
        if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
    }
    bool failed = false;
    char chunk[16384];
    for (;;) {
        // Whole reads into the reserved room first; a file that grew meanwhile continues in chunks.
        std::size_t room = bytes.capacity() - bytes.size();
        std::size_t had = bytes.size();
        ssize_t n;
        if (room > 0) {
            bytes.resize(bytes.capacity());
            n = ::read(fd, bytes.data() + had, room);
            bytes.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
            // A file of 100 bytes has room for at least 101, so a read of 100 shows the end
            // without a second call. Pipes and devices may return less at any time and are read
            // until 0.
            if (n > 0 && static_cast<std::size_t>(n) < room && S_ISREG(info.st_mode)) break;
        } else {
            n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) bytes.append(chunk, static_cast<std::size_t>(n));
        }
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed) internal::fail(internal::kPermissionDenied);
    TextStream s;
    s.mode_ = IOMode::ForReading;
    s.codePage_ = codePage;  // a reading stream needs no path: it holds the whole text
    s.text_ = decodeFile(std::move(bytes), codePage);
    s.open_ = true;
    return s;
}

TextStream TextStream::forWriting(const fs::path& path, IOMode mode, int codePage) {
    // Checked before any file is touched, so an unknown code page creates nothing.
    if (codePage != kSystemDefault && codePage != kUnicode && codePage != 0 && vb::charsetOfCodePage(codePage).empty())
        throw com::ComError(com::err::InvalidProcedureCall, "Unknown code page " + std::to_string(codePage));
    TextStream s;
    s.mode_ = mode;
    s.codePage_ = codePage;
    s.path_ = path;
    s.unwinding_ = std::uncaught_exceptions();
    if (mode == IOMode::ForAppending) {
        // Creates the file now, as the original did, and learns whether it is empty.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int err = errno;
            internal::failSystem(err, errorOf(err));
        }
        // The offset of the end is the file's size. Close uses this to put a UTF-16 mark only at
        // the start of a file, never in its middle.
        s.fresh_ = ::lseek(fd, 0, SEEK_END) == 0;
        ::close(fd);
    } else {
        // The temporary file beside the target is made now, so refusals surface at once.
        std::random_device rd;
        for (int attempt = 0;; ++attempt) {
            // For "a.txt" this is ".a.txt.<number>.tmp" in the same folder, which keeps the final
            // rename within one folder.
            fs::path temp = path.parent_path() / ("." + path.filename().string() + "." + std::to_string(rd()) + ".tmp");
            int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                s.temp_ = temp;
                break;
            }
            // O_EXCL refuses a name already taken and another number is tried, ten attempts in all
            // (0 to 9); any other error is raised at once.
            if (errno != EEXIST || attempt > 8) {
                const int err = errno;
                internal::failSystem(err, errorOf(err));
            }
        }
    }
    s.open_ = true;
    return s;
}

void TextStream::requireReading() const {
    if (!open_ || mode_ != IOMode::ForReading) internal::fail(internal::kBadFileMode);
}

void TextStream::requireWriting() const {
    if (!open_ || mode_ == IOMode::ForReading) internal::fail(internal::kBadFileMode);
}

bool TextStream::AtEndOfStream() const {
    requireReading();
    return pos_ >= text_.size();
}

std::string TextStream::ReadAll() {
    requireReading();
    std::string rest;
    if (pos_ == 0) {
        rest = std::move(text_);  // the whole text goes to the caller; what stays is the end of it
        // A moved-from string has unspecified content. Emptied, it makes position 0 the end of the
        // stream.
        text_.clear();
    } else {
        rest = text_.substr(pos_);
        pos_ = text_.size();
    }
    line_ += static_cast<long>(lineFeeds(rest));
    return rest;
}

std::string TextStream::ReadLine() {
    requireReading();
    if (pos_ >= text_.size()) internal::fail(internal::kInputPastEnd);
    std::size_t end = text_.find_first_of("\r\n", pos_);
    std::string line = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
    if (end == std::string::npos) {
        pos_ = text_.size();
    } else {
        pos_ = end + 1;
        // CR, LF and CR LF each end one line: in "a\r\nb" the CR is at 1, and the position moves
        // to 2 and then past the LF to 3.
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    ++line_;
    return line;
}

std::string TextStream::Read(long characters) {
    requireReading();
    if (characters < 0) com::raise(com::err::InvalidProcedureCall);
    if (characters > 0 && pos_ >= text_.size()) internal::fail(internal::kInputPastEnd);
    std::string_view rest = std::string_view(text_).substr(pos_);
    // The count is in characters but the position is in bytes, so it is converted to a length
    // within the UTF-8 text.
    std::size_t n = vb::utf8::offsetOf(rest, static_cast<std::size_t>(characters));
    std::string out(rest.substr(0, n));
    for (char c : out) line_ += c == '\n';
    pos_ += n;
    return out;
}

// Raises 62 at the end of the text, as ReadLine does.
void TextStream::SkipLine() { ReadLine(); }

void TextStream::Write(std::string_view text) {
    requireWriting();
    text_.append(text);
}

void TextStream::WriteLine(std::string_view text) {
    requireWriting();
    text_.append(text);
    text_.append("\r\n");
}

void TextStream::WriteBlankLines(long lines) {
    requireWriting();
    for (long i = 0; i < lines; ++i) text_.append("\r\n");
}

void TextStream::Close() {
    if (!open_) return;
    if (mode_ == IOMode::ForReading) {
        open_ = false;
        text_.clear();
        return;
    }
    std::string bytes = encodeFile(text_, codePage_, mode_ == IOMode::ForWriting || fresh_);
    // The system's reason is told (a full disk is "Disk full"), the right to write the default.
    if (mode_ == IOMode::ForAppending) {
        // Marked closed before anything is written, so a failure raised below does not make the
        // destructor append the text a second time.
        open_ = false;
        // What the file held is all it holds when the rest cannot be added.
        std::error_code ec;
        const auto before = fs::file_size(path_, ec);
        // Cleared so that a stream failure without a system error is not reported with an older
        // call's reason.
        errno = 0;
        std::ofstream out(path_, std::ios::binary | std::ios::app);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const int failure = errno;
            out.close();
            // Cuts off whatever part of the new bytes was written, back to the size taken before
            // the append.
            if (!ec) ::truncate(path_.c_str(), static_cast<off_t>(before));
            else fs::remove(path_, ec);  // a file the append made
            internal::failSystem(failure, internal::kPermissionDenied);
        }
        return;
    }
    {
        errno = 0;
        std::ofstream out(temp_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            // Kept before discard, whose removal of the temporary file may change errno.
            const int failure = errno;
            discard();
            internal::failSystem(failure, internal::kPermissionDenied);
        }
    }
    std::error_code ec;
    // The rename puts the temporary file in the target's place, permissions included, so an
    // existing target's permissions are copied first. A failure to copy them does not stop the
    // save.
    if (fs::exists(path_, ec)) fs::permissions(temp_, fs::status(path_, ec).permissions(), ec);
    // Replaces the target in one step: a reader opening the path gets either the old content or
    // the complete new one.
    fs::rename(temp_, path_, ec);
    if (ec) {
        discard();
        internal::fail(internal::kPermissionDenied);
    }
    temp_.clear();
    open_ = false;
}

// Gives up the stream without storing its text. A target being overwritten keeps its old content;
// when appending there is no temporary file, and the target stays as it is.
void TextStream::discard() noexcept {
    open_ = false;
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
}

}  // namespace platform::fso
