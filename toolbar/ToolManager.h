// ToolManager.h - CToolManager: the one class over the toolbar engine. It creates, shows and
// removes bands, creates and removes the tools of commands, shows bands as popups, packs and
// measures the docked bands, gives tools their pictures, keeps the toggle list and the command
// data of list items, and saves and restores the engine's layout with the toggle file.
//
// A tool put on a band that is not a plain toolbar is named "$$" + the command name, so one
// command can have a toolbar tool and a menu copy. The engine is handed into every call; the
// manager keeps no reference to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/ui/BarEngine.h"

namespace scrivane {

using platform::ui::Band;
using platform::ui::BarEngine;
using platform::ui::BarTool;

struct CommandDataRecord {
    std::string ToolName, CommandName, ItemText;
    std::int32_t ItemValue = 0;
};

// True when the name is one of the control's bitmap resources (any case).
bool IsBitmapResource(const std::string& name);

class CToolManager {
public:
    CToolManager();

    std::int16_t CreateToolBar(BarEngine& e, const std::string& name, const std::string& caption,
                               std::int32_t captionAlignment, std::int32_t style, std::int32_t options,
                               std::int32_t position, const std::string& parent);
    std::int16_t DeleteToolBar(BarEngine& e, const std::string& name);
    std::int16_t ShowToolBar(BarEngine& e, const std::string& name, bool state);
    std::int16_t AddCommand(BarEngine& e, const std::string& command, std::string& caption, std::string& tip,
                            const std::string& image, std::int32_t& options, std::int32_t itemType,
                            const std::string& toolbar, bool internalBitmap, std::int32_t listWidth,
                            std::int16_t position);
    // With a command and a toolbar: the band's tool at `index` (from 1, as AddCommand's position),
    // else the tool of that name; then the command's popup copy.
    std::int16_t DeleteCommand(BarEngine& e, const std::string& command, const std::string& toolbar,
                               std::int16_t index);
    std::int16_t DisplayCommand(BarEngine& e, const std::string& command, std::int32_t modification,
                                const std::string& toolbar);
    std::int16_t ShowPopup(BarEngine& e, const std::string& band, const std::string& relativeCommand);
    void DisplayChanges(BarEngine& e, BarTool* tool, bool redraw);
    void FixToolbarDisplay(BarEngine& e);
    void CompactDisplay(BarEngine& e);
    void CalculateArea(BarEngine& e, std::int16_t& height);
    std::int16_t ToolbarCount(BarEngine& e);
    std::int16_t CommandCount(BarEngine& e);
    std::int16_t Count() const { return BandCount; }
    BarTool* CommandReference(BarEngine* e, const std::string& name);  // raises for an unknown name
    platform::ui::ToolRef ToolByName(BarEngine& e, const platform::com::Variant& key);
    Band* BandByName(BarEngine& e, const platform::com::Variant& key);
    void AttemptLoadItemImage(BarTool& tool, const std::string& image, bool internalBitmap);
    bool Customize(bool, bool) { return false; }
    void ReleaseReferences() {}

    // Toggle, list and text items.
    bool IsToggleButton(const std::string& name) const;
    static std::string FixPopupCmdName(const std::string& name, bool wantPopupName);
    std::int32_t AffectCommandSelection(BarEngine& e, BarTool& tool, std::string& command, std::string& caption);
    std::int32_t RetrieveCommandData(BarTool& tool, std::string& caption);
    std::int16_t TextItemIndex(const BarTool& tool, const std::string& text) const;
    void InsertCommandData(BarTool& tool, const std::string& text, std::int32_t value, const std::string& command);
    void ClearCommandData(BarTool& tool);
    platform::com::Variant RetrieveAllListItems(const BarTool& tool, const std::string& delimiter) const;
    std::string ItemCommandName(BarTool& tool);
    std::int16_t MaxListboxCharWidth() const { return static_cast<std::int16_t>(ListWidthLimit - 5); }
    void MaxListboxCharWidth(std::int16_t v) { ListWidthLimit = static_cast<std::int16_t>(v + 5); }
    void UpdateListboxSize(BarTool&) {}
    std::int16_t ListTextWidth(const std::string& text, bool limited) const;

    // Customization files. `clearFirst` runs once the layout file has been read as a layout,
    // just before the engine takes it, so a refused file leaves the bars as they were.
    static bool GetToolbarDirectory(std::string& directory);
    bool SaveCustomize(BarEngine& e, const std::string& name);
    bool RestoreCustomize(BarEngine& e, const std::string& name, const std::function<void()>& clearFirst = {});
    bool DeleteCustomize(BarEngine& e, const std::string& name);
    void SaveToggleList(const std::string& path) const;
    void LoadToggleList(const std::string& path);

    const std::vector<std::string>& Toggles() const { return ToggleNames; }
    std::string LastBand() const { return LastBandName; }

private:
    Band* FindBand(BarEngine& e, const std::string& name);
    void RefreshEngine(BarEngine& e);
    void RemoveAll(BarEngine& e);
    void ResetState();
    void AddToggleName(const std::string& name);
    void StoreCommandData(BarTool& tool, const std::string& command, const std::string& text, std::int32_t value);
    void FitListBox(BarTool& tool, const std::string& text);
    const CommandDataRecord* RecordOf(const BarTool& tool, std::int32_t index, const std::string& text) const;

    std::int32_t LineOffset = 0;
    std::string LastBandName;
    std::vector<CommandDataRecord> CommandData;
    std::int16_t NextDataIndex = 0;
    std::int16_t BandCount = 0;
    std::int16_t CurrentDockLine = 0;
    std::vector<std::string> ToggleNames;
    std::int16_t ToggleCount = 0;
    std::int16_t CaptionAlignment = 0;
    std::int16_t LastCaptionAlignment = 0;
    bool ShowCaptions = false;
    bool ToolTipsOn = false;
    std::int16_t ListWidthLimit = 12;
    bool AllHidden = false;
};

}  // namespace scrivane
