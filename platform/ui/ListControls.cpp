// ListControls.cpp - entries, the current entry and the ticks of list and combo boxes.
#include "platform/ui/ListControls.h"

#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace platform::ui {

namespace {
// Shared by both item() overloads, so a read and a write of a missing entry fail the same way. The
// control's name travels as the error's source.
[[noreturn]] void badIndex(const std::string& source) {
    throw com::ComError(381, source, "Invalid property array index");
}
}  // namespace

const ListControl::Item& ListControl::item(int index) const {
    if (index < 0 || index >= ListCount()) badIndex(Name());
    return items_[static_cast<std::size_t>(index)];
}

ListControl::Item& ListControl::item(int index) {
    if (index < 0 || index >= ListCount()) badIndex(Name());
    return items_[static_cast<std::size_t>(index)];
}

// An explicit index wins even in a Sorted list. Only -1 looks for a place, or appends when the
// list isn't sorted.
void ListControl::AddItem(std::string text, int index) {
    if (index < -1 || index > ListCount()) com::raise(com::err::InvalidProcedureCall);
    if (index == -1) {
        index = ListCount();
        if (sorted_) {
            index = 0;
            // Stepping past equal texts too puts a new duplicate after the old ones: "pear" added
            // to "apple", "Pear", "plum" stops at index 2.
            while (index < ListCount() &&
                   vb::StrComp(items_[static_cast<std::size_t>(index)].text, text, vb::CompareMode::Text) <= 0)
                ++index;
        }
    }
    items_.insert(items_.begin() + index, Item{std::move(text)});
    newIndex_ = index;
    // Keeps the same entry current when one goes in at or before it: with 1 current, an insert at
    // 1 makes it 2. No click is raised, and -1 stays -1 because index is at least 0 here.
    if (listIndex_ >= index) ++listIndex_;
    changed(Prop::Items);
}

void ListControl::RemoveItem(int index) {
    // Called only for its range check, which must raise before erase gets an iterator outside the
    // vector.
    item(index);
    items_.erase(items_.begin() + index);
    if (listIndex_ == index) {
        // Set before currentChanged(), because the combo box's override reads ListIndex() to
        // choose its text.
        listIndex_ = -1;
        currentChanged();
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    changed(Prop::Items);
}

void ListControl::Clear() {
    items_.clear();
    newIndex_ = -1;
    // Remembered before the reset, so that currentChanged() runs only if an entry really was
    // current.
    const bool had = listIndex_ != -1;
    listIndex_ = -1;
    changed(Prop::Items);
    if (had) currentChanged();
}

const std::string& ListControl::List(int index) const { return item(index).text; }

void ListControl::List(int index, std::string text) {
    item(index).text = std::move(text);
    changed(Prop::Items);
}

std::int32_t ListControl::ItemData(int index) const { return item(index).data; }

void ListControl::ItemData(int index, std::int32_t value) { item(index).data = value; }

// Setting the index that is already current does nothing, so OnClick is raised for real changes
// only. currentChanged() runs before the event, so a combo box's handler already finds the new
// entry's text in Text().
void ListControl::ListIndex(int index) {
    if (index < -1 || index >= ListCount()) throw com::ComError(380, Name(), "Invalid property value");
    if (index == listIndex_) return;
    listIndex_ = index;
    changed(Prop::ListIndex);
    currentChanged();
    OnClick.raise();
}

int ListControl::FindItem(std::string_view text) const {
    for (int i = 0; i < ListCount(); ++i)
        if (items_[static_cast<std::size_t>(i)].text == text) return i;
    return -1;
}

// Index -1 is accepted and leaves no entry current. True means the action was allowed, not that
// OnClick was raised: choosing the current entry again also answers true.
bool ListControl::UserSelect(int index) {
    if (!Interactive() || index < -1 || index >= ListCount()) return false;
    ListIndex(index);
    return true;
}

void ListBox::Selected(int index, bool on) {
    Item& it = item(index);
    if (it.selected == on) return;
    // Only a standard list with MultiSelect 0 drops the other flags. With check boxes each tick
    // stands alone, whatever MultiSelect says.
    if (on && style_ == ListBoxStyle::Standard && multiSelect_ == 0) {
        for (auto& other : items_) other.selected = false;
    }
    it.selected = on;
    changed(Prop::Selection);
}

int ListBox::SelCount() const {
    int n = 0;
    for (const auto& it : items_) n += it.selected ? 1 : 0;
    return n;
}

// Ticking also makes the entry current, so OnClick comes before OnItemCheck when it wasn't. If the
// box already has the wanted state, the answer is true and no event is raised.
bool ListBox::UserCheck(int index, bool on) {
    if (!Interactive() || index < 0 || index >= ListCount()) return false;
    if (Selected(index) == on) return true;
    Selected(index, on);
    if (ListIndex() != index) ListIndex(index);
    OnItemCheck.raise(static_cast<std::int16_t>(index));
    return true;
}

bool ComboBox::UserDropDown() {
    if (!Interactive()) return false;
    OnDropDown.raise();
    return true;
}

void ComboBox::Text(std::string text) {
    if (style_ == ComboStyle::DropdownList) {
        // A drop-down list has no free text, so setting Text becomes a choice by exact,
        // case-sensitive match. It raises OnClick if the entry changes, and this path never raises
        // OnChange.
        int at = FindItem(text);
        if (at < 0) throw com::ComError(383, Name(), "'Text' property is read-only");
        ListIndex(at);
        return;
    }
    // The length is taken first because the next line moves the text away.
    const long end = static_cast<long>(vb::utf8::length(text));
    if (!edit_.setText(std::move(text), end)) return;
    changed(Prop::Text);
    OnChange.raise();
}

void ComboBox::currentChanged() {
    // With no current entry, a drop-down list goes blank, while the styles with an edit field keep
    // what is in it. That makes next equal to the field's text, and the function returns early. No
    // OnChange is raised from here, unlike Text().
    std::string next = ListIndex() < 0 ? (style_ == ComboStyle::DropdownList ? std::string() : edit_.text())
                                       : List(ListIndex());
    const long end = static_cast<long>(vb::utf8::length(next));
    if (next == edit_.text()) return;
    edit_.setText(std::move(next), end);
    changed(Prop::Text);
}

void ComboBox::SelStart(long start) {
    edit_.setSelStart(start);
    changed(Prop::Selection);
}

void ComboBox::SelLength(long length) {
    edit_.setSelLength(length);
    changed(Prop::Selection);
}

void ComboBox::SelText(const std::string& text) {
    if (style_ != ComboStyle::DropdownList)
        fieldEdited(edit_.replaceSelection(text) ? EditText::Edit::Text : EditText::Edit::Selection, OnChange);
}

// Delete is handled here by its key code; keys that arrive as characters go through keyPressed().
// Both ignore the drop-down list style, whose text comes only from its entries.
void ComboBox::keyDown(std::int16_t keyCode, std::int16_t) {
    if (style_ != ComboStyle::DropdownList && keyCode == key::Delete) fieldEdited(edit_.deleteKey(), OnChange);
}

void ComboBox::keyPressed(std::int16_t keyAscii) {
    if (style_ != ComboStyle::DropdownList) fieldEdited(edit_.type(static_cast<std::uint16_t>(keyAscii)), OnChange);
}

}  // namespace platform::ui
