// ToolbarPropertyPage.h - the toolbar control's property page: its AutoSize switch and a button
// that asks the control to start customizing.
//
// A design environment shows the page for the controls selected there and hands them to
// SelectionChanged; the page reads and sets them through their automation interface (by member
// name), as a page does for whatever controls it is shown with, and acts on the first of them
// only. Showing a selection is no change: only the user's click on the box marks the page
// changed, and Apply writes the box back to the control and clears the mark.
#pragma once

#include <vector>

#include "platform/com/Variant.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"

namespace scrivane {

class ToolbarPropertyPage : public platform::ui::Form {
public:
    ToolbarPropertyPage();
    explicit ToolbarPropertyPage(platform::ui::MessageLoop& loop);

    // The controls the page is shown for; the box shows the first one's AutoSize (checked when
    // True; unchecked when there is none or it cannot be read).
    void SelectionChanged(std::vector<platform::com::ObjectRef> controls);
    const std::vector<platform::com::ObjectRef>& SelectedControls() const { return selected_; }
    // Whether the user changed the box since the page was shown or last applied.
    bool Changed() const { return changed_; }
    // Sets the first selected control's AutoSize to whether the box is checked. A control that
    // refuses it keeps the mark, so the change is not taken as applied.
    void ApplyChanges();

    platform::ui::CheckBox& chkAutoSize;
    platform::ui::CommandButton& Customize;

private:
    void build();
    platform::com::ObjectRef first() const { return selected_.empty() ? nullptr : selected_.front(); }

    std::vector<platform::com::ObjectRef> selected_;
    bool changed_ = false;
    bool showing_ = false;  // the box is being set from the selection
};

}  // namespace scrivane
