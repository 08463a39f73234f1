// Image.h - the picture header reader (vorpix_3_1.Image): the kind, length, pixel size and colour
// count of a GIF, BMP, PNG or JPEG file, read from its header without decoding the picture.
//
// Assigning `filename` forgets everything of the file before and probes the new one: the
// extension (gif, bmp, jpg, jpeg, png) admits the file, its content decides the kind. Nothing
// raises: a file that is missing, unreadable, too short or of another kind leaves every property
// empty or 0; a recognised file keeps 0 in each field its header does not hold. Width and height
// are signed 16-bit header values (32768 and above are not taken); depth is 2 raised to the bits
// per pixel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"

namespace vorpix {

class Image : public platform::com::Dispatch {
public:
    std::string typeName() const override { return "Image"; }

    const std::string& filename() const { return filename_; }
    void setFilename(std::string_view path);
    const std::string& filetype() const { return filetype_; }
    double size() const { return size_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double depth() const { return depth_; }

    // Late-bound: the properties above by name, read as properties or as members without
    // arguments; filename can be put.
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    void resetImage();
    void probeImageFile(std::string_view path);

    std::string filename_;
    std::string filetype_;
    double size_ = 0;
    double width_ = 0;
    double height_ = 0;
    double depth_ = 0;
};

}  // namespace vorpix
