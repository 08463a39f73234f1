// CommandDefList.h - CCommandDefinition and CCommandDefList: the commands the configuration
// defines, keyed by command name, for the toolbar builder.
//
// Keys match without regard to case, but CanAdd and Exists compare the stored CommandName exactly,
// as the builder relies on. Every member swallows its failures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/foundation/KeyedStore.h"

namespace scrivane {

// One command as the configuration defines it, as the toolbar builder reads it: caption, tooltip,
// image, style and the choices of a list command.
class CCommandDefinition {
public:
    struct ListItem {
        std::string command;
        std::string text;
        std::int32_t data = 0;
    };

    CCommandDefinition() { CmdListItemInit(1); }
    virtual ~CCommandDefinition() = default;

    std::string CommandName;
    std::string FeatureName;
    std::int32_t Style = 0;  // etbCommandStyles
    bool Sorted = false;
    bool Visible = true;
    std::string CaptionText;
    std::string ToolTipText;
    std::string DescriptionText;
    std::string Image;
    std::int16_t MaxWidth = 0;

    // A negative count changes nothing; otherwise the list is made anew with room for the count.
    void CmdListItemInit(std::int16_t iItemCount);
    void CmdListItemAdd(const std::string& commandName, std::int32_t data, const std::string& text);
    std::int16_t CmdListItemCount() const { return CmdListItemNext; }
    std::int16_t CmdListItemBottom() const { return 0; }
    // Empty text or 0 for an index at or past the items stored.
    std::string CmdListItemNameIdx(std::int16_t index) const;
    std::string CmdListItemTextIdx(std::int16_t index) const;
    std::int32_t CmdListItemDataIdx(std::int16_t index) const;

private:
    const ListItem* at(std::int16_t index) const;

    std::vector<ListItem> CmdListItems;
    std::int16_t CmdListItemNext = 0;
};

class CCommandDefList {
public:
    using DefinitionPtr = std::shared_ptr<CCommandDefinition>;

    // Makes a definition and stores it under the name; when the name is taken the list stays as it
    // was and the new (unstored) definition is answered all the same.
    DefinitionPtr Add(std::string_view commandName, std::string_view featureName);
    // Null when absent.
    DefinitionPtr Item(long position) const;
    DefinitionPtr Item(std::string_view key) const;
    long Count() const { return store_.Count(); }
    // An absent one is ignored.
    void Remove(long position);
    void Remove(std::string_view key);
    void Clear() { store_.Clear(); }
    // False for "", a name beginning "#", and a name some definition's CommandName equals exactly.
    bool CanAdd(std::string_view commandName) const;
    // True when some definition's CommandName equals the name exactly.
    bool Exists(std::string_view commandName) const;
    auto begin() const { return store_.begin(); }
    auto end() const { return store_.end(); }

private:
    KeyedStore<DefinitionPtr> store_;
};

}  // namespace scrivane
