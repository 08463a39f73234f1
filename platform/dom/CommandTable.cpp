// CommandTable.cpp - the registration of every command group, once, and the guard they share.
#include "platform/dom/CommandSteps.h"

#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"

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

bool notControl(Document& d, Range&) { return d.selection().kind() != SelectionType::Control; }

}  // namespace platform::dom
