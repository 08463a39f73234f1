// TabStrip.h - the tab strip: a row of tabs, one of them selected.
//
// Tabs are a 1-based keyed collection (KeyedList). The strip holds no pages: forms lay their
// pages (usually picture boxes) over it and show the one of the selected tab from OnClick.
// Selecting another tab, by the user or in code, raises OnClick; the first tab added becomes
// the selected one; removing the selected tab selects the first remaining tab (none when
// empty).
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/KeyedList.h"

namespace platform::ui {

struct Tab {
    std::string Key;
    std::string Caption;
    std::string Tag;
    std::string ToolTipText;
};

class TabStrip : public Control {
public:
    explicit TabStrip(std::string name = {}, int index = -1) : Control(ControlKind::TabStrip, std::move(name), index) {}

    const KeyedList<Tab>& Tabs() const { return tabs_; }
    int Count() const { return tabs_.Count(); }
    // Adds a tab before `index` (0 appends).
    Tab& Add(int index, std::string key, std::string caption);
    void Remove(int index);
    void Remove(std::string_view key);
    void Clear();
    void TabCaption(int index, std::string caption);
    // The selected tab's index; 0 when there is none.
    int SelectedItem() const { return selected_; }
    void SelectedItem(int index);

    bool UserSelectTab(int index);

private:
    KeyedList<Tab> tabs_;
    int selected_ = 0;
};

}  // namespace platform::ui
