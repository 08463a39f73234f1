// ListView.cpp - items, selection and hit testing of the list view.
#include "platform/ui/ListView.h"

#include <algorithm>

namespace platform::ui {

// The position is looked up again after the insert, because index 0 means append and doesn't tell
// where the item landed. With none current, current_ is 0, below every 1-based position, and stays
// 0.
ListItem& ListView::Add(int index, std::string key, std::string text, std::string smallIcon) {
    ListItem& item = items_.Add(index, std::move(key));
    item.Text = std::move(text);
    item.SmallIcon = std::move(smallIcon);
    if (current_ >= items_.IndexOf(item)) ++current_;
    changed(Prop::Items);
    return item;
}

void ListView::Remove(int index) {
    items_.Remove(index);
    // The current item is followed by position: with 3 current, removing 1 makes it 2, and
    // removing 3 leaves none current.
    if (current_ == index)
        current_ = 0;
    else if (current_ > index)
        --current_;
    changed(Prop::Items);
}

void ListView::Clear() {
    items_.Clear();
    current_ = 0;
    changed(Prop::Items);
}

void ListView::SubItem(int index, int sub, std::string text) {
    ListItem& item = items_.Item(index);
    if (sub < 1) throw com::ComError(35600, Name(), "Index out of bounds");
    // Grows the row on demand: writing sub-item 3 of an item that has one adds two, and sub-item 2
    // stays empty.
    if (item.SubItems.size() < static_cast<std::size_t>(sub)) item.SubItems.resize(static_cast<std::size_t>(sub));
    item.SubItems[static_cast<std::size_t>(sub - 1)] = std::move(text);
    changed(Prop::Items);
}

const std::string& ListView::SubItem(int index, int sub) const {
    // Static, so the reference returned for a sub-item never written stays valid after the call.
    // Reading doesn't grow the row.
    static const std::string empty;
    const ListItem& item = items_.Item(index);
    if (sub < 1) throw com::ComError(35600, Name(), "Index out of bounds");
    return static_cast<std::size_t>(sub) <= item.SubItems.size() ? item.SubItems[static_cast<std::size_t>(sub - 1)]
                                                                 : empty;
}

ColumnHeader& ListView::AddColumn(int index, std::string key, std::string text, int width) {
    ColumnHeader& c = columns_.Add(index, std::move(key));
    c.Text = std::move(text);
    c.Width = width;
    changed(Prop::Items);
    return c;
}

void ListView::SelectedItem(int index) {
    if (index != 0) items_.Item(index);  // raises for an item that does not exist
    current_ = index;
    // With single selection, index 0 matches no item, so the loop clears every flag. With
    // MultiSelect, the other items keep theirs, and 0 clears none.
    if (!multiSelect_)
        for (int i = 1; i <= Count(); ++i) items_.Item(i).Selected = i == index;
    else if (index != 0)
        items_.Item(index).Selected = true;
    changed(Prop::Selection);
}

// Turning a flag off leaves the current item as it was, and with MultiSelect turning one on does
// too. Only a single selection moves current_ along.
void ListView::Selected(int index, bool on) {
    ListItem& item = items_.Item(index);
    if (on && !multiSelect_)
        for (int i = 1; i <= Count(); ++i) items_.Item(i).Selected = false;
    item.Selected = on;
    if (on && !multiSelect_) current_ = index;
    changed(Prop::Selection);
}

std::vector<int> ListView::SelectedIndexes() const {
    std::vector<int> selected;
    for (int i = 1; i <= Count(); ++i)
        if (items_.Item(i).Selected) selected.push_back(i);
    return selected;
}

void ListView::Checked(int index, bool on) {
    items_.Item(index).Checked = on;
    changed(Prop::Items);
}

int ListView::HitTest(float x, float y) const {
    if (x < 0 || y < 0 || x >= static_cast<float>(Width())) return 0;
    // Report view shows its column headers above the rows, when it has any.
    float top = view_ == ListViewMode::Report && columns_.Count() > 0 ? static_cast<float>(itemHeight_) : 0.0f;
    if (y < top) return 0;
    // With rows of 255 twips below a header, y = 600 gives (600 - 255) / 255 = 1.35, cut to 1, so
    // row 2. A point below the last item gives 0.
    int row = static_cast<int>((y - top) / static_cast<float>(itemHeight_)) + 1;
    return row <= Count() ? row : 0;
}

bool ListView::UserClickItem(int index, std::int16_t shiftState) {
    if (!Interactive() || index < 1 || index > Count()) return false;
    // Ctrl makes the clicked item current even when the click deselects it, so a later Shift click
    // measures its range from there.
    if (multiSelect_ && (shiftState & shift::Ctrl)) {
        items_.Item(index).Selected = !items_.Item(index).Selected;
        current_ = index;
    } else if (multiSelect_ && (shiftState & shift::Shift) && current_ != 0) {
        // The range works in both directions: with 5 current, a Shift click on 2 selects 2 to 5
        // and clears the rest. current_ stays 5, so the next Shift click starts from the same end.
        // With none current, Shift acts as a plain click.
        const int from = std::min(current_, index), to = std::max(current_, index);
        for (int i = 1; i <= Count(); ++i) items_.Item(i).Selected = i >= from && i <= to;
    } else {
        for (int i = 1; i <= Count(); ++i) items_.Item(i).Selected = i == index;
        current_ = index;
    }
    changed(Prop::Selection);
    // Raised after flags and current_ are set, so handlers see the finished selection.
    OnItemClick.raise(index);
    OnClick.raise();
    return true;
}

bool ListView::UserCheckItem(int index, bool on) {
    if (!Interactive() || !checkboxes_ || index < 1 || index > Count()) return false;
    if (items_.Item(index).Checked == on) return true;
    Checked(index, on);
    OnItemCheck.raise(index);
    return true;
}

void ListView::OLEDrag() {
    if (dragging_ || !Interactive()) return;
    // Set before the event, so a handler that calls OLEDrag() again is ignored.
    dragging_ = true;
    OnOLEStartDrag.raise();
}

bool ListView::UserDragOver(ListView& source, float x, float y) {
    if (oleDropMode_ == 0 || !source.dragging_ || !Interactive()) return false;
    OnOLEDragOver.raise(source, x, y);
    return true;
}

bool ListView::UserDragDrop(ListView& source, float x, float y) {
    // Interactive() is asked of the target here, not of the source. A drop doesn't end the drag:
    // the source stays in it until UserCompleteDrag() is called on it.
    if (oleDropMode_ == 0 || !source.dragging_ || !Interactive()) return false;
    OnOLEDragDrop.raise(source, x, y);
    return true;
}

void ListView::UserCompleteDrag() {
    if (!dragging_) return;
    // Cleared before the event, so its handler may start a new drag.
    dragging_ = false;
    OnOLECompleteDrag.raise();
}

}  // namespace platform::ui
