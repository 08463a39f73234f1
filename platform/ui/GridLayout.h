// GridLayout.h - positions for forms that are given none: rows of a label and its field, one
// under the other, in the order the form lists them.
//
//   GridLayout grid;                      // starts at 120, 120 twips inside the container
//   grid.Row(lblOdbc, txtOdbc);           // label left, field beside it
//   grid.Row(lblSummary, 1200);           // one control across both columns, 1200 twips high
//   form.Move(0, 0, grid.Right() + 240, grid.Bottom() + 600);
//
// Labels are moved down a little so that their text lines up with the text in the field.
#pragma once

#include <algorithm>

#include "platform/ui/Control.h"

namespace platform::ui {

class GridLayout {
public:
    explicit GridLayout(int left = 120, int top = 120, int labelWidth = 1800, int fieldWidth = 3000,
                        int rowHeight = 315, int gap = 105)
        : left_(left), y_(top), labelWidth_(labelWidth), fieldWidth_(fieldWidth), rowHeight_(rowHeight), gap_(gap) {}

    void Row(Control& label, Control& field, int height = 0) {
        const int h = height > 0 ? height : rowHeight_;
        label.Move(left_, y_ + 45, labelWidth_, std::min(h, 255));
        field.Move(left_ + labelWidth_ + gap_, y_, fieldWidth_, h);
        next(h);
    }
    void Row(Control& wide, int height = 0) {
        const int h = height > 0 ? height : rowHeight_;
        wide.Move(left_, y_, labelWidth_ + gap_ + fieldWidth_, h);
        next(h);
    }
    void Skip(int twips) { y_ += twips; }

    // The first free line below the rows, and the right edge of the fields.
    int Bottom() const { return y_; }
    int Right() const { return left_ + labelWidth_ + gap_ + fieldWidth_; }

private:
    void next(int height) { y_ += height + gap_; }

    int left_, y_, labelWidth_, fieldWidth_, rowHeight_, gap_;
};

}  // namespace platform::ui
