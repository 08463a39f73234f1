// ToolbarControl.cpp - CHostedToolbar: the face handed straight to the hosted control.
#include "editor/foundation/ToolbarControl.h"

#include "toolbar/eToolbarCtl.h"

namespace scrivane {

using platform::com::Variant;

// Carries the calls on the editor's toolbar face to the one hosted control, handing arguments and
// results on unchanged, so result codes and item cursors come back just as the control gave them.
// Nothing is caught here: an exception from the control goes through to the caller. The object
// holds only a reference, so the control must outlive it. MenuFont alone does more than forward:
// it reads the control's font, alters it and sets it again.
std::int16_t CHostedToolbar::ToolbarAdd(const std::string& name, const std::string& caption,
                                        std::int32_t captionAlignment, std::int32_t style, std::int32_t options,
                                        std::int32_t position, const std::string& parent) {
    return control_.ToolbarAdd(name, caption, captionAlignment, style, options, position, parent);
}

std::int16_t CHostedToolbar::ToolbarModify(const std::string& name, std::int32_t modification) {
    return control_.ToolbarModify(name, modification);
}

std::int16_t CHostedToolbar::CommandAdd(const std::string& name, const std::string& caption, const std::string& tip,
                                        const std::string& image, std::int32_t options, std::int32_t style,
                                        const std::string& toolbar, const std::string& popup, std::int32_t width,
                                        std::int16_t position) {
    return control_.CommandAdd(name, caption, tip, image, options, style, toolbar, popup, width, position);
}

std::int16_t CHostedToolbar::CommandModify(const std::string& name, std::int32_t modification,
                                           const std::string& toolbar, std::int16_t index) {
    return control_.CommandModify(name, modification, toolbar, index);
}

std::int16_t CHostedToolbar::PopupMenu(const std::string& menu, std::int16_t flags, float x, float y,
                                       const std::string& relativeCommand) {
    return control_.PopupMenu(menu, flags, x, y, relativeCommand);
}

void CHostedToolbar::ShowToolbarPopup(bool show) { control_.ShowToolbarPopup(show); }

std::shared_ptr<CCommandItem> CHostedToolbar::CommandItem(const Variant& key) {
    return control_.CommandItem(key);
}

// The key must go on exactly as it came: for the control's walk -1 starts afresh, while 0 keeps
// the place the last walk ended at.
std::shared_ptr<CToolbarItem> CHostedToolbar::Toolbars(const Variant& key) {
    return control_.Toolbars(key);
}

std::int16_t CHostedToolbar::SaveCustomize(const std::string& name) { return control_.SaveCustomize(name); }
std::int16_t CHostedToolbar::RestoreCustomize(const std::string& name) { return control_.RestoreCustomize(name); }

std::string CHostedToolbar::LocalizeItem(const std::string& item, const std::string& text) {
    return control_.LocalizeItem(item, text);
}

std::int16_t CHostedToolbar::ToolbarCount() { return control_.ToolbarCount(); }
std::int16_t CHostedToolbar::CommandCount() { return control_.CommandCount(); }

void CHostedToolbar::MenuFont(const std::string& name, std::int16_t size, bool bold) {
    // A local copy: its changed fields reach the control only through the setter below. Starting
    // from the current font, not a blank one, keeps whatever the three arguments do not cover.
    platform::ui::Font font = control_.Font();
    font.name = name;
    font.size = size;
    font.bold = bold;
    control_.Font(&font);
}

void CHostedToolbar::Visible(bool visible) { control_.Visible(visible); }

}  // namespace scrivane
