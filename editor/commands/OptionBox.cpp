// OptionBox.cpp - choosing an entry by a text, the value list and the configured choices.
#include "editor/commands/OptionBox.h"

#include "editor/commands/TextCompareInternal.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using platform::com::Variant;
using platform::com::VarType;

namespace {

// Ties a combo box, and a label if given, to a text that is matched against its entries and read
// back from them. The compare mode given to Init decides how: in mode 3 each entry has a separate
// value in values_, at the same index as in the list, while the other modes work on the captions
// and treat entry 0 as no choice. Init must come first, as it binds the box and empties the list;
// AddListValue or AddListChoices then fills it. Once the box is destroyed, the methods do nothing
// or return empty results.
bool SameText(const std::string& a, const std::string& b) { return vb::StrComp(a, b, vb::CompareMode::Text) == 0; }

}  // namespace

std::string COptionBox::Name() const { return combo_ ? combo_->Name() : std::string(); }

void COptionBox::Init(ui::ComboBox& comboBox, int compareMode, ui::Label* label) {
    combo_ = &comboBox;
    label_ = label;
    mode_ = compareMode;
    comboEvents_.Watch(comboBox, [this] { combo_ = nullptr; });
    if (label) labelEvents_.Watch(*label, [this] { label_ = nullptr; });
    else labelEvents_.Release();
    default_.clear();
    Clear();
}

void COptionBox::Clear() {
    // Slot 0 exists before anything is added; the entry that lands at index 0 overwrites its empty
    // value in mode 3.
    values_.assign(1, std::string());
    if (combo_) combo_->Clear();
}

void COptionBox::AddListValue(const std::string& caption, const Variant& value) {
    if (!combo_) return;
    combo_->AddItem(caption);
    const int at = combo_->NewIndex();
    if (mode_ == 3) {
        // The value list grows to reach the new index: with one slot and an entry at 3 it becomes
        // four long, the gaps holding empty texts.
        if (static_cast<int>(values_.size()) <= at) values_.resize(static_cast<std::size_t>(at) + 1);
        values_[static_cast<std::size_t>(at)] = vb::TextOf(value);
    } else if (value.type() == VarType::Integer || value.type() == VarType::Long) {
        combo_->ItemData(at, vb::CLng(value));
    }
}

bool COptionBox::Matches(const std::string& entry, const std::string& text) const {
    // Modes 0 and 1 make the same test with the two texts swapped; the others compare whole texts
    // without regard to case. Mode 3 does not come here, since Text searches the values itself.
    switch (mode_) {
        case 0: return BeginsWithText(text, entry);
        case 1: return BeginsWithText(entry, text);
        default: return SameText(entry, text);
    }
}

void COptionBox::Text(const std::string& text) {
    if (!combo_) return;
    bool matched = false;
    if (!text.empty()) {
        if (mode_ == 3) {
            for (std::size_t i = 0; i < values_.size(); ++i) {
                if (!SameText(values_[i], text)) continue;
                if (static_cast<int>(i) < combo_->ListCount()) {
                    combo_->ListIndex(static_cast<int>(i));
                    matched = true;
                }
                // The first equal value ends the search, even if the list has no entry at that
                // index.
                break;
            }
        } else {
            // The search starts at 1 because entry 0 stands for no choice, which Text() reads back
            // as empty from a dropdown list.
            for (int i = 1; i < combo_->ListCount() && !matched; ++i) {
                if (!Matches(combo_->List(i), text)) continue;
                combo_->ListIndex(i);
                matched = true;
            }
        }
    }
    if (matched) return;
    // A dropdown list cannot show a text of its own, so an unmatched or empty text selects entry
    // 0, or nothing in an empty list. Other styles take the text as it is.
    if (combo_->Style() == ui::ComboStyle::DropdownList) {
        combo_->ListIndex(combo_->ListCount() > 0 ? 0 : -1);
    } else {
        combo_->ListIndex(-1);
        combo_->Text(text);
    }
}

std::string COptionBox::Text() const {
    if (!combo_) return {};
    const int at = combo_->ListIndex();
    // In mode 3 index 0 is a real choice and gives its value; with nothing selected, an editable
    // box gives the typed text.
    if (mode_ == 3 && at >= 0) return at < static_cast<int>(values_.size()) ? values_[static_cast<std::size_t>(at)] : std::string();
    if (mode_ != 3 && at > 0) return combo_->Text();
    return combo_->Style() == ui::ComboStyle::DropdownList ? std::string() : combo_->Text();
}

int COptionBox::ListIndex() const { return combo_ ? combo_->ListIndex() : 0; }

void COptionBox::ListIndex(int index) {
    if (combo_) combo_->ListIndex(index);
}

int COptionBox::ListCount() const { return combo_ ? combo_->ListCount() : 0; }

bool COptionBox::Visible() const { return combo_ && combo_->Visible(); }

void COptionBox::Visible(bool on) {
    if (!combo_) return;
    combo_->Visible(on);
    if (label_) label_->Visible(on);
}

bool COptionBox::Enabled() const { return combo_ && combo_->Enabled(); }

void COptionBox::Enabled(bool on) {
    if (!combo_) return;
    combo_->Enabled(on);
    if (label_) label_->Enabled(on);
}

void COptionBox::AddListChoices(CFramework* framework, const std::string& attributeName) {
    if (!combo_ || !framework || !framework->Config()) return;
    CConfigStore& config = *framework->Config();
    const std::string attribute = vb::LCase(attributeName);
    // These switches belong to the option itself, so they are read before its children are
    // entered; inside the loop the same call reads a child's switch.
    Visible(config.OptionSwitch("visible", true));
    Enabled(config.OptionSwitch("enabled", true));
    ConfigLevelRef saved;
    if (!config.EnterCurrentOption(saved, true)) return;
    std::string child;
    if (config.FirstOption(child)) do {
            // In a do-while loop, continue still runs the condition, so NextOption moves on past
            // other children.
            if (child != "listchoice") continue;
            const std::string text = config.OptionText();
            const std::string caption =
                framework->Locale() ? framework->Locale()->LocalizeString(config.OptionAttribute("localeref"), text) : text;
            Variant value;
            if (attribute == "data")
                value = Variant(vb::CLng(Variant(vb::Val(config.OptionAttribute("data", "0")))));
            else
                value = Variant(config.OptionAttribute(attribute));
            AddListValue(caption, value);
            // The default is only noted, not selected, in the form the Text setter searches for:
            // the value in mode 3, else the caption. If several choices are marked, the last one
            // wins.
            if (config.OptionSwitch("default", false)) default_ = mode_ == 3 ? vb::TextOf(value) : caption;
        } while (config.NextOption(child));
    config.LeaveOption(saved);
}

}  // namespace scrivane
