// ListView.h - the list view: items with a text, a key, a small picture and sub-items, in one
// of four views, with single or multiple selection.
//
// ListItems and ColumnHeaders are 1-based keyed collections (KeyedList). Each item has its own
// Selected flag; SelectedItem is the current item (0: none). A user click on an item without
// Ctrl or Shift selects it alone and makes it current; with Ctrl it toggles the item (when
// MultiSelect); with Shift it selects the range from the current item. Then OnItemClick(index)
// and OnClick are raised. Checkboxes adds a tick per item; a user tick raises OnItemCheck.
// SmallIcon names a picture of the SmallIcons image list by its key.
//
// Drag and drop between list views: the form's code starts a drag of a list's selection with
// OLEDrag (from a mouse press, as a rule); the view then carries it while the button is held,
// reports each move over a list that takes drops (OLEDropMode manual) as that list's
// OnOLEDragOver, the release over one as its OnOLEDragDrop, and the drag's end, dropped or not,
// as the source's OnOLECompleteDrag. Each target event names the source list.
//
// HitTest answers the item under a point in report, list and small-icon views as rows of
// ItemHeight twips from the top of the list (below the column headers in report view, when it has
// column headers); the Qt
// view keeps ItemHeight in step with its real row height.
#pragma once

#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/KeyedList.h"

namespace platform::ui {

struct ListItem {
    std::string Key;
    std::string Text;
    std::string Tag;
    std::string SmallIcon;        // key in the small-icon image list
    std::vector<std::string> SubItems;  // SubItems[0] is sub-item 1
    bool Selected = false;
    bool Checked = false;
};

struct ColumnHeader {
    std::string Key;
    std::string Text;
    int Width = 1440;  // twips
};

enum class ListViewMode { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

class ListView : public Control {
public:
    explicit ListView(std::string name = {}, int index = -1) : Control(ControlKind::ListView, std::move(name), index) {}

    const KeyedList<ListItem>& ListItems() const { return items_; }
    int Count() const { return items_.Count(); }
    // Adds an item before `index` (0 appends); raises 35602 for a key already there.
    ListItem& Add(int index, std::string key, std::string text, std::string smallIcon = {});
    void Remove(int index);
    void Clear();
    ListItem& Item(int index) { return items_.Item(index); }
    const ListItem& Item(int index) const { return items_.Item(index); }
    // The index of the item with that key; 0 when none.
    int Find(std::string_view key) const { return items_.Find(key); }
    // Changes an item (text, sub-items, icon) and shows the change.
    template <typename F>
    void Modify(int index, F&& change) {
        change(items_.Item(index));
        changed(Prop::Items);
    }
    void SubItem(int index, int sub, std::string text);
    const std::string& SubItem(int index, int sub) const;

    KeyedList<ColumnHeader>& ColumnHeaders() { return columns_; }
    const KeyedList<ColumnHeader>& ColumnHeaders() const { return columns_; }
    ColumnHeader& AddColumn(int index, std::string key, std::string text, int width = 1440);

    ListViewMode View() const { return view_; }
    void View(ListViewMode v) { view_ = v; changed(Prop::Style); }
    bool MultiSelect() const { return multiSelect_; }
    void MultiSelect(bool on) { multiSelect_ = on; changed(Prop::Style); }
    bool Checkboxes() const { return checkboxes_; }
    void Checkboxes(bool on) { checkboxes_ = on; changed(Prop::Style); }
    bool HideSelection() const { return hideSelection_; }
    void HideSelection(bool on) { hideSelection_ = on; changed(Prop::Style); }
    ImageList* SmallIcons() const { return smallIcons_; }
    void SmallIcons(ImageList* images) { smallIcons_ = images; changed(Prop::Items); }

    int SelectedItem() const { return current_; }
    // Makes the item current (0: none) and, unless MultiSelect, the only selected one.
    void SelectedItem(int index);
    void Selected(int index, bool on);
    bool Selected(int index) const { return items_.Item(index).Selected; }
    // The indexes of the selected items, ascending.
    std::vector<int> SelectedIndexes() const;
    void Checked(int index, bool on);

    int ItemHeight() const { return itemHeight_; }
    void ItemHeight(int twips) { itemHeight_ = twips > 0 ? twips : 1; }
    // The item under the point (twips inside the control); 0 when none.
    int HitTest(float x, float y) const;

    // 0: the list takes no drops; 1: it takes them, reported by its events.
    int OLEDropMode() const { return oleDropMode_; }
    void OLEDropMode(int mode) { oleDropMode_ = mode; }
    // Starts a drag of the selection (ignored while one runs or while not interactive).
    void OLEDrag();
    bool Dragging() const { return dragging_; }
    // What the view reports of a drag that `source` started: a move over this list and a
    // release over it (raised only when this list takes drops; false otherwise), and the end of
    // the drag, on the source.
    bool UserDragOver(ListView& source, float x, float y);
    bool UserDragDrop(ListView& source, float x, float y);
    void UserCompleteDrag();

    bool UserClickItem(int index, std::int16_t shiftState = 0);
    bool UserCheckItem(int index, bool on);

    Event<int> OnItemClick;
    Event<int> OnItemCheck;
    Event<> OnOLEStartDrag;
    Event<ListView&, float, float> OnOLEDragOver;
    Event<ListView&, float, float> OnOLEDragDrop;
    Event<> OnOLECompleteDrag;

private:
    KeyedList<ListItem> items_;
    KeyedList<ColumnHeader> columns_;
    ListViewMode view_ = ListViewMode::Report;
    bool multiSelect_ = false, checkboxes_ = false, hideSelection_ = true;
    ImageList* smallIcons_ = nullptr;
    int current_ = 0;
    int itemHeight_ = 255;
    int oleDropMode_ = 0;
    bool dragging_ = false;
};

}  // namespace platform::ui
