// DynMenu.h - the dynamic menu module (vorpix_3_1.DynMenu): the navigation menu of one page.
//
// load finds the menu settings row of the page or its nearest ancestor, loads the menu's module
// template, collects the pages below the menu root down to the configured depth and renders them
// through the template's level blocks. The page assemblies put dmHeader into the page head and
// dmContent in place of their "vorpix_dynMenu" tag. mode "D" reads the design tables (an
// administration view), any other non-empty mode the live tables (administration view), the empty
// mode (the public assembly's) the live tables under the visitors' rules.
//
// load answers false with empty texts when the page, its settings row, the module template row or
// its file is missing; any other failure raises 40000 "Error in function load (dynMenu) !". A
// template without a vorpix_head or vorpix_content block, or a level template without the item
// block an entry needs, ends the request with the template engine's block error page.
//
// publish replaces the live menu rows of one site and language by their design rows (purging the
// rows marked deleted) and then runs CleanUpDB, which drops menu rows whose page or template is
// gone. Both need an administrator holding the edit right over the menus; failures, a refusal
// included, raise 40000 "Error in function Publish (DynMenu module) !" or "Error in function
// CleanUpDB (DynMenu module) !" and leave the tables as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cms/modules/ModuleFrame.h"

namespace vorpix {

class DynMenu : public ModuleFrame {
public:
    DynMenu();
    explicit DynMenu(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "DynMenu"; }
    // Members and properties by name (ModuleMembers.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    bool load(std::string_view pageIdent, std::string_view mode = "");
    // load's read of the menu settings of a page (mode as load prepares it: upper-cased, trimmed):
    // the columns kSettingsColumns names, in that order.
    static std::string settingsQuery(double pageId, std::string_view preparedMode);
    static constexpr std::string_view kSettingsColumns[] = {"pageId",    "templateId", "minLevels",
                                                            "maxLevels", "display",    "extranet"};
    // The page exists in the chosen copy and is on line today; a folder stands for its first child.
    bool isPage(std::string_view pageIdent, std::string_view mode = "L");
    void publish(std::string_view site, std::string_view lang);
    void CleanUpDB();

    const std::string& dmTemplate() const { return template_; }
    const std::string& dmHeader() const { return header_; }
    const std::string& dmContent() const { return content_; }
    void setDmTemplate(std::string text) { template_ = std::move(text); }
    void setDmHeader(std::string text) { header_ = std::move(text); }
    void setDmContent(std::string text) { content_ = std::move(text); }

private:
    struct Entry {
        std::string pageId;
        std::string nodeId;
        std::string title;
    };
    void addItems(const std::string& parent);
    // On the public road: the reads addItems asks for each entry below `parent`, taken at once.
    // Answers, by nodeId, whether the entries that these rows alone judge are shown (isPage and,
    // where asked, hasAccess); the others are asked as before.
    std::unordered_map<std::string, bool> keepEntryReads(const std::string& parent, const std::string& children);
    // Its steps, by what each decides (DynMenu.cpp): the entries read, and those judged by their own
    // rows (false when the level has none); the folders judged by their first pages; the entries
    // whose design id opens them to hasAccess; their verdicts by the visitors' groups (an extranet).
    struct EntryReads;
    bool readEntries(EntryReads& r);
    void judgeFolders(EntryReads& r);
    void openEntries(EntryReads& r);
    void judgeGroups(EntryReads& r);
    // The reads keepEntryReads takes them from, each written so that it waits for no other's
    // answer (they can be sent together): the entries, their folders' pages, their design ids
    // with the parent's, and the groups of all those pages; the last two only when entries are
    // checked for access, the groups only for an extranet.
    std::vector<std::string> entryReads(const std::string& parent) const;
    void cleanUp();
    void fillItems();
    // The visitor of this session may open the page (the public page server's access rule).
    bool hasAccess(std::string_view pageIdent);
    // The visitors' group that rules a page (hasAccess on an extranet): the smallest of its own,
    // or its parent's where that is 0, and the page it was found on; none where a page on the way
    // has no group row.
    struct Group {
        std::int16_t groupId = 0;
        double pageId = -1;
    };
    std::optional<Group> groupOf(std::string node, double id);
    bool isDynMenuItem(std::string_view pageIdent, std::string_view mode);

    std::string template_, header_, content_;
    // state of one load
    std::string mode_;
    std::string current_;
    std::string root_;
    std::string sentAhead_;  // the level whose entries' reads load sent ahead with the template's
    int minLevels_ = 0, maxLevels_ = 0, display_ = 0, extranet_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace vorpix
