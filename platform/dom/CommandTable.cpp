// CommandTable.cpp - the registration of every command group, once.
#include "platform/dom/CommandSteps.h"

namespace platform::dom {

const CommandTable& commandTable() {
    static const CommandTable table = [] {
        CommandTable t;
        registerInlineCommands(t);
        registerSelectionCommands(t);
        registerBlockCommands(t);
        registerFontCommands(t);
        registerInsertCommands(t);
        registerClipboardCommands(t);
        return t;
    }();
    return table;
}

}  // namespace platform::dom
