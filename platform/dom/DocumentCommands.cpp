// DocumentCommands.cpp - the command table and the commands' dispatch.
#include "platform/dom/DocumentCommands.h"

#include <algorithm>
#include <unordered_map>

#include "platform/com/ComError.h"
#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomText.h"
#include "platform/dom/Selection.h"

namespace platform::dom::commands {
namespace com = platform::com;
namespace {

// Finds a command's entry in the shared table by name and calls that entry's callbacks on the
// given document and range. Callbacks other than run may be unset, and each query has its own
// fallback for that. Asking whether a name is supported just tests the lookup, while the other
// functions throw when it fails. The Document methods at the end forward here with the selection's
// range.
const CommandStep* find(std::string_view name) {
    const auto& table = commandTable();
    // Only the asked name is folded, so a key in the table must be lower case to be found: "Bold"
    // and "BOLD" both look up "bold".
    auto it = table.find(lower(name));
    return it == table.end() ? nullptr : &it->second;
}

const CommandStep& require(std::string_view name) {
    const CommandStep* step = find(name);
    if (!step) throw com::ComError(com::err::InvalidProcedureCall, "Invalid procedure call or argument");
    return *step;
}

}  // namespace

bool supported(std::string_view name) { return find(name) != nullptr; }

bool exec(Document& document, Range& range, std::string_view name, bool showUI, const com::Variant& value) {
    (void)showUI;  // the model has no dialogs; a command that needs a value and has none does nothing
    const CommandStep& step = require(name);
    // With no enabled test the command counts as enabled. A disabled one leaves before the batch
    // opens.
    if (step.enabled && !step.enabled(document, range)) return false;
    // Stays open until run has returned or thrown, so the whole command falls within one batch.
    Document::Batch batch(document);
    return step.run(document, range, value);
}

bool enabled(Document& document, Range& range, std::string_view name) {
    const CommandStep& step = require(name);
    return !step.enabled || step.enabled(document, range);
}

bool state(Document& document, Range& range, std::string_view name) {
    const CommandStep& step = require(name);
    return step.state && step.state(document, range);
}

bool indeterm(Document& document, Range& range, std::string_view name) {
    const CommandStep& step = require(name);
    return step.indeterm && step.indeterm(document, range);
}

com::Variant value(Document& document, Range& range, std::string_view name) {
    const CommandStep& step = require(name);
    // The command's own value wins; failing that, its state is answered as a Boolean, and with
    // neither the Variant is empty.
    if (step.value) return step.value(document, range);
    if (step.state) return step.state(document, range);
    return com::Variant();
}

}  // namespace platform::dom::commands

namespace platform::dom {

bool Document::execCommand(std::string_view name, bool showUI, const platform::com::Variant& value) {
    // The range goes by reference, so a command that moves it moves the selection's own range.
    return commands::exec(*this, selection().range(), name, showUI, value);
}
bool Document::queryCommandSupported(std::string_view name) const { return commands::supported(name); }
bool Document::queryCommandEnabled(std::string_view name) {
    return commands::enabled(*this, selection().range(), name);
}
bool Document::queryCommandState(std::string_view name) { return commands::state(*this, selection().range(), name); }
bool Document::queryCommandIndeterm(std::string_view name) {
    return commands::indeterm(*this, selection().range(), name);
}
platform::com::Variant Document::queryCommandValue(std::string_view name) {
    return commands::value(*this, selection().range(), name);
}

}  // namespace platform::dom
