// CommandItem.h - CCommandItem: the host's view of one command of the toolbar control. It keeps
// no state of its own: every property reads or writes the command's tool and, when the command
// was also put on a menu or popup, its "$$" copy, so a change reaches both. CmdFirst / CmdNext
// walk every command of the control once.
//
// An item holds the engine, the tool manager and its tools as long as it lives, like any
// reference its host keeps: after the control was cleared, or a tool deleted, it acts on what it
// holds and never on freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/Variant.h"
#include "platform/ui/BarEngine.h"
#include "platform/ui/Prompt.h"
#include "toolbar/Automation.h"
#include "toolbar/ToolManager.h"

namespace scrivane {

class CCommandItem : public Automation {
public:
    explicit CCommandItem(platform::ui::Prompt* prompt = nullptr) : prompt_(prompt) {}

    std::string typeName() const override { return "CCommandItem"; }
    platform::com::Variant member(std::string_view name, CallKind kind, std::vector<platform::com::Variant>& args) override;
    const platform::com::DispatchIds& ids() const override;

    // For the control and the loader core.
    void ToolbarHost(std::shared_ptr<BarEngine> engine) { engine_ = std::move(engine); }
    void ToolManager(std::shared_ptr<CToolManager> manager) { manager_ = std::move(manager); }
    void AssignCommand(const platform::com::Variant& key);
    std::string AllListEntries(const std::string& delimiter);
    void ReleaseReferences();

    std::string CmdName() const { return BoundName; }
    bool IsValid() const { return !BoundName.empty(); }
    std::string CmdCaption();
    void CmdCaption(const std::string& caption);
    std::string CmdToolTipText();
    void CmdToolTipText(const std::string& tip);
    std::string Picture();  // the picture's resource name or file path
    void Picture(const std::string& picture);
    void CmdSorted(bool sorted);
    bool CmdSorted();
    std::int16_t MaxListboxWidth();
    void MaxListboxWidth(std::int16_t width);
    void Clear();
    std::int32_t CmdType();
    std::int16_t CmdStyle();
    void CmdToggledOn(bool on);
    bool CmdToggledOn();
    void CmdGray(bool gray);
    bool CmdGray();
    void CmdVisible(bool visible);
    bool CmdVisible();
    void CmdData(std::int32_t value);
    std::int32_t CmdData();
    void CmdIndex(std::int16_t index);
    std::int16_t CmdIndex();
    void AddItem(const std::string& text, std::int32_t data = 0, const std::string& command = {});
    void CmdText(const std::string& text);
    std::string CmdText();
    std::string ListCommandName(std::int16_t index);
    bool CmdFirst();
    bool CmdNext();
    bool FirstCommand(const std::string&, const std::string&);
    bool NextCommand(const std::string&, const std::string&);

private:
    platform::ui::ToolRef FindTool(const platform::com::Variant& key);
    platform::ui::ToolRef FindPopupTool(const std::string& key);
    bool GetTools() const { return MainTool != nullptr; }
    BarTool* Reference();  // the bound tool looked up again by name; raises when absent
    void RefreshTool(BarTool& tool);
    template <typename F>
    void onTools(F&& f);
    bool ReadCommandAt();
    static bool isSpace(const BarTool& t);

    std::string BoundName;
    std::shared_ptr<BarEngine> engine_;
    std::shared_ptr<CToolManager> manager_;
    platform::ui::ToolRef MainTool;
    platform::ui::ToolRef PopupTool;
    std::int16_t WalkIndex = 0;
    bool SpaceListed = false, BarListed = false;
    platform::ui::Prompt* prompt_;
};

}  // namespace scrivane
