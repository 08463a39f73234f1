// PictureLayouts.cpp - reading the picture layouts of an item list and choosing one per item.
#include "cms/modules/PictureLayouts.h"

#include "cms/core/HTMLTemplate.h"

namespace vorpix {

PictureLayouts::PictureLayouts(HTMLTemplate& list, std::int16_t alignment, const PictureLayoutNames& names)
    : alignment_(alignment) {
    auto blockOr = [&](const char* name, const std::string& fallback) {
        return list.blockExists(name) ? list.extractBlock(name) : fallback;
    };
    // Read first because it stands in for the others. If the default block is missing as well, a
    // missing layout becomes the empty text.
    const std::string fallback = blockOr(names.defaultLayout, "");
    noImage_ = blockOr(names.noImage, fallback);
    if (alignment == 1 || alignment == 3) left_ = blockOr(names.left, fallback);
    if (alignment == 2 || alignment == 3) right_ = blockOr(names.right, fallback);
    if (alignment == 5) top_ = blockOr(names.top, fallback);
    if (alignment == 6) bottom_ = blockOr(names.bottom, fallback);
}

const std::string& PictureLayouts::next(bool hasPicture, bool& pictureTags) {
    pictureTags = hasPicture && alignment_ != 4;
    if (!pictureTags) return noImage_;
    switch (alignment_) {
    case 1: return left_;
    case 2: return right_;
    case 3: {
        // The turn flips after it is read. For picture, no picture, picture, picture the layouts
        // are left, no-picture, right, left.
        const bool left = leftTurn_;
        leftTurn_ = !leftTurn_;
        return left ? left_ : right_;
    }
    case 5: return top_;
    case 6: return bottom_;
    // Codes such as 0 or 7 get here with pictureTags already true, so it is reset to match the
    // no-picture layout returned.
    default: pictureTags = false; return noImage_;
    }
}

}  // namespace vorpix
