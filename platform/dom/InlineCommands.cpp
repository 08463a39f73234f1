// InlineCommands.cpp - Bold, Italic, Underline, StrikeThrough, Subscript, Superscript.
//
// The old browser wrote bold as STRONG and italic as EM; the editor's filters expect both forms
// (B or STRONG, I or EM) and so does the state: text inside either form counts as formatted.
// At a caret the format waits for what is typed next (Selection::pendingFormats).
#include <algorithm>

#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"

namespace platform::dom {

void registerInlineCommands(CommandTable& table) {
    for (const auto& row : inlineFormats()) {
        InlineFormat f = row.format;
        CommandStep step;
        step.state = [f](Document& d, Range& r) { return inlineState(d, r, f); };
        step.run = [f](Document& d, Range& r, const platform::com::Variant&) {
            toggleInline(d, r, f);
            return true;
        };
        step.enabled = [](Document& d, Range&) { return d.selection().kind() != SelectionType::Control; };
        table[row.command] = std::move(step);
    }
}

}  // namespace platform::dom
