// ProgressBar.h - the progress bar: Value between Min and Max.
//
// Min must stay below Max and Value within them: anything else raises 380 "Invalid property
// value" and changes nothing.
#pragma once

#include "platform/ui/Control.h"

namespace platform::ui {

class ProgressBar : public Control {
public:
    explicit ProgressBar(std::string name = {}, int index = -1)
        : Control(ControlKind::ProgressBar, std::move(name), index) {}

    double Min() const { return min_; }
    void Min(double v);
    double Max() const { return max_; }
    void Max(double v);
    double Value() const { return value_; }
    void Value(double v);
    // 0 flat, 1 three-dimensional; 0 no border, 1 single.
    int Appearance() const { return appearance_; }
    void Appearance(int a) { appearance_ = a; changed(Prop::Style); }
    int BorderStyle() const { return border_; }
    void BorderStyle(int b) { border_ = b; changed(Prop::Style); }

private:
    double min_ = 0, max_ = 100, value_ = 0;
    int appearance_ = 1, border_ = 0;
};

}  // namespace platform::ui
