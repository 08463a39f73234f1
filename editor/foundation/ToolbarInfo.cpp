// ToolbarInfo.cpp - the readers of the toolbar control's bars and commands.
#include "editor/foundation/ToolbarInfo.h"

#include "editor/foundation/ToolbarControl.h"
#include "platform/com/PassedOver.h"

namespace scrivane::toolbarinfo {

using platform::com::Variant;

// Copies what the control's cursors stand on into plain entries that stay valid after a cursor
// moves. Describe is the step shared by both command readers; it catches nothing itself, so a
// throwing item ends the walk in its caller's handler. The functions that take the control let no
// exception from it out, but answer with a partial list, an empty result or an error code.
std::optional<CommandEntry> Describe(const std::shared_ptr<CCommandItem>& item) {
    if (!item || !item->IsValid()) return std::nullopt;
    // The values follow the field order of CommandEntry; the first four are all texts, so a
    // swapped pair would still compile.
    return CommandEntry{item->CmdName(), item->CmdCaption(), item->CmdToolTipText(), item->Picture(), item->CmdStyle()};
}

std::vector<ToolbarEntry> Toolbars(IToolbarControl& control) {
    std::vector<ToolbarEntry> out;
    try {
        // The control starts its toolbar walk afresh only for -1: key 0 keeps the place the last
        // walk ended at, and the walk would miss the toolbars before it.
        auto toolbar = control.Toolbars(Variant(std::int32_t(-1)));
        // Tested before the loop because its body reads the cursor before moving it.
        if (!toolbar || toolbar->ToolbarName().empty()) return out;
        do {
            out.push_back({toolbar->ToolbarName(), toolbar->ToolbarCaption(), toolbar->ToolbarVisible()});
        } while (toolbar->NextToolbar());
    } catch (...) {
        platform::com::passOver("the toolbars found so far are listed");
    }
    return out;
}

std::vector<CommandEntry> Commands(IToolbarControl& control) {
    std::vector<CommandEntry> out;
    try {
        auto item = control.CommandItem(Variant(std::int32_t(0)));
        if (!item || !item->IsValid()) return out;
        do {
            // CmdNext moves this same item, so each stop is tested again; an invalid one is
            // skipped without ending the walk.
            if (auto entry = Describe(item)) out.push_back(*entry);
        } while (item->CmdNext());
    } catch (...) {
        platform::com::passOver("the commands found so far are listed");
    }
    return out;
}

std::optional<std::vector<CommandEntry>> ToolbarCommands(IToolbarControl& control, const std::string& toolbarName) {
    std::vector<CommandEntry> out;
    try {
        auto toolbar = control.Toolbars(Variant(toolbarName));
        // Only a null cursor gives nullopt; a call that throws leads to the list read so far,
        // which may be empty.
        if (!toolbar) return std::nullopt;
        // The toolbar yields only names, and an empty one ends the walk. Each is looked up in the
        // control; a name without a valid command is left out and the walk goes on.
        for (std::string name = toolbar->CmdFirst(); !name.empty(); name = toolbar->CmdNext())
            if (auto entry = Describe(control.CommandItem(Variant(name)))) out.push_back(*entry);
    } catch (...) {
        platform::com::passOver("the toolbar's commands found so far are listed");
    }
    return out;
}

bool HasToolbar(IToolbarControl& control, const std::string& toolbar) {
    try {
        return control.Toolbars(Variant(toolbar)) != nullptr;
    } catch (...) {
        return false;
    }
}

std::optional<ToolbarEntry> Toolbar(IToolbarControl& control, const std::string& toolbarName) {
    try {
        if (auto toolbar = control.Toolbars(Variant(toolbarName)))
            return ToolbarEntry{toolbar->ToolbarName(), toolbar->ToolbarCaption(), toolbar->ToolbarVisible()};
    } catch (...) {
        platform::com::passOver("the toolbar is taken as missing");
    }
    return std::nullopt;
}

void ShowToolbar(IToolbarControl& control, const std::string& toolbarName, bool visible) {
    try {
        if (auto toolbar = control.Toolbars(Variant(toolbarName))) toolbar->ToolbarVisible(visible);
    } catch (...) {
        platform::com::passOver("the toolbar keeps its visibility");
    }
}

std::int16_t DeleteToolbar(IToolbarControl& control, const std::string& toolbar) {
    try {
        // The control's own code is passed on; a throw becomes an error code too, so callers have
        // just one kind of failure to test.
        return control.ToolbarModify(toolbar, etbToolbarModifyDelete);
    } catch (...) {
        return etbErrorNoToolbars;
    }
}

}  // namespace scrivane::toolbarinfo
