// ToolBarLoaderCore.h - CToolBarLoaderCore: between the toolbar control and its tool manager.
// It forwards bar and command requests with checks and result codes of its own, resolves the
// pictures of new commands, keeps the popup table (commands whose click opens a popup band,
// saved with a customization as the .pp2 file), builds the context popups through which every
// bar's commands and every list's items are reached, and decodes each click on a tool into a
// shown popup or a command to report.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbar/ToolManager.h"

namespace scrivane {

struct PopupRecord {
    bool InUse = false;
    std::string CommandName, PopupName, ToolbarName;
    bool Flag = false;
};

struct ContextRecord {
    std::string ToolName, CommandName;
};

inline constexpr const char* kToolbarPopup = "ToolbarPopupMenuTBCtx";
inline constexpr const char* kCommandPopup = "CommandPopupMenuTBCtx";
inline constexpr const char* kListPopup = "ListboxPopupMenuTBCtx";

class CToolBarLoaderCore {
public:
    CToolBarLoaderCore();

    void ReadyForCustomization(BarEngine& e) { RemoveContextPopups(e); }
    bool PopupProcessing() const { return PopupProcessing_; }
    void PopupProcessing(bool on) { PopupProcessing_ = on; }
    static bool IsTBCtxListboxItem(const std::string& name);
    std::int16_t ToolbarCount(BarEngine& e);
    std::int16_t CommandCount(BarEngine& e);
    std::int16_t QuickPopup(BarEngine& e, const std::string& band, const std::string& relativeCommand);
    void RefreshDisplay(BarEngine& e);
    void CompactDisplay(BarEngine& e, std::int16_t width, std::int16_t height);
    void CalculateOptimumArea(BarEngine& e, std::int16_t width, std::int16_t& height);
    std::int16_t ToolbarCreate(BarEngine& e, const std::string& name, const std::string& caption, std::int32_t align,
                               std::int32_t style, std::int32_t options, std::int32_t position,
                               const std::string& parent);
    std::int16_t ToolbarModify(BarEngine& e, const std::string& name, std::int32_t modification);
    std::int16_t AddButton(BarEngine& e, const std::string& command, const std::string& caption,
                           const std::string& tip, const std::string& image, std::int32_t options,
                           std::int32_t itemType, const std::string& toolbar, const std::string& popup,
                           std::int32_t listWidth, std::int16_t position);
    std::int16_t ButtonModify(BarEngine& e, const std::string& command, std::int32_t modification,
                              const std::string& toolbar, std::int16_t index);
    bool AffectCommandSelection(BarEngine& e, BarTool& tool, std::int32_t& data, std::string& command,
                                std::string& caption);
    std::int16_t UserCustomize(BarEngine&, bool activate, bool show) {
        return ToolManager_ ? static_cast<std::int16_t>(ToolManager_->Customize(activate, show)) : 0;
    }
    static std::int16_t MinimumSizeThreashold() { return 32; }
    BarEngine* ActiveMenuObject() const { return ActiveMenu; }
    // `clearFirst` takes the old bars down once the saved layout has been read as a layout.
    std::int16_t SaveCustomize(BarEngine& e, const std::string& name);
    std::int16_t RestoreCustomize(BarEngine& e, const std::string& name, const std::function<void()>& clearFirst = {});
    std::int16_t DeleteCustomize(BarEngine& e, const std::string& name);

    // For the control.
    void ShowToolbarListPopup(BarEngine& e, const std::string& customizeCaption, const std::string& customizeCommand);
    const std::shared_ptr<CToolManager>& ToolManager() const { return ToolManager_; }
    void ReleaseToolManager();
    const std::array<PopupRecord, 33>& PopupTable() const { return PopupTable_; }

private:
    static std::string Bare(const std::string& name) { return CToolManager::FixPopupCmdName(name, false); }
    static bool IsToolbarEntry(const std::string& name);
    static bool IsContextEntry(const std::string& name);
    static bool IsContextListEntry(const std::string& name);
    static std::string ContextCommandName(const std::string& name);
    static std::string ListEntryNumber(const std::string& name);
    void RecordPopupEntry(const std::string& command, const std::string& popup, const std::string& toolbar);
    void RemovePopupEntries(const std::string& command, const std::string& toolbar);
    bool FindPopupEntry(const std::string& command, std::string& popup) const;
    bool ShowAttachedPopup(BarEngine& e, const std::string& command);
    void SavePopupRecords(const std::string& name);
    void LoadPopupRecords(const std::string& name);
    void DeletePopupRecords(const std::string& name);
    void RemoveAllCommands(BarEngine& e);
    void ShowCommandPopup(BarEngine& e, const std::string& entry);
    void ShowListPopup(BarEngine& e, const std::string& command);
    std::string SelectListEntry(BarEngine& e, const std::string& entry);
    void RecordContextEntry(const std::string& tool, const std::string& command);
    std::string ContextEntryCommand(const std::string& name) const;
    void ClearContextEntries(BarEngine& e);
    void RemoveContextPopups(BarEngine& e);

    std::shared_ptr<CToolManager> ToolManager_;
    BarEngine* ActiveMenu = nullptr;
    bool PopupProcessing_ = false;
    std::array<PopupRecord, 33> PopupTable_;
    std::vector<ContextRecord> ContextTable;  // entry 0 unused
};

}  // namespace scrivane
