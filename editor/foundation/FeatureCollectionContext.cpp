// FeatureCollectionContext.cpp - the editor's context menu, assembled by the collection from its
// own entries and the features', and the customization saved with the menu detached.
#include <exception>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"

namespace scrivane {

// Builds the editor's context menu on each showing and answers which command and caption stand at
// a position in it. The menu object lives as long as the collection, but its tie to the framework
// comes and goes: showing it attaches it, and saving the customization detaches it. The entries
// are gathered afresh each time, so they follow the features loaded at that moment.
CFeatureCollection::CFeatureCollection() : contextMenu_(std::make_unique<CContextMenu>()) {}

// The framework itself is not terminated here; only Terminate does that.
CFeatureCollection::~CFeatureCollection() { ReleaseAll(); }

void CFeatureCollection::ShowContextMenu(const std::string& systemCommand, const std::string& systemCaption) {
    CTBCreator* menus = framework_ ? framework_->Menus() : nullptr;
    if (!menus || !menus->ContextEnabled() || !contextMenu_) return;
    if (CConfigStore* config = framework_->Config()) config->Feature("config");
    // Attached on every showing, because ReleaseContextMenu or ReleaseAll may have set the menu's
    // framework to null since the last one.
    contextMenu_->Framework(framework_);
    contextMenu_->Clear();
    if (systemEntries_ > 0) {
        AddMenusEntry();
        contextMenu_->AddSeparator();
    }
    if (!systemCommand.empty()) {
        contextMenu_->Add(systemCaption, systemCommand, false);
        contextMenu_->AddSeparator();
    }
    // A copy, so a feature that changes the collection while adding its entries does not upset the
    // walk.
    auto loaded = features_;
    for (auto& entry : loaded) entry.feature->AddContextMenu(contextMenu_.get());
    contextMenu_->Popup("");
}

void CFeatureCollection::AddMenusEntry() {
    try {
        CLocale* locale = framework_ ? framework_->Locale() : nullptr;
        std::string caption = locale ? locale->LocalizeString("btnMenus", "Menus", false) : "Menus";
        // This is the name ExecSystemCommand compares with, so the two must stay equal. The chosen
        // entry comes back with "__" in front, which CleanCommandName has to strip first.
        contextMenu_->Add(caption, "syscmdmenus", false);
    } catch (const std::exception&) {
        platform::com::passOver("the context menu is shown without its menus entry");
    }
}

void CFeatureCollection::ClearContextMenu() {
    if (contextMenu_) contextMenu_->Clear();
}

void CFeatureCollection::ReleaseContextMenu() {
    if (contextMenu_) contextMenu_->Framework(nullptr);
}

std::string CFeatureCollection::ContextCommand(std::int32_t itemIndex) const {
    auto item = contextMenu_ ? contextMenu_->Item(static_cast<long>(itemIndex)) : nullptr;
    if (!item) throw platform::com::ComError(91, "Object variable or With block variable not set");
    return item->CmdName();
}

std::string CFeatureCollection::ContextCaption(std::int32_t itemIndex) const {
    auto item = contextMenu_ ? contextMenu_->Item(static_cast<long>(itemIndex)) : nullptr;
    if (!item) throw platform::com::ComError(91, "Object variable or With block variable not set");
    return item->CmdCaption();
}

void CFeatureCollection::SaveCustomization() {
    CTBCreator* menus = framework_ ? framework_->Menus() : nullptr;
    if (!menus) return;
    // Detaching deletes the menu's popup toolbar, so this must come before the builder saves the
    // toolbars.
    ReleaseContextMenu();
    menus->SaveCustomization();
}

}  // namespace scrivane
