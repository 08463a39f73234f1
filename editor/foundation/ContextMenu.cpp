// ContextMenu.cpp - CContextMenu: entries, separators and the popup toolbar of the context menu.
#include "editor/foundation/ContextMenu.h"

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/SkipFailureInternal.h"
#include "editor/foundation/TBCreator.h"

namespace scrivane {

// Keeps the context menu's entries in step with the commands of a popup toolbar that the
// framework's builder owns. Each entry stores only names, and its live command is looked up
// through the builder whenever it is needed. The framework has to be attached before entries are
// added, and the entries and the toolbar have to go before it is let go, since the builder is
// reached through it. A second group of members builds separate popups through menus_, sharing
// only the separator counter with the menu itself.
CContextMenu::~CContextMenu() {
    skipFailure([&] { Clear(); });
    if (framework_) skipFailure([&] { DeletePopupToolbar(); });
    menus_ = nullptr;
    framework_ = nullptr;
}

CTBCreator* CContextMenu::frameworkMenus() const { return framework_ ? framework_->Menus() : nullptr; }

void CContextMenu::DeletePopupToolbar() {
    if (CTBCreator* menus = frameworkMenus()) menus->ToolbarModify(PopupName_, etbToolbarModifyDelete);
}

void CContextMenu::Framework(CFramework* framework) {
    // Only a change between attached and detached does anything; attaching over a framework, or
    // detaching with none, falls through both branches.
    if (framework && !framework_) {
        framework_ = framework;
        if (!popupCreated_) {
            skipFailure([&] { Clear(); });
            // Deletes a toolbar of this name that may be left from before, so that the one added
            // next starts empty.
            skipFailure([&] { DeletePopupToolbar(); });
            skipFailure([&] {
                if (CTBCreator* menus = frameworkMenus())
                    menus->ToolbarAdd(PopupName_, "Scrivane", etbCaptionAlignBottom, etbMenuStylePopup, 0,
                                      etbLocationNone, "");
            });
            popupCreated_ = true;
        }
    } else if (!framework && framework_) {
        // Clearing and deleting come before framework_ is reset, because both find the builder
        // through it; afterwards they would silently do nothing.
        skipFailure([&] { Clear(); });
        skipFailure([&] { DeletePopupToolbar(); });
        popupCreated_ = false;
        framework_ = nullptr;
        menus_ = nullptr;
    }
}

std::shared_ptr<CCommandItem> CContextMenu::Add(const std::string& CommandCaption, const std::string& CommandName,
                                                bool bCheckedOn) {
    try {
        if (Exists(CommandName)) return nullptr;
        // A requested separator is placed only now, when another entry follows it. That is why
        // none ends up last and why repeated requests give one.
        if (separatorPending_) {
            separatorPending_ = false;
            AddPendingSeparator();
        }
        CTBCreator* menus = frameworkMenus();
        if (!menus) return nullptr;
        auto item = std::make_shared<CContextMenuItem>();
        item->Command = CommandName;
        item->PopupName = ItemName(CommandName);
        hasItems_ = true;
        // The builder gets a copy, so the name stored in the item remains "__" plus the command
        // name whatever the call does to its argument.
        std::string toolbarCommand = item->PopupName;
        auto command = menus->CommandAdd(toolbarCommand, CommandCaption, "", "", 0, etbStyleDefault, PopupName_, 0, -1);
        // When adding gives no command, one already known to the builder under that name is used
        // instead.
        if (!command) command = menus->CommandItem(item->PopupName);
        if (!command) return nullptr;
        command->CmdToggledOn(bCheckedOn);
        // Stored only once a command exists, so Exists stays false for an entry that failed and it
        // can be added again later.
        items_.Add(item, CommandName);
        return command;
    } catch (...) {
        return nullptr;
    }
}

bool CContextMenu::Exists(const std::string& key) const {
    try {
        return items_.find(key) != nullptr;
    } catch (...) {
        return false;
    }
}

bool CContextMenu::Exists(long position) const {
    try {
        return items_.find(position) != nullptr;
    } catch (...) {
        return false;
    }
}

void CContextMenu::AddSeparator() {
    // hasItems_ is reset by Clear alone, so a request made before the first entry is dropped and
    // no separator comes first.
    if (hasItems_) separatorPending_ = true;
}

void CContextMenu::AddPendingSeparator() {
    CTBCreator* menus = frameworkMenus();
    if (!menus) return;
    ++separatorCounter_;
    // The builder names a separator itself ("_SepBar_" and its counter).
    std::string name = "separator" + std::to_string(separatorCounter_);
    menus->CommandAdd(name, "", "", "", 0, etbStyleSeparator, PopupName_, 0, -1);
}

void CContextMenu::LoadMenuArrays(std::vector<std::string>& menuStrings, std::vector<std::int32_t>& menuStates) {
    menuStrings.clear();
    menuStates.clear();
    const long count = items_.Count();
    // Positions start at 1. An entry whose command is not found still fills its place with an
    // empty text and ContextUnchecked, so both arrays keep the length of Count: three entries with
    // the second one's command gone give the first text, an empty one and the third.
    for (long i = 1; i <= count; ++i) {
        auto command = Item(i);
        menuStrings.push_back(command ? command->CmdText() : std::string());
        menuStates.push_back(command ? ItemState(*command) : ContextUnchecked);
    }
}

std::int32_t CContextMenu::ItemState(CCommandItem& item) {
    // Gray wins over checked: a disabled entry that is toggled on is reported as ContextGray.
    if (item.CmdGray()) return ContextGray;
    return item.CmdToggledOn() ? ContextChecked : ContextUnchecked;
}

std::shared_ptr<CCommandItem> CContextMenu::Item(const std::string& key) {
    try {
        const ItemPtr* item = items_.find(key);
        CTBCreator* menus = frameworkMenus();
        return item && menus ? menus->CommandItem((*item)->PopupName) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::shared_ptr<CCommandItem> CContextMenu::Item(long position) {
    try {
        const ItemPtr* item = items_.find(position);
        CTBCreator* menus = frameworkMenus();
        return item && menus ? menus->CommandItem((*item)->PopupName) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void CContextMenu::Remove(const std::string& key) {
    skipFailure([&] {
        const ItemPtr* item = items_.find(key);
        if (!item) return;
        // The toolbar command goes first, while the item still supplies its name. If that step
        // raises, the entry stays in the collection; without a framework only the collection entry
        // is removed.
        if (CTBCreator* menus = frameworkMenus()) menus->CommandDelete((*item)->PopupName, PopupName_, -1);
        items_.Remove(key);
    });
}

void CContextMenu::Remove(long position) {
    skipFailure([&] {
        const ItemPtr* item = items_.find(position);
        if (!item) return;
        if (CTBCreator* menus = frameworkMenus()) menus->CommandDelete((*item)->PopupName, PopupName_, -1);
        items_.Remove(position);
    });
}

void CContextMenu::Clear() {
    skipFailure([&] {
        // Deletes with an empty command name, addressed to this popup as a whole; the loop below
        // then empties the collection entry by entry.
        if (CTBCreator* menus = frameworkMenus()) menus->CommandDelete("", PopupName_, -1);
    });
    while (items_.Count() > 0) {
        const long before = items_.Count();
        // Position 1 is taken each time because the entries behind it move up.
        Remove(1L);
        if (items_.Count() == before) break;  // a removal that fails would loop for ever
    }
    hasItems_ = false;
    separatorPending_ = false;
}

bool CContextMenu::CreatePopup(const std::string& popupName, const std::string& caption) {
    try {
        // Takes over the framework's builder when none was set through Menus. The other popup
        // members look only at menus_, so they do nothing until one of the two has happened.
        if (!menus_ && framework_) menus_ = framework_->Menus();
        if (!menus_) return false;
        return menus_->ToolbarAdd(popupName, caption, etbCaptionAlignBottom, etbMenuStylePopup, 0, etbLocationNone,
                                  "") == 0;
    } catch (...) {
        return false;
    }
}

void CContextMenu::DeletePopup(const std::string& popupName) {
    if (menus_) skipFailure([&] { menus_->ToolbarModify(popupName, etbToolbarModifyDelete); });
}

bool CContextMenu::AddPopupItem(const std::string& popupName, const std::string& commandName,
                                const std::string& caption, const std::string&) {
    if (menus_)
        skipFailure([&] {
            std::string name = commandName;
            menus_->CommandAdd(name, caption, "", "", 0, etbStyleDefault, popupName, 0, -1);
        });
    return false;
}

void CContextMenu::AddPopupSeparator(const std::string& popupName) {
    if (!menus_) return;
    // Counts on from the menu's own separators: after two of those, the first one here is named
    // separator3.
    ++separatorCounter_;
    skipFailure([&] {
        std::string name = "separator" + std::to_string(separatorCounter_);
        menus_->CommandAdd(name, "", "", "", 0, etbStyleSeparator, popupName, 0, -1);
    });
}

void CContextMenu::ShowPopup(const std::string& popupName, std::int32_t) {
    if (menus_) skipFailure([&] { menus_->PopupMenu(popupName); });
}

void CContextMenu::ShowToolbarPopup() {
    if (CTBCreator* menus = frameworkMenus()) skipFailure([&] { menus->ShowToolbarPopup(true); });
}

void CContextMenu::AddLocalized(const std::string& localeKey, const std::string& defaultCaption,
                                const std::string& commandName, bool checked) {
    if (!framework_) return;
    skipFailure([&] {
        CLocale* locale = framework_->Locale();
        const std::string caption = locale ? locale->LocalizeString(localeKey, defaultCaption) : defaultCaption;
        // Add answers null for a name already present, so an existing entry keeps its state.
        if (auto command = Add(caption, commandName, checked)) command->CmdToggledOn(checked);
    });
}

void CContextMenu::Popup(const std::string& relativeCommand) {
    if (CTBCreator* menus = frameworkMenus()) skipFailure([&] { menus->PopupMenu(PopupName_, relativeCommand); });
}

void CContextMenu::CommandFromItemName(std::string& commandName) {
    // Undoes ItemName: "__Bold" becomes "Bold", and a name without the prefix is left alone. Only
    // one prefix is taken off.
    if (commandName.rfind("__", 0) == 0) commandName.erase(0, 2);
}

}  // namespace scrivane
