// PromptDialog.h - what the component's dialogs share: a fixed dialog frame, OK and Cancel, and
// labelled fields laid out in rows.
//
// OK and Cancel only hide the form (a modal Show then returns); the close box counts as Cancel.
// Cancelled is true unless OK closed it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

namespace platform::dom::dialogs {

class PromptDialog : public platform::ui::Form {
public:
    PromptDialog(platform::ui::MessageLoop& loop, const std::string& caption, int width, int height);

    bool Cancelled = true;
    platform::ui::CommandButton& cmdOK;
    platform::ui::CommandButton& cmdCancel;

    // Shows the dialog modally, starting cancelled, with the keys in its first field (in the
    // focus order, where OK and Cancel come last) unless it gave another control the focus.
    void Ask();

protected:
    // A label at the left of a row (twips from the top).
    platform::ui::Label& RowLabel(const std::string& name, const std::string& caption, int top);
    // A number field's text: its value, or -1 for an empty or malformed text.
    static std::int32_t NumberOf(const std::string& text);
    static std::string TextOf(std::int32_t number) { return number < 0 ? std::string() : std::to_string(number); }

    static constexpr int kLabelWidth = 1500;
    static constexpr int kFieldLeft = 1680;
    static constexpr std::int16_t kButtonsTabIndex = 30000;
};

}  // namespace platform::dom::dialogs
