// TextStream.h - a text file opened for reading, writing or appending.
//
// Reading: the whole file is read when it is opened and converted to UTF-8 from its code page.
// Lines end at CR LF, LF or CR. Reading past the end raises 62 "Input past end of file".
// Writing: text is collected and stored by Close (or by the destructor) in one step: a file
// opened for writing is replaced through a temporary file beside it, so an interrupted write
// never leaves a half-written file; appended text is added in one write. A stream destroyed
// while an exception is unwinding stores nothing. Writing to a reading stream or reading from
// a writing one raises 54 "Bad file mode".
//
// Code pages: kSystemDefault reads UTF-8 when the file's bytes are UTF-8 and Windows-1252
// otherwise (files carried over from the original servers), and writes UTF-8; kUnicode is
// UTF-16 little-endian with its byte-order mark; any other value is a code page number.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fso {

enum class IOMode { ForReading = 1, ForWriting = 2, ForAppending = 8 };

inline constexpr int kSystemDefault = -2;
inline constexpr int kUnicode = -1;

class TextStream {
public:
    TextStream(TextStream&& other) noexcept;
    TextStream& operator=(TextStream&&) = delete;
    TextStream(const TextStream&) = delete;
    ~TextStream();

    bool AtEndOfStream() const;
    // The 1-based number of the line the next read starts in.
    long Line() const { return line_; }
    std::string ReadAll();
    std::string ReadLine();
    // The next `characters` characters.
    std::string Read(long characters);
    void SkipLine();

    void Write(std::string_view text);
    void WriteLine(std::string_view text = "");
    void WriteBlankLines(long lines);

    // Stores what was written; raises 70 when the file cannot be stored. Closing twice is harmless.
    void Close();

private:
    friend class FileSystemObject;
    TextStream() = default;
    static TextStream forReading(const std::filesystem::path& path, int codePage);
    // nullopt, with errno telling why, when the path opens no file to read (missing, a part not a
    // folder, no access, a folder): the caller then looks the long way.
    static std::optional<TextStream> tryReading(const char* path, int codePage);
    static TextStream forWriting(const std::filesystem::path& path, IOMode mode, int codePage);
    void requireReading() const;
    void requireWriting() const;
    void discard() noexcept;

    IOMode mode_ = IOMode::ForReading;
    int codePage_ = kSystemDefault;
    std::filesystem::path path_;
    std::filesystem::path temp_;  // the temporary file of a stream opened for writing
    std::string text_;            // read: the file's text; write: what was written
    std::size_t pos_ = 0;
    long line_ = 1;
    bool open_ = false;
    bool fresh_ = false;  // appending to a file that did not exist or was empty
    int unwinding_ = 0;   // exceptions in flight when the stream was opened
};

}  // namespace platform::fso
