// ImageList.h - the image list: pictures kept by key (and 1-based index) for list views and
// toolbars; it is never shown itself.
#pragma once

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/KeyedList.h"

namespace platform::ui {

struct ListImage {
    std::string Key;
    std::string Tag;
    std::shared_ptr<const platform::ui::Picture> Picture;
};

class ImageList : public Control {
public:
    explicit ImageList(std::string name = {}, int index = -1) : Control(ControlKind::ImageList, std::move(name), index) {}

    KeyedList<ListImage>& ListImages() { return images_; }
    const KeyedList<ListImage>& ListImages() const { return images_; }
    // Adds a picture before `index` (0 appends); raises 35602 for a key already there.
    ListImage& Add(int index, std::string key, std::shared_ptr<const platform::ui::Picture> picture) {
        ListImage& image = images_.Add(index, std::move(key));
        image.Picture = std::move(picture);
        changed(Prop::Items);
        return image;
    }
    // The picture under the key; null when there is none.
    std::shared_ptr<const platform::ui::Picture> Find(std::string_view key) const {
        int at = images_.Find(key);
        return at ? images_.Item(at).Picture : nullptr;
    }
    int ImageWidth() const { return width_; }
    int ImageHeight() const { return height_; }
    void ImageSize(int width, int height) { width_ = width; height_ = height; }

private:
    KeyedList<ListImage> images_;
    int width_ = 16, height_ = 16;  // pixels
};

}  // namespace platform::ui
