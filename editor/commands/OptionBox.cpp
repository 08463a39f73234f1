// OptionBox.cpp - the combo box wrapper's matching and its list from the configuration.
#include "editor/commands/OptionBox.h"

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace ui = platform::ui;
using platform::com::Variant;
using platform::com::VarType;

namespace {

bool startsWithNoCase(const std::string& text, const std::string& start) {
    return vb::LCase(vb::Left(text, vb::Len(start))) == vb::LCase(start);
}

}  // namespace

COptionBox::~COptionBox() { Release(); }

void COptionBox::Release() {
    if (combo_) combo_->OnDestroy.disconnect(comboGone_);
    if (label_) label_->OnDestroy.disconnect(labelGone_);
    combo_ = nullptr;
    label_ = nullptr;
    values_.assign(1, std::string());
}

std::string COptionBox::Name() const { return combo_ ? combo_->Name() : std::string(); }

void COptionBox::Init(ui::ComboBox& comboBox, std::int32_t compareMode, ui::Label* label) {
    Release();
    combo_ = &comboBox;
    label_ = label;
    comboGone_ = combo_->OnDestroy.connect([this] { combo_ = nullptr; });
    if (label_) labelGone_ = label_->OnDestroy.connect([this] { label_ = nullptr; });
    mode_ = compareMode;
    defaultText_.clear();
    Clear();
}

void COptionBox::Clear() {
    if (!combo_) return;
    combo_->Clear();
    values_.assign(1, std::string());
}

bool COptionBox::Matches(const std::string& entry, const std::string& text) const {
    switch (mode_) {
        case 0: return startsWithNoCase(text, entry);
        case 1: return startsWithNoCase(entry, text);
        default: return vb::LCase(entry) == vb::LCase(text);
    }
}

void COptionBox::Text(const std::string& text) {
    if (!combo_) return;
    bool matched = false;
    if (!text.empty()) {
        if (mode_ == 3) {
            for (std::size_t i = 0; i < values_.size(); ++i) {
                if (vb::LCase(values_[i]) != vb::LCase(text)) continue;
                if (static_cast<int>(i) < combo_->ListCount()) {
                    combo_->ListIndex(static_cast<int>(i));
                    matched = true;
                }
                break;
            }
        } else {
            for (int i = 1; i < combo_->ListCount(); ++i) {
                if (!Matches(combo_->List(i), text)) continue;
                combo_->ListIndex(i);
                matched = true;
                break;
            }
        }
    }
    if (matched) return;
    if (combo_->Style() == ui::ComboStyle::DropdownList) {
        combo_->ListIndex(combo_->ListCount() > 0 ? 0 : -1);
    } else {
        combo_->ListIndex(-1);
        combo_->Text(text);
    }
}

std::string COptionBox::Text() const {
    if (!combo_) return {};
    const int index = combo_->ListIndex();
    if (mode_ == 3 && index >= 0) return static_cast<std::size_t>(index) < values_.size() ? values_[index] : std::string();
    if (mode_ != 3 && index > 0) return combo_->Text();
    return combo_->Style() == ui::ComboStyle::DropdownList ? std::string() : combo_->Text();
}

void COptionBox::AddListValue(const std::string& caption, const Variant& value) {
    if (!combo_) return;
    combo_->AddItem(caption);
    const int index = combo_->NewIndex();
    if (mode_ == 3) {
        if (values_.size() < static_cast<std::size_t>(combo_->ListCount())) values_.resize(combo_->ListCount());
        values_[index] = vb::TextOf(value);
    } else if (value.type() == VarType::Integer || value.type() == VarType::Long) {
        combo_->ItemData(index, vb::CLng(value));
    }
}

int COptionBox::ListIndex() const { return combo_ ? combo_->ListIndex() : 0; }
void COptionBox::ListIndex(int index) {
    if (combo_) combo_->ListIndex(index);
}
int COptionBox::ListCount() const { return combo_ ? combo_->ListCount() : 0; }

void COptionBox::Visible(bool on) {
    if (!combo_) return;
    combo_->Visible(on);
    if (label_) label_->Visible(on);
}
bool COptionBox::Visible() const { return combo_ && combo_->Visible(); }

void COptionBox::Enabled(bool on) {
    if (!combo_) return;
    combo_->Enabled(on);
    if (label_) label_->Enabled(on);
}
bool COptionBox::Enabled() const { return combo_ && combo_->Enabled(); }

void COptionBox::AddListChoices(CFramework* framework, const std::string& attributeName) {
    if (!combo_ || !framework || !framework->Config()) return;
    CConfigStore& store = *framework->Config();
    const std::string attribute = vb::LCase(attributeName);
    Visible(store.OptionSwitch("visible", true));
    Enabled(store.OptionSwitch("enabled", true));
    ConfigLevelRef saved;
    if (!store.EnterCurrentOption(saved, true)) return;
    std::string name;
    for (bool more = store.FirstOption(name); more; more = store.NextOption(name)) {
        if (name != "listchoice") continue;
        const std::string key = store.OptionAttribute("localeref");
        std::string caption = store.OptionText();
        if (framework->Locale()) caption = framework->Locale()->LocalizeString(key, caption, false);
        Variant value = attribute == "data" ? Variant(vb::CLng(Variant(vb::Val(store.OptionAttribute("data", "0")))))
                                            : Variant(store.OptionAttribute(attribute));
        AddListValue(caption, value);
        if (store.OptionSwitch("default", false)) defaultText_ = mode_ == 3 ? vb::TextOf(value) : caption;
    }
    store.LeaveOption(saved);
}

}  // namespace scrivane
