// OptionBox.h - COptionBox: a combo box and its label as one dialog field that finds its entry by
// a text.
//
// Four compare modes decide which entry a text chooses (letter case never counts):
//   0  the text begins with the entry (a link begins with its scheme);
//   1  the entry begins with the text;
//   2  the entry equals the text;
//   3  the entry's stored value equals the text: every entry carries a hidden value, kept in the
//      order the entries were added (so a mode-3 box is never sorted).
// In modes 0-2 entry 0 is the "not set" entry: it never matches and reads back as "" from a
// drop-down list. A text that matches nothing chooses entry 0 of a drop-down list (nothing when
// it is empty) and stands as typed text in an editable combo. AddListChoices fills the box from
// the "listchoice" children of the configuration element the caller stands on. While no combo is
// bound every member does nothing and answers "", 0 or false.
#pragma once

#include <string>
#include <vector>

#include "editor/commands/DialogField.h"
#include "platform/com/Variant.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"

namespace scrivane {

class CFramework;

class COptionBox : public IDialogField {
public:
    std::string Name() const override;
    // Binds the combo box (and its label, which may be missing), empties the default text and
    // the list.
    void Init(platform::ui::ComboBox& comboBox, int compareMode, platform::ui::Label* label = nullptr);
    void Text(const std::string& text) override;
    std::string Text() const override;
    const std::string& DefaultText() const { return default_; }
    void DefaultText(std::string text) { default_ = std::move(text); }
    // Appends the caption; in mode 3 the value's text is the entry's value, in the other modes a
    // 16- or 32-bit whole number becomes its ItemData (any other value is ignored).
    void AddListValue(const std::string& caption, const platform::com::Variant& value);
    int ListIndex() const;
    void ListIndex(int index);
    int ListCount() const;
    void Clear();
    // Setting them shows (enables) the label with the combo; reading answers the combo's.
    bool Visible() const;
    void Visible(bool on);
    bool Enabled() const;
    void Enabled(bool on);
    // Fills the list from the configuration element the store stands on (a "selections"
    // element): its "visible" and "enabled" switches, then every "listchoice" child in order,
    // captioned by its "localeref" key with its text as the default. The value is the child's
    // attribute of that name, or for "data" its number rounded to a whole number; a child whose
    // "default" switch is on gives the default text (its value in mode 3, else its caption).
    void AddListChoices(CFramework* framework, const std::string& attributeName);

    int CompareMode() const { return mode_; }
    platform::ui::ComboBox* Combo() const { return combo_; }

private:
    bool Matches(const std::string& entry, const std::string& text) const;

    platform::ui::ComboBox* combo_ = nullptr;
    platform::ui::Label* label_ = nullptr;
    int mode_ = 0;
    std::string default_;
    std::vector<std::string> values_{std::string()};
    ControlEvents comboEvents_, labelEvents_;
};

}  // namespace scrivane
