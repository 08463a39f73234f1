// CustomTagDialogs.cpp - the custom-tag dialogs' shared pieces.
#include "editor/customtags/CustomTagDialogs.h"

#include "editor/customtags/CustomTagsColl.h"
#include "editor/foundation/DOMFilterService.h"

namespace scrivane {

namespace ui = platform::ui;

// The result is a borrowed pointer, and it is also null when the service's collection is of
// another class, so callers test it before use.
CCustomTagsColl* CustomTagsOf(const CDOMFilterService* domFilter) {
    return domFilter ? dynamic_cast<CCustomTagsColl*>(domFilter->CustomTags().get()) : nullptr;
}

void CancelHides(ui::Form& form, ui::CommandButton& ok, ui::CommandButton& cancel) {
    ok.Default(true);
    cancel.Cancel(true);
    cancel.OnClick.connect([&form] { form.Hide(); });
    form.OnQueryUnload.connect([&form](std::int16_t& refuse, std::int16_t mode) {
        // Other unload modes leave `refuse` untouched; only the close box is turned into a hide.
        if (mode != ui::unloadmode::FormControlMenu) return;
        refuse = 1;
        form.Hide();
    });
}

}  // namespace scrivane
