// ToolbarPropertyPage.cpp - the property page's two controls and what they do to the selection.
#include "toolbar/ToolbarPropertyPage.h"

#include <exception>
#include <utility>

#include "platform/com/Dispatch.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

namespace ui = platform::ui;
using platform::com::Variant;

// Both constructors bind the control references in the initializer list, as references must be,
// and then share build(), which uses them.
ToolbarPropertyPage::ToolbarPropertyPage()
    : chkAutoSize(Add<ui::CheckBox>("chkAutoSize")), Customize(Add<ui::CommandButton>("Customize")) {
    build();
}

ToolbarPropertyPage::ToolbarPropertyPage(ui::MessageLoop& loop)
    : ui::Form(loop), chkAutoSize(Add<ui::CheckBox>("chkAutoSize")), Customize(Add<ui::CommandButton>("Customize")) {
    build();
}

void ToolbarPropertyPage::build() {
    Caption("ToolbarPropertyPage");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, 5925, 3495);
    chkAutoSize.Caption("AutoSize");
    chkAutoSize.Move(90, 120, 2700, 285);
    Customize.Caption("Customize");
    Customize.Move(120, 600, 2175, 375);

    chkAutoSize.OnClick.connect([this] {
        // Setting the box from a selection may raise the same click event; showing_ keeps that
        // from counting as the user's change.
        if (!showing_) changed_ = true;
    });
    Customize.OnClick.connect([this] {
        if (auto control = first()) {
            try {
                std::vector<Variant> none;
                control->call("UserCustomize", none);
            } catch (const std::exception&) {
                platform::com::passOver("a control that cannot customize leaves the page as it is");
            }
        }
    });
}

// Takes over the new selection and shows the first control's AutoSize. The value is read before
// the box is touched, so a control that fails to answer leaves the box unchecked.
void ToolbarPropertyPage::SelectionChanged(std::vector<platform::com::ObjectRef> controls) {
    selected_ = std::move(controls);
    bool on = false;
    if (auto control = first()) {
        try {
            on = platform::vb::CBool(control->get("AutoSize"));
        } catch (const std::exception&) {
            platform::com::passOver("the page shows automatic sizing off");
        }
    }
    showing_ = true;
    chkAutoSize.Value(on ? ui::check::Checked : ui::check::Unchecked);
    showing_ = false;
    // A change made for the previous selection and not applied is dropped here.
    changed_ = false;
}

// With nothing selected it returns early and the change mark stays as it was.
void ToolbarPropertyPage::ApplyChanges() {
    auto control = first();
    if (!control) return;
    try {
        control->put("AutoSize", Variant(chkAutoSize.Value() == ui::check::Checked));
        // Reached when the put did not raise, so a refused change stays marked and can be applied
        // again.
        changed_ = false;
    } catch (const std::exception&) {
        platform::com::passOver("the control keeps its sizing and the page its changes");
    }
}

}  // namespace scrivane
