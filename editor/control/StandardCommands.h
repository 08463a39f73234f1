// StandardCommands.h - the feature "standard" as the editor control loads it: the formatting and
// editing commands that the editing component runs by number (bold, italic, underline, lists,
// alignment, indents, undo and redo, clipboard, select all, remove format, unlink).
//
// A command it owns is run on the hub's editing surface and answered -1; any other is answered 0
// and goes on to the later features and the page. It also offers the clean-up of the document
// ("cmdclean", on the toolbar and in the context menu) with the one-level undo of a replaced
// document, and checks a paste for Word HTML.
#pragma once

#include <cstdint>
#include <string>

#include "editor/foundation/Feature.h"

namespace scrivane {

class CEditorClasses;

class StandardCommands : public IFeature {
public:
    void AttachFramework(CFramework* framework) override { framework_ = framework; }
    std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) override;
    std::int32_t QueryStatus(std::string& command) override;
    void AddContextMenu(CContextMenu* contextMenu) override;
    void TerminateReferences() override { framework_ = nullptr; }
    // The component's command number of a command name; 0 for a name the feature does not own.
    static std::int32_t CommandId(const std::string& cmdName);

private:
    CFramework* framework_ = nullptr;
};

// Plugs the feature in under "standard", unless another standard feature is plugged in already.
void registerStandardCommands(CEditorClasses& classes);

}  // namespace scrivane
