// Containers.h - controls that hold other controls: the frame (a captioned group, which also
// groups option buttons) and the picture box (a plain area with an optional picture, used as
// the pages of a tab strip, and a surface to draw on).
//
// A picture box keeps what is drawn on it (circles, lines and points in its fore colour, in
// twips from the top left of its inside) until Cls, as a box that redraws itself does; views show
// the drawing above the picture. ScaleWidth and ScaleHeight are the inside: the box less its
// border. A box with TabStop takes the focus in a window by the keyboard and by a click.
#pragma once

#include <memory>
#include <vector>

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

// One figure drawn on a picture box: a circle (centre x1,y1, radius r), a line (x1,y1 to x2,y2)
// or a point (x1,y1), in the colour it was drawn with.
struct Figure {
    enum class Kind { Circle, Line, Point };
    Kind kind = Kind::Point;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, r = 0;
    std::int32_t color = 0;
};

class PictureBox : public Control {
public:
    explicit PictureBox(std::string name = {}, int index = -1)
        : Control(ControlKind::PictureBox, std::move(name), index) {}

    const std::shared_ptr<const platform::ui::Picture>& Picture() const { return picture_; }
    void Picture(std::shared_ptr<const platform::ui::Picture> p) { picture_ = std::move(p); changed(Prop::Picture); }
    int BorderStyle() const { return border_; }
    void BorderStyle(int b) { border_ = b; changed(Prop::Style); }
    // 0 flat, 1 3-D (a sunken border).
    int Appearance() const { return appearance_; }
    void Appearance(int a) { appearance_ = a; changed(Prop::Style); }
    bool TabStop() const { return tabStop_; }
    void TabStop(bool on) { tabStop_ = on; changed(Prop::Style); }

    // The inside, in twips: two pixels of border on each side when the box has one.
    float ScaleWidth() const { return static_cast<float>(Width() - (border_ ? 60 : 0)); }
    float ScaleHeight() const { return static_cast<float>(Height() - (border_ ? 60 : 0)); }

    // Drawing, in the fore colour (black while it is the default).
    void Cls();
    void Circle(float x, float y, float radius);
    void Line(float x1, float y1, float x2, float y2);
    void PSet(float x, float y);
    const std::vector<Figure>& Drawing() const { return drawing_; }

private:
    void draw(Figure figure);
    std::shared_ptr<const platform::ui::Picture> picture_;
    int border_ = 1;
    int appearance_ = 1;
    bool tabStop_ = false;
    std::vector<Figure> drawing_;
};

}  // namespace platform::ui
