// CustomTagDialogs.h - what the custom-tag dialogs and the feature share: the tag collection
// behind the DOM filter service, and the ending buttons of a dialog whose OK has checks of its own.
#pragma once

#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"

namespace scrivane {

class CCustomTagsColl;
class CDOMFilterService;

// The DOM filter service's collection as the custom-tag code knows it; null without one.
CCustomTagsColl* CustomTagsOf(const CDOMFilterService* domFilter);

// `ok` becomes the default button and `cancel` the cancel button, which hides the form; the
// window's close box does the same. The form stays loaded so that the caller reads its results.
void CancelHides(platform::ui::Form& form, platform::ui::CommandButton& ok, platform::ui::CommandButton& cancel);

}  // namespace scrivane
