// OptionBox.h - COptionBox: binds a dialog's combo box (and its label) whose entries are chosen
// by text, with one of four ways of matching and, in mode 3, a hidden value per entry.
//
// Modes: 0 the text begins with the entry's text; 1 the entry's text begins with the text; 2 the
// entry's text equals the text (entries 1 to the last, entry 0 being the not-set entry); 3 the
// entry's stored value equals the text (every entry). Comparisons ignore letter case. While
// unbound every member does nothing or answers "", 0 or false; the dialog owns the controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/EventSource.h"
#include "platform/com/Variant.h"

namespace platform::ui {
class ComboBox;
class Label;
}  // namespace platform::ui

namespace scrivane {

class CFramework;

class COptionBox {
public:
    COptionBox() = default;
    ~COptionBox();
    COptionBox(const COptionBox&) = delete;
    COptionBox& operator=(const COptionBox&) = delete;

    std::string Name() const;
    // Binds the combo box (emptied) and its label, which may be none.
    void Init(platform::ui::ComboBox& comboBox, std::int32_t compareMode, platform::ui::Label* label = nullptr);
    void Text(const std::string& text);
    std::string Text() const;
    void DefaultText(const std::string& text) { defaultText_ = text; }
    const std::string& DefaultText() const { return defaultText_; }
    // Appends the caption; mode 3 keeps the value's text for the entry, the other modes take an
    // integer value as the entry's item data.
    void AddListValue(const std::string& caption, const platform::com::Variant& value);
    int ListIndex() const;
    void ListIndex(int index);
    int ListCount() const;
    void Clear();
    void Visible(bool on);
    bool Visible() const;
    void Enabled(bool on);
    bool Enabled() const;
    // Fills the list from the children named "listchoice" of the configuration's current
    // "selections" element; the value is the child's attribute of that name ("data": a number).
    void AddListChoices(CFramework* framework, const std::string& attributeName);
    void Release();

private:
    bool Matches(const std::string& entry, const std::string& text) const;

    platform::ui::ComboBox* combo_ = nullptr;
    platform::ui::Label* label_ = nullptr;
    std::int32_t mode_ = 0;
    std::string defaultText_;
    std::vector<std::string> values_ = std::vector<std::string>(1);
    platform::com::EventSource<>::Token comboGone_ = 0, labelGone_ = 0;
};

}  // namespace scrivane
