// TabStrip.cpp - the tabs and their selection.
#include "platform/ui/TabStrip.h"

namespace platform::ui {

// Keeps the selection on the same tab while others come and go, with 0 for none. Add and Remove
// shift the index without raising OnClick; a real change of tab goes through SelectedItem, which
// does raise it.
Tab& TabStrip::Add(int index, std::string key, std::string caption) {
    Tab& tab = tabs_.Add(index, std::move(key));
    tab.Caption = std::move(caption);
    const int at = tabs_.IndexOf(tab);
    // An insertion at or before the selected tab pushes it along: selected 2, new tab at 1, gives
    // 3.
    if (selected_ >= at) ++selected_;
    changed(Prop::Items);
    if (selected_ == 0) SelectedItem(at);
    return tab;
}

void TabStrip::Remove(int index) {
    tabs_.Remove(index);
    changed(Prop::Items);
    if (selected_ == index) {
        // Cleared first, since the successor may also be tab 1 and SelectedItem returns early on
        // an unchanged index.
        selected_ = 0;
        if (Count() > 0) SelectedItem(1);
    } else if (selected_ > index) {
        --selected_;
    }
}

void TabStrip::Remove(std::string_view key) {
    int at = tabs_.Find(key);
    if (at == 0) tabs_.Item(key);  // raises "Element not found"
    Remove(at);
}

void TabStrip::Clear() {
    tabs_.Clear();
    selected_ = 0;
    changed(Prop::Items);
}

void TabStrip::TabCaption(int index, std::string caption) {
    tabs_.Item(index).Caption = std::move(caption);
    changed(Prop::Items);
}

void TabStrip::SelectedItem(int index) {
    tabs_.Item(index);  // raises for a tab that does not exist
    if (index == selected_) return;
    selected_ = index;
    changed(Prop::ListIndex);
    OnClick.raise();
}

bool TabStrip::UserSelectTab(int index) {
    if (!Interactive() || index < 1 || index > Count()) return false;
    SelectedItem(index);
    return true;
}

}  // namespace platform::ui
