// ListControls.h - the list box and the combo box: a list of texts, each with an ItemData
// number, and the current entry ListIndex.
//
// Indexes count from 0; ListIndex -1 means no entry is current (so after Clear). Setting
// ListIndex to another value raises OnClick, by the user or by code; a value outside -1 to
// ListCount - 1 raises 380 "Invalid property value". AddItem inserts at the index given (or
// appends; in a Sorted list at its place without regard to case) and keeps the current entry
// current; RemoveItem of the current entry leaves none current. Reading or writing an entry
// that does not exist raises 381 "Invalid property array index".
//
// A list box with check boxes (Style Checkbox) or MultiSelect keeps a Selected flag per entry
// (ticked, or selected); a user tick raises OnItemCheck with the entry's index.
// A combo box in DropdownList style shows only entries: its Text is the current entry's text.
// The other styles have an edit field: its Text is free, typing raises OnChange, and selecting
// an entry puts the entry's text in the field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/EditText.h"

namespace platform::ui {

class ListControl : public Control {
public:
    void AddItem(std::string text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const;
    void List(int index, std::string text);
    std::int32_t ItemData(int index) const;
    void ItemData(int index, std::int32_t value);
    // The index of the entry added last.
    int NewIndex() const { return newIndex_; }
    int ListIndex() const { return listIndex_; }
    void ListIndex(int index);
    bool Sorted() const { return sorted_; }
    void Sorted(bool on) { sorted_ = on; }
    // The index of the entry with exactly this text, -1 when none.
    int FindItem(std::string_view text) const;

    // User actions: make the entry current (as a click on it does).
    bool UserSelect(int index);

protected:
    ListControl(ControlKind kind, std::string name, int index) : Control(kind, std::move(name), index) {}
    struct Item {
        std::string text;
        std::int32_t data = 0;
        bool selected = false;
    };
    const Item& item(int index) const;
    Item& item(int index);
    virtual void currentChanged() {}
    std::vector<Item> items_;

private:
    int listIndex_ = -1;
    int newIndex_ = -1;
    bool sorted_ = false;
};

enum class ListBoxStyle { Standard = 0, Checkbox = 1 };

class ListBox : public ListControl {
public:
    explicit ListBox(std::string name = {}, int index = -1) : ListControl(ControlKind::ListBox, std::move(name), index) {}

    ListBoxStyle Style() const { return style_; }
    void Style(ListBoxStyle s) { style_ = s; changed(Prop::Style); }
    // 0 one entry, 1 or 2 several entries.
    int MultiSelect() const { return multiSelect_; }
    void MultiSelect(int m) { multiSelect_ = m; changed(Prop::Style); }
    bool Selected(int index) const { return item(index).selected; }
    void Selected(int index, bool on);
    int SelCount() const;
    // The current entry's text, "" when none.
    std::string Text() const { return ListIndex() < 0 ? std::string() : List(ListIndex()); }

    // The user ticks or clears the entry's check box: raises OnItemCheck(index).
    bool UserCheck(int index, bool on);

    Event<std::int16_t> OnItemCheck;

private:
    ListBoxStyle style_ = ListBoxStyle::Standard;
    int multiSelect_ = 0;
};

enum class ComboStyle { DropdownCombo = 0, SimpleCombo = 1, DropdownList = 2 };

class ComboBox : public ListControl {
public:
    explicit ComboBox(std::string name = {}, int index = -1)
        : ListControl(ControlKind::ComboBox, std::move(name), index) {}

    ComboStyle Style() const { return style_; }
    void Style(ComboStyle s) { style_ = s; changed(Prop::Style); }
    const std::string& Text() const { return edit_.text(); }
    // DropdownList: selects the entry of that text, or raises 383 "'Text' property is read-only"
    // when there is none. Other styles: sets the edit field (raises OnChange), the caret at its
    // end.
    void Text(std::string text);

    // The edit field's selection, as a text box's: what is typed replaces it, Backspace and
    // Delete remove it or the character before / after the caret.
    long SelStart() const { return edit_.selStart(); }
    void SelStart(long start);
    long SelLength() const { return edit_.selLength(); }
    void SelLength(long length);
    std::string SelText() const { return edit_.selText(); }
    void SelText(const std::string& text);

    // The user opens the list (before it shows, so a handler may fill it).
    bool UserDropDown();

    Event<> OnChange;
    Event<> OnDropDown;

protected:
    void currentChanged() override;
    void keyDown(std::int16_t keyCode, std::int16_t shift) override;
    void keyPressed(std::int16_t keyAscii) override;

private:
    ComboStyle style_ = ComboStyle::DropdownCombo;
    EditText edit_;
};

}  // namespace platform::ui
