// CNvFileObject.h - one file handled by the posting receiver: what the client posted, what the
// receiving page tells the client about it, and the error if any.
//
// Records are made by NvFile (pages obtain them through NvFile::FileObject) and each takes the
// next running number of its thread (Generator.h). The page-facing members carry the names
// receiving pages use; the lower-case accessors are for the receiver itself. Setting the stored
// name derives the type from its extension unless a type is already set.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Dispatch.h"

namespace scrivane::upload {

class CNvFileObject : public platform::com::Dispatch {
public:
    CNvFileObject();
    std::string typeName() const override { return "CNvFileObject"; }

    // What a receiving page sets.
    void Description(std::string description) { description_ = std::move(description); }
    void FileDimensions(std::int32_t width, std::int32_t height, std::int32_t& border);
    void FileError(std::int32_t error, std::string description);
    const std::string& Filename() const { return storedName_; }
    void FileType(std::string type) { type_ = std::move(type); }
    void FileUrl(std::string url) { url_ = std::move(url); }
    void Thumbnail(std::string url) { thumbUrl_ = std::move(url); }
    void ThumbReference(std::string url) { thumbHref_ = std::move(url); }
    std::int32_t FileSize() const { return size_; }
    void FileID(std::string id) { fileId_ = std::move(id); }
    void Fragment(std::string fragment) { fragment_ = std::move(fragment); }

    // The receiver's own access.
    std::int32_t id() const { return id_; }
    bool discard() const { return false; }
    void setStoredName(std::string name);
    const std::string& sourceName() const { return sourceName_; }
    void setSourceName(std::string name) { sourceName_ = std::move(name); }
    const std::string& type() const { return type_; }
    const std::string& url() const { return url_; }
    const std::string& description() const { return description_; }
    const std::string& thumbUrl() const { return thumbUrl_; }
    const std::string& thumbHref() const { return thumbHref_; }
    void setSize(std::int32_t size) { size_ = size; }
    std::int32_t width() const { return width_; }
    void setWidth(std::int32_t w) { width_ = w; }
    std::int32_t height() const { return height_; }
    void setHeight(std::int32_t h) { height_ = h; }
    std::int32_t border() const { return border_; }
    const std::string& fileId() const { return fileId_; }
    const std::string& fragment() const { return fragment_; }
    std::int32_t errorCode() const { return errorCode_; }
    const std::string& errorText() const { return errorText_; }

private:
    std::int32_t id_;
    std::string storedName_;
    std::string sourceName_;
    std::string type_;
    std::string url_;
    std::string description_;
    std::string thumbUrl_;
    std::string thumbHref_;
    std::int32_t size_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t border_ = 0;
    std::string fileId_;
    std::string fragment_;
    std::int32_t errorCode_ = 0;
    std::string errorText_;
};

}  // namespace scrivane::upload
