// Scrivane_watch.cpp - the caret-location watch that refreshes command states when the selection
// has moved, the editor context menu opened from either view, and the redisplay of every toolbar.
#include "editor/control/Scrivane.h"

#include "platform/com/PassedOver.h"
#include "platform/dom/Selection.h"
#include "toolbar/ToolbarItem.h"

namespace scrivane {

using platform::com::Variant;

// The timer is stopped before its interval is set and started again only for a true argument, so a
// repeated call restarts the 300 wait instead of stacking a second one. Without a timer nothing
// happens, and m_bStatusWatch keeps its old value.
void Scrivane::StartStatusWatch(bool on) {
    if (!TimerStatus) return;
    TimerStatus->Enabled(false);
    m_bStatusWatch = on;
    TimerStatus->Interval(300);
    if (on) TimerStatus->Enabled(true);
}

void Scrivane::RefreshStatusOnMove(bool force) {
    if (!m_bEditorFocused) return;
    // CurrentLocationChanged also records the new spot, so it is called before force is looked at.
    // With "force ||" in front of the call, a forced refresh would leave the old spot stored and
    // the next call would refresh once more for the same move.
    const bool moved = CurrentLocationChanged();
    if (force || moved) RefreshStatus();
}

Scrivane::SelectionSpot Scrivane::SpotOfSelection() {
    SelectionSpot spot;
    try {
        if (!DHTMLEdit1) return spot;
        auto& selection = DHTMLEdit1->Component()->DOM()->selection();
        // Both ends count: a selection drawn out from where it started (Shift+click, Shift+arrows,
        // a drag) changes what the commands can do as much as a caret moved.
        if (selection.type() == "Control" && !selection.controls().empty()) {
            // For a control selection the first and last control and their number stand for the
            // whole; the offsets keep their defaults. Adding a control in the middle changes no
            // end, but the count gives it away.
            spot.node = selection.controls().front().get();
            spot.endNode = selection.controls().back().get();
            spot.controls = selection.controls().size();
        } else {
            // The node addresses serve as identities to compare. A caret at offset 3 gives 3 and
            // 3; after Shift+Right the ends are 3 and 4, so the spot differs although the start
            // stayed.
            spot.node = selection.range().start.node.get();
            spot.offset = static_cast<long>(selection.range().start.offset);
            spot.endNode = selection.range().end.node.get();
            spot.endOffset = static_cast<long>(selection.range().end.offset);
        }
    } catch (...) {
        platform::com::passOver("the selection is taken as unchanged");
    }
    return spot;
}

bool Scrivane::CurrentLocationChanged() {
    if (!DHTMLEdit1) return false;
    const SelectionSpot spot = SpotOfSelection();
    if (spot == lastSpot_) return false;
    // Storing the spot makes the answer a one-time one: a second call without a move in between
    // returns false.
    lastSpot_ = spot;
    return true;
}

std::int32_t Scrivane::CountVisibleToolbars() {
    // The answer -1 means "not counted" and must stay distinct from 0, since only 0 lets
    // OffersRedisplay offer the extra menu entry.
    if (!EditBar1 || !m_fw || !m_fw->Menus() || m_fw->Menus()->AllowCustomize()) return -1;
    std::int32_t count = 0;
    try {
        auto item = EditBar1->Toolbars(Variant(std::int32_t{-1}));
        if (item && item->FirstToolbar()) {
            do {
                try {
                    if (item->Docked() && item->ToolbarVisible()) ++count;
                } catch (...) {
                    // A toolbar whose state cannot be read counts as visible, which keeps the
                    // redisplay entry from being offered on a doubt. The inner try also lets the
                    // walk go on to the next toolbar.
                    ++count;
                }
            } while (item->NextToolbar());
        }
    } catch (...) {
        platform::com::passOver("the toolbars counted so far are the count");
    }
    return count;
}

void Scrivane::CheckContextMenuKey(std::int16_t keyCode, std::int16_t shift) {
    if (!m_bInitialized) return;
    // The Applications key with any modifier, or Shift+F10.
    if (keyCode == 93 || (keyCode == 121 && (shift & 1) != 0)) ShowSourceContextMenu();
}

void Scrivane::CheckContextMenuClick(std::int16_t button) {
    if (m_bInitialized && button == 2) ShowSourceContextMenu();
}

void Scrivane::ShowSourceContextMenu() {
    if (!m_Features) return;
    // Counted once and handed to both helpers, so that command and caption come from the same
    // number and are filled or left empty together.
    const std::int32_t count = CountVisibleToolbars();
    try {
        m_Features->ShowContextMenu(RedisplayToolbarsCommand(count), RedisplayToolbarsCaption(count));
    } catch (...) {
        platform::com::passOver("the context menu is not shown");
    }
}

void Scrivane::ShowEditorContextMenu() {
    if (!m_bInitialized) return;
    // The flag is up for as long as the menu call runs. A failure of ShowContextMenu is passed
    // over inside ShowSourceContextMenu, so the flag still comes down afterwards.
    m_bInEvent = true;
    ShowSourceContextMenu();
    m_bInEvent = false;
}

// The extra entry is offered only when no toolbar shows and customization cannot bring one back.
bool Scrivane::OffersRedisplay(std::int32_t count) const {
    try {
        return count == 0 && m_fw && m_fw->Menus() && !m_fw->Menus()->AllowCustomize();
    } catch (...) {
        return false;
    }
}

std::string Scrivane::RedisplayToolbarsCommand(std::int32_t count) const {
    return OffersRedisplay(count) ? "redisplaytoolbars" : "";
}

std::string Scrivane::RedisplayToolbarsCaption(std::int32_t count) const {
    return OffersRedisplay(count) ? Localized("reswtool", "Redisplay Toolbars") : "";
}

void Scrivane::RedisplayToolbars() {
    if (!EditBar1 || !m_fw) return;
    if (!m_fw->Menus()) return;
    CTBCreator& menus = *m_fw->Menus();
    try {
        menus.HideAllMenus();
    } catch (...) {
        platform::com::passOver("the menus stay as they are");
    }
    try {
        // The item is a cursor: FirstToolbar and NextToolbar move it along, and the calls in the
        // loop act on the toolbar it stands on.
        auto item = EditBar1->Toolbars(Variant(std::int32_t{-1}));
        std::int32_t running = 0;
        std::int16_t row = 0;
        if (item && item->FirstToolbar()) {
            do {
                running += item->ToolbarWidth();
                if (EditBar1->Control::Width() < running) {
                    ++row;
                    running = 0;
                }
                item->DockLine(row);
                item->ToolbarVisible(true);
            } while (item->NextToolbar());
        }
    } catch (...) {
        platform::com::passOver("the toolbars shown so far stay");
    }
    // Outside the try blocks, so the menus hidden above are shown again even when the walk over
    // the toolbars broke off.
    menus.ShowAllMenus();
}

}  // namespace scrivane
