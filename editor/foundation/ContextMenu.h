// ContextMenu.h - CContextMenu, the editor's context menu: a popup toolbar of the toolbar control
// ("scrv_popup"), built and filled through the toolbar builder.
//
// The feature collection fills it afresh each time the user asks for the menu: it attaches the
// framework (which creates the popup toolbar once), clears it, adds its entries and the features'
// and pops it up. An entry's toolbar command is "__" followed by the feature command's name, a
// name apart from the toolbars' plain command. A separator is only placed between two entries:
// never first, never last, and several requests in a row give one. Without a framework nothing is
// added. The members skip failing steps; Exists answers false on failure and ItemItem raises the
// collection's error for a key that is not there.
//
// The internal popup members serve features that build popups of their own (the custom tags'
// value list) through the builder given by Menus, or the framework's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/KeyedStore.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

class CFramework;
class CTBCreator;

// One entry of the context menu.
class CContextMenuItem {
public:
    std::string Command;    // the feature command's name
    std::string PopupName;  // its toolbar command: "__" + Command
};

// The states LoadMenuArrays answers.
enum ContextItemState : std::int32_t { ContextUnchecked = 0, ContextChecked = 1, ContextGray = 2 };

class CContextMenu {
public:
    using ItemPtr = std::shared_ptr<CContextMenuItem>;

    CContextMenu() = default;
    ~CContextMenu();
    CContextMenu(const CContextMenu&) = delete;
    CContextMenu& operator=(const CContextMenu&) = delete;

    // Adds an entry; nothing (and null) for a name already there or without a framework.
    std::shared_ptr<CCommandItem> Add(const std::string& CommandCaption, const std::string& CommandName,
                                      bool bCheckedOn = false);
    bool Exists(const std::string& key) const;
    bool Exists(long position) const;
    // Asks for a separator before the next entry, when an entry was added since the last Clear.
    void AddSeparator();
    // The entries' shown texts and states (position i at index i - 1); both empty without entries.
    void LoadMenuArrays(std::vector<std::string>& menuStrings, std::vector<std::int32_t>& menuStates);
    // The toolbar command of the entry; null when absent.
    std::shared_ptr<CCommandItem> Item(const std::string& key);
    std::shared_ptr<CCommandItem> Item(long position);
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.Count()); }
    void Remove(const std::string& key);
    void Remove(long position);
    // Raises 5 (key) or 9 (position) for an entry that is not there.
    const ItemPtr& ItemItem(const std::string& key) const { return items_.at(key); }
    const ItemPtr& ItemItem(long position) const { return items_.at(position); }
    void Clear();
    // The entries in order.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::string& PopupName() const { return PopupName_; }
    void PopupName(const std::string& name) { PopupName_ = name; }
    // Kept only: the popup toolbar is always made with the caption "Scrivane".
    const std::string& PopupCaption() const { return PopupCaption_; }
    void PopupCaption(const std::string& caption) { PopupCaption_ = caption; }

    // Internal members.
    void Menus(CTBCreator* menus) { menus_ = menus; }
    CTBCreator* Menus() const { return menus_; }
    bool CreatePopup(const std::string& popupName, const std::string& caption);
    void DeletePopup(const std::string& popupName);
    // Always false.
    bool AddPopupItem(const std::string& popupName, const std::string& commandName, const std::string& caption,
                      const std::string& unused = {});
    void AddPopupSeparator(const std::string& popupName);
    void ShowPopup(const std::string& popupName, std::int32_t unused = 0);
    void ShowToolbarPopup();
    void AddLocalized(const std::string& localeKey, const std::string& defaultCaption, const std::string& commandName,
                      bool checked);
    CFramework* Framework() const { return framework_; }
    // Attaching clears the menu and makes its popup toolbar (once); null detaches and deletes it.
    // A second framework while one is attached changes nothing.
    void Framework(CFramework* framework);
    void Popup(const std::string& relativeCommand);
    static void CommandFromItemName(std::string& commandName);
    static std::string ItemName(const std::string& commandName) { return "__" + commandName; }

private:
    CTBCreator* frameworkMenus() const;
    void AddPendingSeparator();
    void DeletePopupToolbar();
    static std::int32_t ItemState(CCommandItem& item);

    KeyedStore<ItemPtr> items_;
    std::int16_t separatorCounter_ = 0;
    CFramework* framework_ = nullptr;
    CTBCreator* menus_ = nullptr;
    std::string PopupName_ = "scrv_popup";
    std::string PopupCaption_ = "Scrivane";
    bool popupCreated_ = false;
    bool hasItems_ = false;
    bool separatorPending_ = false;
};

}  // namespace scrivane
