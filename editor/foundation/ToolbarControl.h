// ToolbarControl.h - IToolbarControl, what the editor asks of its hosted toolbar control, and
// CHostedToolbar, that face over a real eToolbarCtl.
//
// The toolbar builder, the context menu and the customization dialog drive the toolbar control
// only through this face, so a test can put a recording double between them and the control.
// Results are the control's etbErrorValues (0 success); items are the control's own cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/Variant.h"
#include "toolbar/CommandItem.h"
#include "toolbar/ToolbarItem.h"
#include "toolbar/ToolbarTypes.h"

namespace scrivane {

class eToolbarCtl;

class IToolbarControl {
public:
    virtual ~IToolbarControl() = default;

    virtual std::int16_t ToolbarAdd(const std::string& name, const std::string& caption, std::int32_t captionAlignment,
                                    std::int32_t style, std::int32_t options, std::int32_t position,
                                    const std::string& parent) = 0;
    virtual std::int16_t ToolbarModify(const std::string& name, std::int32_t modification) = 0;
    virtual std::int16_t CommandAdd(const std::string& name, const std::string& caption, const std::string& tip,
                                    const std::string& image, std::int32_t options, std::int32_t style,
                                    const std::string& toolbar, const std::string& popup, std::int32_t width,
                                    std::int16_t position) = 0;
    virtual std::int16_t CommandModify(const std::string& name, std::int32_t modification, const std::string& toolbar,
                                       std::int16_t index) = 0;
    virtual std::int16_t PopupMenu(const std::string& menu, std::int16_t flags, float x, float y,
                                   const std::string& relativeCommand) = 0;
    virtual void ShowToolbarPopup(bool show) = 0;
    // A cursor on the command of that name, or at that 0-based position; null when not ready.
    virtual std::shared_ptr<CCommandItem> CommandItem(const platform::com::Variant& key) = 0;
    // The control's toolbar cursor on the toolbar of that name, or at index 0; null when none.
    virtual std::shared_ptr<CToolbarItem> Toolbars(const platform::com::Variant& key) = 0;
    virtual std::int16_t SaveCustomize(const std::string& name) = 0;
    virtual std::int16_t RestoreCustomize(const std::string& name) = 0;
    virtual std::string LocalizeItem(const std::string& item, const std::string& text) = 0;
    virtual std::int16_t ToolbarCount() = 0;
    virtual std::int16_t CommandCount() = 0;
    // The name, size and bold of the control's font; the rest of the font stays.
    virtual void MenuFont(const std::string& name, std::int16_t size, bool bold) = 0;
    // The container's Visible of the hosted control.
    virtual void Visible(bool visible) = 0;
};

class CHostedToolbar : public IToolbarControl {
public:
    explicit CHostedToolbar(eToolbarCtl& control) : control_(control) {}

    std::int16_t ToolbarAdd(const std::string& name, const std::string& caption, std::int32_t captionAlignment,
                            std::int32_t style, std::int32_t options, std::int32_t position,
                            const std::string& parent) override;
    std::int16_t ToolbarModify(const std::string& name, std::int32_t modification) override;
    std::int16_t CommandAdd(const std::string& name, const std::string& caption, const std::string& tip,
                            const std::string& image, std::int32_t options, std::int32_t style,
                            const std::string& toolbar, const std::string& popup, std::int32_t width,
                            std::int16_t position) override;
    std::int16_t CommandModify(const std::string& name, std::int32_t modification, const std::string& toolbar,
                               std::int16_t index) override;
    std::int16_t PopupMenu(const std::string& menu, std::int16_t flags, float x, float y,
                           const std::string& relativeCommand) override;
    void ShowToolbarPopup(bool show) override;
    std::shared_ptr<CCommandItem> CommandItem(const platform::com::Variant& key) override;
    std::shared_ptr<CToolbarItem> Toolbars(const platform::com::Variant& key) override;
    std::int16_t SaveCustomize(const std::string& name) override;
    std::int16_t RestoreCustomize(const std::string& name) override;
    std::string LocalizeItem(const std::string& item, const std::string& text) override;
    std::int16_t ToolbarCount() override;
    std::int16_t CommandCount() override;
    void MenuFont(const std::string& name, std::int16_t size, bool bold) override;
    void Visible(bool visible) override;

    eToolbarCtl& Control() const { return control_; }

private:
    eToolbarCtl& control_;
};

}  // namespace scrivane
