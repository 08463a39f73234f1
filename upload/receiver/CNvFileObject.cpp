// CNvFileObject.cpp - the upload file record.
#include "upload/receiver/CNvFileObject.h"

#include "upload/receiver/Generator.h"
#include "upload/receiver/PostingFormat.h"

namespace scrivane::upload {

CNvFileObject::CNvFileObject() : id_(NextRecordId()) {}

void CNvFileObject::FileDimensions(std::int32_t width, std::int32_t height, std::int32_t& border) {
    width_ = width;
    height_ = height;
    border_ = border;
}

void CNvFileObject::FileError(std::int32_t error, std::string description) {
    errorCode_ = error;
    errorText_ = std::move(description);
}

void CNvFileObject::setStoredName(std::string name) {
    storedName_ = std::move(name);
    // The first stored name is the destination path, so the type follows the stored extension.
    if (type_.empty()) type_ = fileTypeFor(storedName_);
}

}  // namespace scrivane::upload
