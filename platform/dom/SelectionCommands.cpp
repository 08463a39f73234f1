// SelectionCommands.cpp - SelectAll, Unselect, Delete, Print.
#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingKeys.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"

namespace platform::dom {

// Registers the handlers for selecting all, dropping the selection, deleting and printing. Each
// one compares addresses to learn whether its range is the selection's live range, whose controls
// and caret state need the selection's own methods, or a separate range edited directly.
void registerSelectionCommands(CommandTable& table) {
    table["selectall"].run = [](Document& d, Range& r, const platform::com::Variant&) {
        Element* body = d.body();
        if (!body) return false;
        // Comes before the range is set, so that the body's contents are what the range ends up
        // holding.
        if (&r == &d.selection().range()) d.selection().selectControls({});
        r.selectNodeContents(*body);
        return true;
    };
    table["unselect"].run = [](Document& d, Range& r, const platform::com::Variant&) {
        if (&r == &d.selection().range()) d.selection().empty();
        else r.collapse(true);
        return true;
    };
    table["delete"].run = [](Document& d, Range& r, const platform::com::Variant&) {
        // Tested ahead of the caret case, since collapsed() looks at the range alone and selected
        // controls are held apart from it.
        if (&r == &d.selection().range() && d.selection().kind() == SelectionType::Control) {
            d.selection().clear();
            return true;
        }
        // At a caret, what Delete removes there: the character after it, or the boundary of the
        // block it ends.
        if (r.collapsed()) return keys::deleteAfter(d, r);
        if (&r == &d.selection().range()) d.selection().clear();
        else deleteContents(r);
        return true;
    };
    table["print"].run = [](Document&, Range&, const platform::com::Variant&) { return true; };
}

}  // namespace platform::dom
