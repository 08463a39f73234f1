// ToolbarInfo.h - the toolbar control's bars and commands read into plain values, for code that
// must not see the control's own item classes (the customization dialog, whose list views share
// names with the toolbar engine's).
//
// Every reader stops at the first failure and answers what it read until then.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scrivane {

class IToolbarControl;
class CCommandItem;

struct ToolbarEntry {
    std::string name;
    std::string caption;
    bool visible = false;
};

struct CommandEntry {
    std::string name;
    std::string caption;
    std::string toolTip;
    std::string picture;  // a built-in picture's name or a file path
    std::int16_t style = 0;
};

namespace toolbarinfo {

// Every toolbar the control offers, in its order.
std::vector<ToolbarEntry> Toolbars(IToolbarControl& control);
// Every command once (of separators and spaces only the first), in the control's order.
std::vector<CommandEntry> Commands(IToolbarControl& control);
// The commands of one toolbar in toolbar order; nullopt when there is no toolbar of that name.
std::optional<std::vector<CommandEntry>> ToolbarCommands(IToolbarControl& control, const std::string& toolbar);
bool HasToolbar(IToolbarControl& control, const std::string& toolbar);
// The toolbar of that name; nullopt when there is none.
std::optional<ToolbarEntry> Toolbar(IToolbarControl& control, const std::string& toolbar);
void ShowToolbar(IToolbarControl& control, const std::string& toolbar, bool visible);
std::int16_t DeleteToolbar(IToolbarControl& control, const std::string& toolbar);
// The command the item stands on; nullopt for none or an item on no command.
std::optional<CommandEntry> Describe(const std::shared_ptr<CCommandItem>& item);

}  // namespace toolbarinfo
}  // namespace scrivane
