// VisualAttribute.cpp - an attribute's value in its field and back.
#include "editor/commands/VisualAttribute.h"

#include "editor/commands/OptionBox.h"
#include "platform/com/ComError.h"
#include "platform/ui/TextBox.h"

namespace scrivane {

namespace ui = platform::ui;

namespace {

// A plain text box as a field.
class TextBoxField : public IDialogField {
public:
    // The watch drops the pointer when the box goes away. After that the name reads as empty, and
    // reading or writing the text raises an error instead of touching a destroyed control.
    explicit TextBoxField(ui::TextBox& box) : box_(&box) { events_.Watch(box, [this] { box_ = nullptr; }); }
    std::string Name() const override { return box_ ? box_->Name() : std::string(); }
    std::string Text() const override {
        if (!box_) platform::com::raise(platform::com::err::ObjectNotSet);
        return box_->Text();
    }
    void Text(const std::string& text) override {
        if (!box_) platform::com::raise(platform::com::err::ObjectNotSet);
        box_->Text(text);
    }

private:
    ui::TextBox* box_;
    ControlEvents events_;
};

}  // namespace

void CVisualAttribute::Init(ui::Control* control, const std::string& name, const std::string& value, bool hasValue,
                            std::int32_t enabledValue) {
    // The old watch is released first, so the end of the former control cannot clear the new
    // binding.
    events_.Release();
    own_.reset();
    field_ = nullptr;
    m_CheckBox = nullptr;
    control_ = control;
    if (control) {
        // Once the control is gone, control_ is null too, so TextField reports a missing object
        // and not an unsupported one.
        events_.Watch(*control, [this] {
            control_ = nullptr;
            m_CheckBox = nullptr;
            field_ = nullptr;
            own_.reset();
        });
        if (auto* combo = dynamic_cast<ui::ComboBox*>(control)) {
            auto box = std::make_unique<COptionBox>();
            box->Init(*combo, 1);
            // The raw pointer is taken before ownership moves to own_; the move leaves the object
            // where it is, so field_ stays valid.
            field_ = box.get();
            own_ = std::move(box);
        } else if (auto* text = dynamic_cast<ui::TextBox*>(control)) {
            own_ = std::make_unique<TextBoxField>(*text);
            field_ = own_.get();
        } else {
            // For a control that is no check box either, such as a label, this gives null: a bare
            // attribute then has nowhere to show, and a valued one raises from TextField.
            m_CheckBox = dynamic_cast<ui::CheckBox*>(control);
        }
    }
    Bind(name, value, hasValue, enabledValue);
}

void CVisualAttribute::Init(IDialogField& field, const std::string& name, const std::string& value, bool hasValue,
                            std::int32_t enabledValue) {
    events_.Release();
    own_.reset();
    control_ = nullptr;
    m_CheckBox = nullptr;
    // The helper stays the caller's and is not watched here, so it must outlive this binding or be
    // replaced by another Init.
    field_ = &field;
    Bind(name, value, hasValue, enabledValue);
}

void CVisualAttribute::Bind(const std::string& name, const std::string& value, bool hasValue,
                            std::int32_t enabledValue) {
    enabledValue_ = enabledValue;
    attribute_.Init(name, value, hasValue);
    // Writing the value does not clear the flag; the IsIndeterminate getter does so later if the
    // field then shows something.
    indeterminate_ = true;
    Value(value);
}

IDialogField& CVisualAttribute::TextField() const {
    if (field_) return *field_;
    // A control bound as it is has no text of its own; nothing bound at all is no object.
    platform::com::raise(control_ ? platform::com::err::NotSupported : platform::com::err::ObjectNotSet);
}

// An enabled value of 0 turns the box round: "False" checks it and "True" unchecks it. With 1,
// "False" unchecks and any other text that is not empty checks.
void CVisualAttribute::Value(const std::string& value) {
    if (attribute_.HasHtmlValue()) {
        TextField().Text(value);
        return;
    }
    if (!m_CheckBox) return;
    if (value.empty()) m_CheckBox->Value(ui::check::Grayed);
    else if (value == "False") m_CheckBox->Value(enabledValue_ == 1 ? 0 : 1);
    else m_CheckBox->Value(enabledValue_);
}

// Mirrors the setter, so a value survives the round trip: with an enabled value of 0, an unchecked
// box reads "True". A grayed or absent box reads as empty.
std::string CVisualAttribute::Value() const {
    if (attribute_.HasHtmlValue()) return TextField().Text();
    if (!m_CheckBox || m_CheckBox->Value() == ui::check::Grayed) return {};
    return m_CheckBox->Value() == enabledValue_ ? "True" : "False";
}

// Clearing the flag leaves the field alone; only setting it empties the field.
void CVisualAttribute::IsIndeterminate(bool on) {
    indeterminate_ = on;
    if (on) Value("");
}

bool CVisualAttribute::IsIndeterminate() {
    // The flag only ever falls here. Emptying the field afterwards does not bring it back.
    if (!Value().empty()) indeterminate_ = false;
    return indeterminate_;
}

CAttribute& CVisualAttribute::Attr() {
    // The field is copied into the attribute at each call, so a reference kept from an earlier
    // call does not follow later edits until Attr is called again.
    attribute_.nodeValue(Value());
    return attribute_;
}

}  // namespace scrivane
