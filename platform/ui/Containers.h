// Containers.h - controls that hold other controls: the frame (a captioned group, which also
// groups option buttons) and the picture box (a plain area with an optional picture, used as
// the pages of a tab strip).
#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace platform::ui {

class Frame : public Control {
public:
    explicit Frame(std::string name = {}, int index = -1) : Control(ControlKind::Frame, std::move(name), index) {}

    // 0 none (no border and no caption shown), 1 a single border with the caption.
    int BorderStyle() const { return border_; }
    void BorderStyle(int b) { border_ = b; changed(Prop::Style); }
    // The caption in bold.
    bool BoldCaption() const { return bold_; }
    void BoldCaption(bool on) { bold_ = on; changed(Prop::Style); }

private:
    int border_ = 1;
    bool bold_ = false;
};

class PictureBox : public Control {
public:
    explicit PictureBox(std::string name = {}, int index = -1)
        : Control(ControlKind::PictureBox, std::move(name), index) {}

    const std::shared_ptr<const platform::ui::Picture>& Picture() const { return picture_; }
    void Picture(std::shared_ptr<const platform::ui::Picture> p) { picture_ = std::move(p); changed(Prop::Picture); }
    int BorderStyle() const { return border_; }
    void BorderStyle(int b) { border_ = b; changed(Prop::Style); }

private:
    std::shared_ptr<const platform::ui::Picture> picture_;
    int border_ = 1;
};

}  // namespace platform::ui
