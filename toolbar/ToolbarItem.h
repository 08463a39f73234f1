// ToolbarItem.h - CToolbarItem: a cursor over the bars of the toolbar control. It stands for the
// bar under its current key (a name or an index), reads and changes that bar, walks the normal
// bars (FirstToolbar / NextToolbar) and the bar's commands (CmdFirst / CmdNext). It is not a
// bar: it can be moved to another bar at any time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/Variant.h"
#include "platform/ui/BarEngine.h"
#include "platform/ui/Prompt.h"
#include "toolbar/Automation.h"

namespace scrivane {

class CToolbarItem : public Automation {
public:
    explicit CToolbarItem(platform::ui::Prompt* prompt = nullptr) : prompt_(prompt) {}

    std::string typeName() const override { return "CToolbarItem"; }
    platform::com::Variant member(std::string_view name, CallKind kind, std::vector<platform::com::Variant>& args) override;
    const platform::com::DispatchIds& ids() const override;

    void AttachEngine(std::shared_ptr<platform::ui::BarEngine> engine) { Engine = std::move(engine); }
    void ReleaseEngine() { Engine = nullptr; }

    std::int16_t DockLine();
    void DockLine(std::int16_t line);
    bool FirstCommand(const std::string&, const std::string&);
    bool NextCommand(const std::string&, const std::string&);
    bool ShowToolTips() const;
    void ShowToolTips(bool on);
    std::string ToolbarCaption() const;
    void ToolbarCaption(const std::string& caption);
    bool ToolbarVisible() const;
    void ToolbarVisible(bool visible);
    std::int16_t ToolbarIndex() const { return ToolbarIndex_; }
    void ToolbarIndex(std::int16_t index);
    bool AssignToolbar(const platform::com::Variant& key);
    bool FirstToolbar();
    bool NextToolbar();
    bool Docked() const;
    std::int16_t ToolbarHeight() const;
    std::int16_t ToolbarWidth() const;
    std::string ToolbarName() const;
    std::string CmdFirst();
    std::string CmdNext();
    bool CmdFirstEx(std::string& name, std::string& text);
    bool CmdNextEx(std::string& name, std::string& text);

private:
    platform::ui::Band& bar() const;  // raises when the key names no bar
    void refreshEngine();
    bool walkStep();
    bool readCommand(std::string& name, std::string& text);

    std::int16_t ToolbarIndex_ = 0;
    std::int16_t CommandIndex = 0;
    std::shared_ptr<platform::ui::BarEngine> Engine;
    platform::com::Variant ToolbarKey;
    platform::ui::Prompt* prompt_;
};

}  // namespace scrivane
