// ToolbarTypes.h - the enumerations of the toolbar control's type library, by their numbers.
#pragma once

#include <cstdint>

namespace scrivane {

// The name under which registerToolbar() offers the control to a host.
inline constexpr const char* kToolbarProgId = "ScrivaToolBar3.eToolbarCtl";

// Results of the control's methods.
enum etbErrorValues : std::int16_t {
    // The control's methods also return 0 when the control is not ready or its core raises, the
    // same number as etbErrorNone.
    etbErrorNone = 0, etbErrorUnsupported = 1, etbErrorNoToolbars = 2, etbErrorInvalidID = 3,
    etbErrorBadPosition = 4, etbErrorProgramatic = 5, etbErrorNoToolbar = 6, etbErrorCannotInitDef = 7,
    etbErrorDefNotFound = 8, etbErrorDOMNotAvailable = 9, etbErrorCmdCreationError = 10
};
enum etbToolbarGroupControl : std::int32_t { etbControlNormal = 0, etbControlMaster = 1, etbControlSlave = 2 };
// These are bits and are combined: 4 + 16 = 20 asks for a shown caption and tooltips.
// kOptionFloating takes the next free bit, so it can travel in the same number.
enum etbToolbarOptions : std::int32_t {
    etbMenuOptionHidden = 1, etbMenuOptionNewRow = 2, etbMenuOptionShowCaption = 4, etbMenuOptionWrapIcons = 8,
    etbMenuOptionToolTips = 16, etbMenuOptionAllowCustomize = 32,
    kOptionFloating = 64  // outside the enumeration: the bar floats
};
// Plain numbers, not bits: 3 is the popup style, not pulldown and tab together.
enum etbToolbarStyles : std::int32_t {
    etbMenuStyleIcon = 0, etbMenuStylePulldown = 1, etbMenuStyleTab = 2, etbMenuStylePopup = 3, etbMenuStyleStatus = 4
};
enum etbCaptionAlignment : std::int32_t {
    etbCaptionAlignNone = 0, etbCaptionAlignTop = 1, etbCaptionAlignBottom = 2, etbCaptionAlignLeft = 3,
    etbCaptionAlignRight = 4, etbCaptionAlignCenter = 5
};
enum etbToolbarLocation : std::int32_t {
    etbLocationNone = 0, etbLocationTop = 1, etbLocationBottom = 2, etbLocationLeft = 3, etbLocationRight = 4,
    etbLocationForm = 5
};
// Has the same numbers as etbCommandModifications below, but is meant for bars. The control's
// shutdown passes the delete value of each with an empty name to clear the engine.
enum etbToolbarModifications : std::int32_t {
    etbToolbarModifyDelete = 0, etbToolbarModifyHide = 1, etbToolbarModifyShow = 2, etbToolbarModifyStatePressed = 3,
    etbToolbarModifyStateUnpressed = 4, etbToolbarModifyClear = 5, etbToolbarModifyDisable = 6,
    etbToolbarModifyEnable = 7
};
// Bits again: 1 + 2 = 3 is hidden and disabled.
enum etbCommandOptions : std::int32_t {
    etbCommandOptionHidden = 1, etbCommandOptionDisabled = 2, etbCommandOptionSorted = 4
};
enum etbCommandStyles : std::int32_t {
    etbStyleDefault = 0, etbStyleToggle = 1, etbStyleButtonGroup = 2, etbStyleSeparator = 3, etbStylePlaceholder = 4,
    etbStyleListBox = 5, etbStyleTextEdit = 6
};
enum etbCommandModifications : std::int32_t {
    etbCmdModifyDelete = 0, etbCmdModifyHide = 1, etbCmdModifyShow = 2, etbCmdModifyStatePressed = 3,
    etbCmdModifyStateUnpressed = 4, etbCmdModifyClear = 5, etbCmdModifyDisable = 6, etbCmdModifyEnable = 7
};
// Sent as the first argument of the control's UserCustomizeAction event. Start and End here are
// reports to the host, not commands to the control.
enum etbUserCustomize : std::int32_t {
    etbUserCustomizeStart = 0, etbUserCustomizeEnd = 1, etbUserCustomizeCmdClick = 2, etbUserCustomizeDeleteBar = 3,
    etbUserCustomizeDeleteCommand = 4, etbUserCustomizeHideBar = 5, etbUserCustomizeHideCommand = 6,
    etbUserCustomizeShowBar = 7, etbUserCustomizeShowCommand = 8, etbUserCustomizeCreateBar = 9,
    etbUserCustomizeCreateCommand = 10
};

}  // namespace scrivane
