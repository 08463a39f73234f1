// Containers.cpp - the drawing a picture box keeps.
#include "platform/ui/Containers.h"

namespace platform::ui {

// Keeps a picture box's drawing as a list of figures and raises Repaint when it changes. Circle,
// Line and PSet fill in a Figure's coordinates and pass it to draw(), the one place that stamps
// the colour and appends.
void PictureBox::Cls() {
    if (drawing_.empty()) return;
    drawing_.clear();
    changed(Prop::Repaint);
}

void PictureBox::draw(Figure figure) {
    // The colour is copied now, so a later ForeColor leaves earlier figures alone.
    figure.color = ForeColor() == color::Default ? 0 : ForeColor();
    drawing_.push_back(figure);
    changed(Prop::Repaint);
}

void PictureBox::Circle(float x, float y, float radius) {
    Figure f;
    f.kind = Figure::Kind::Circle;
    f.x1 = x;
    f.y1 = y;
    f.r = radius;
    draw(f);
}

void PictureBox::Line(float x1, float y1, float x2, float y2) {
    Figure f;
    f.kind = Figure::Kind::Line;
    f.x1 = x1;
    f.y1 = y1;
    f.x2 = x2;
    f.y2 = y2;
    draw(f);
}

void PictureBox::PSet(float x, float y) {
    Figure f;
    f.x1 = x;
    f.y1 = y;
    draw(f);
}

}  // namespace platform::ui
