// PictureSize.h - the natural size of a picture file in screen pixels, as the picture loader
// would show it, read from the file's header without decoding the picture.
//
// GIF, PNG, JPEG and BMP are recognised by their content (never by the name). The size is the
// picture's own pixel size, which is its size on the screen at the display's 96 pixels per
// logical inch. A file that cannot be read, is too short or is of another kind gives nothing, and
// so does anything that is no regular file (platform/fso WholeFile.h), which is never read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

std::optional<PictureSize> ReadPictureSize(const std::string& path);

}  // namespace platform::ui
