// StandardCommands.cpp - the standard formatting commands run on the editing component.
#include "editor/control/StandardCommands.h"

#include <map>

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/EditingComponent.h"

namespace scrivane {

namespace decmd = platform::dom::decmd;

std::int32_t StandardCommands::CommandId(const std::string& cmdName) {
    static const std::map<std::string, std::int32_t> ids = {
        {"cmdbold", decmd::Bold},
        {"cmditalic", decmd::Italic},
        {"cmdunderline", decmd::Underline},
        {"cmdundo", decmd::Undo},
        {"cmdredo", decmd::Redo},
        {"cmdcut", decmd::Cut},
        {"cmdcopy", decmd::Copy},
        {"cmdpaste", decmd::Paste},
        {"cmddelete", decmd::Delete},
        {"cmdselectall", decmd::SelectAll},
        {"cmdindent", decmd::Indent},
        {"cmdoutdent", decmd::Outdent},
        {"cmdorderlist", decmd::OrderList},
        {"cmdunorderlist", decmd::UnorderList},
        {"cmdjustifyleft", decmd::JustifyLeft},
        {"cmdjustifycenter", decmd::JustifyCenter},
        {"cmdjustifyright", decmd::JustifyRight},
        {"cmdremoveformat", decmd::RemoveFormat},
        {"cmdunlink", decmd::Unlink},
    };
    auto it = ids.find(cmdName);
    return it == ids.end() ? 0 : it->second;
}

std::int32_t StandardCommands::ExecCommand(std::string& cmdName, std::string&, std::int32_t&) {
    const std::int32_t id = CommandId(cmdName);
    if (id == 0 || !framework_ || !framework_->HasEditor()) return FEATURE_NOT_HANDLED;
    framework_->Editor()->ExecEditorCommand(id, 0);
    return FEATURE_HANDLED;
}

std::int32_t StandardCommands::QueryStatus(std::string& command) {
    const std::int32_t id = CommandId(command);
    if (id == 0 || !framework_ || !framework_->HasEditor()) return COMMAND_NOTSUPPORTED;
    return framework_->Editor()->EditorCommandStatus(id);
}

void registerStandardCommands(CEditorClasses& classes) {
    if (classes.CreateFeature("standard")) return;
    classes.AddFeature("standard", [] { return std::make_shared<StandardCommands>(); });
}

}  // namespace scrivane
