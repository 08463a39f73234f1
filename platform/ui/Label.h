// Label.h - the label and the image control: static things the user reads and clicks.
//
// Frames and picture boxes, which hold other controls, are in Containers.h.
#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace platform::ui {

enum class Alignment { Left = 0, Right = 1, Center = 2 };

class Label : public Control {
public:
    explicit Label(std::string name = {}, int index = -1) : Control(ControlKind::Label, std::move(name), index) {}

    Alignment TextAlign() const { return align_; }
    void TextAlign(Alignment a) { align_ = a; changed(Prop::Style); }
    bool WordWrap() const { return wordWrap_; }
    void WordWrap(bool on) { wordWrap_ = on; changed(Prop::Style); }
    // 0 none, 1 a single border.
    int BorderStyle() const { return border_; }
    void BorderStyle(int b) { border_ = b; changed(Prop::Style); }

private:
    Alignment align_ = Alignment::Left;
    bool wordWrap_ = false;
    int border_ = 0;
};

// An image control: shows a picture, stretched to its size when Stretch is on.
class Image : public Control {
public:
    explicit Image(std::string name = {}, int index = -1) : Control(ControlKind::Image, std::move(name), index) {}

    const std::shared_ptr<const platform::ui::Picture>& Picture() const { return picture_; }
    void Picture(std::shared_ptr<const platform::ui::Picture> p) { picture_ = std::move(p); changed(Prop::Picture); }
    bool Stretch() const { return stretch_; }
    void Stretch(bool on) { stretch_ = on; changed(Prop::Style); }
    int BorderStyle() const { return border_; }
    void BorderStyle(int b) { border_ = b; changed(Prop::Style); }

private:
    std::shared_ptr<const platform::ui::Picture> picture_;
    bool stretch_ = false;
    int border_ = 0;
};

}  // namespace platform::ui
