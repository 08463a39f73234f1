// PictureLayouts.h - the item layouts by picture position that the message board's item list and
// the newsflash digest share.
//
// The layouts are read from the list's template: each picture layout that the alignment code
// needs (1 left, 2 right, 3 left and right in turn, 5 top, 6 bottom; 4 none), the no-picture
// layout, and the default layout standing in for any of them that is missing.
#pragma once

#include <cstdint>
#include <string>

namespace vorpix {

class HTMLTemplate;

struct PictureLayoutNames {
    const char *defaultLayout, *noImage, *left, *right, *top, *bottom;
};

class PictureLayouts {
public:
    PictureLayouts(HTMLTemplate& list, std::int16_t alignment, const PictureLayoutNames& names);

    // The layout of the next item; pictureTags tells whether its picture tags are to be filled.
    // An item without picture takes the no-picture layout and does not advance the alternation;
    // an unknown alignment code shows the item without picture.
    const std::string& next(bool hasPicture, bool& pictureTags);

private:
    std::int16_t alignment_;
    std::string noImage_, left_, right_, top_, bottom_;
    bool leftTurn_ = true;
};

}  // namespace vorpix
