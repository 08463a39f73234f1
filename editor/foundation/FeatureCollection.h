// FeatureCollection.h - CFeatureCollection: the loaded features in load order, and the road of a
// command and of a status query through them.
//
// A command goes to every feature in load order, by reference, with no early stop; when none
// claims it, FeatureOnExecCommand carries it on (the control passes it to the page as
// onexeccommand). A status query asks the features from the last loaded to the first and the
// first non-zero state wins. The collection holds its features; the framework is only borrowed.
//
// Loading creates the features of the fixed load order that the configuration enables, each
// either the plugged-in class of its name (CEditorClasses) or an outside object named by its
// "progid", created only where the machine's allow-list names that ProgID for the feature. Before
// the features, the two services every feature relies on are registered anew: "DOMFilter" and
// "Clean".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/Feature.h"
#include "editor/foundation/ObjectFactory.h"
#include "platform/com/EventSource.h"

namespace scrivane {

class CConfigStore;
class CContextMenu;
class CDhtmlEdit;
class IService;

// The built-in features in load order: who sees a command first, who answers a state first (last
// to first), and the order of the context-menu entries.
inline constexpr std::array<const char*, 8> kFeatureLoadOrder = {
    "standard", "edithtml", "table", "spellcheck", "msword", "viewas", "mediafiles", "customtag"};

class CFeatureCollection : public IFeature {
public:
    // Raised by ExecCommand when no feature claimed the command, with the values as changed.
    platform::com::EventSource<const std::string&, const std::string&, std::int32_t> FeatureOnExecCommand;

    CFeatureCollection();
    ~CFeatureCollection() override;
    CFeatureCollection(const CFeatureCollection&) = delete;
    CFeatureCollection& operator=(const CFeatureCollection&) = delete;

    // Keeps the hub, which every feature added later is attached to; the context menu begins with
    // the system entries from now on.
    void Init(CFramework* framework) {
        framework_ = framework;
        systemEntries_ = 1;
    }
    CFramework* Framework() const { return framework_; }

    // Attaches the feature, then appends it under the key (none when empty). A key already there
    // raises 457 and the feature is not added.
    std::shared_ptr<IFeature> Add(const std::shared_ptr<IFeature>& feature, const std::string& key);
    // Counted from 1; nothing for an index or key that is not there.
    std::shared_ptr<IFeature> Item(std::int32_t index) const;
    std::shared_ptr<IFeature> Item(const std::string& key) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(features_.size()); }
    // The features in load order, as they are now: a for-each over the collection that the
    // collection's own changes during the walk do not disturb.
    std::vector<std::shared_ptr<IFeature>> NewEnum() const;
    // The feature loaded as "standard" when it is an editing surface; nothing otherwise.
    CDhtmlEdit* Editor() const;
    // Removes without TerminateReferences; an index out of range raises 9, a missing key 5.
    void Remove(std::int32_t index);
    void Remove(const std::string& key);
    // Removes every feature, letting pending window messages run before and after; never raises.
    void Clear();
    // Every feature gets TerminateReferences in load order, then the list is emptied.
    void TerminateFeatures();
    bool FeatureExists(const std::string& name) const { return Item(name) != nullptr; }
    std::shared_ptr<IFeature> FeatureByName(const std::string& name) const { return Item(name); }
    bool ItemExists(std::int32_t index) const { return Item(index) != nullptr; }
    bool ItemExists(const std::string& key) const { return Item(key) != nullptr; }

    // (Re)loads the features (see the file comment); true when at least one is loaded. A call made
    // while a load runs answers false at once. An outside object that is no feature, or a
    // feature's failing AttachFramework, reaches the caller; the load is over either way.
    bool LoadFeatures();
    // Adds one built-in feature that may bring a configuration store of its own (ICustomConfig,
    // which may replace `config`); true when a feature of the name is loaded afterwards.
    bool LoadFeatureWithConfig(const std::string& name, CConfigStore*& config);
    // The plugged-in feature class of that name (exact); nothing for any other name.
    std::shared_ptr<IFeature> CreateBuiltInFeature(const std::string& name) const;
    // Creates and registers "DOMFilter" and "Clean", replacing earlier ones; failures leave a
    // service missing.
    void RegisterServices();
    // The context menu, when the interface allows one: "Menus" (while the system entries are on),
    // the control's own entry when one is given, each followed by a separator, then every
    // feature's entries in load order; then it pops up on the toolbar control. A chosen entry
    // comes back as the command "__" + its name.
    void ShowContextMenu(const std::string& systemCommand, const std::string& systemCaption);
    void AddMenusEntry();
    void ClearContextMenu();
    // Detaches the menu from the hub, which empties it and deletes its popup toolbar.
    void ReleaseContextMenu();
    CContextMenu* ContextMenu() const { return contextMenu_.get(); }
    // The toolbar command name ("__" + name) and the caption of the entry at that position; an
    // index without an entry raises 91.
    std::string ContextCommand(std::int32_t itemIndex) const;
    std::string ContextCaption(std::int32_t itemIndex) const;
    // The menu is detached first, then the builder saves the user's toolbars (when allowed).
    void SaveCustomization();
    // "syscmdmenus" shows the toolbar control's list of toolbars and answers true; other names
    // answer false.
    bool ExecSystemCommand(const std::string& cmdName, const std::string& text, std::int32_t data);
    // Strips the context-menu prefix "__".
    static void CleanCommandName(std::string& cmdName);
    // The registered "Clean" service, the features loaded as "viewas" and "spellcheck"; nothing
    // when absent. A feature of another class loaded under one of those names raises 13.
    std::shared_ptr<IService> CleanService() const;
    std::shared_ptr<IFeature> ViewAs() const;
    std::shared_ptr<IFeature> SpellCheck() const;
    // The next toolbar build ignores the saved customization once; the view returns to WYSIWYG.
    void ResetInterface();
    // Releases the features and the object factory; safe to run again.
    void ReleaseAll();
    // ReleaseAll, then the hub's own tear-down; the hub is dropped.
    void Terminate();
    void ObjectFactory(CObjectFactory factory) { factory_ = std::move(factory); }
    bool Loading() const { return loading_; }

    // An empty name answers COMMAND_ENABLED and asks nobody; otherwise the last feature's answer.
    // A feature that fails is passed over.
    std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) override;
    // Errors of a feature reach the caller.
    std::int32_t QueryStatus(std::string& command) override;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<IFeature> feature;
    };
    std::vector<Entry>::const_iterator find(const std::string& key) const;

    CFramework* framework_ = nullptr;
    std::vector<Entry> features_;
    std::int16_t systemEntries_ = 0;
    CObjectFactory factory_;
    std::unique_ptr<CContextMenu> contextMenu_;
    bool loading_ = false;
};

}  // namespace scrivane
