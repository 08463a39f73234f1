// DhtmlTable.h - CDhtmlTable, the feature "table": inserting a table, editing the selected table's
// and cells' attributes through the table dialog (frmTable), and the editing component's own table
// commands (rows, columns and cells inserted and deleted, cells merged and split).
//
// Its data is a fixed table of twelve commands, each with the component's command number (0 for
// the feature's own work), its menu caption and whether it goes into the context menu or the
// table popup ("cmdtable" opens that popup). The feature registers the "Table" service that finds
// the table and cells of the selection, adds "Table" to the context menu while a table is
// selected, and at each status refresh enables its commands on the bars by the component's
// states. Once the configuration is seen to put table commands on the bars, the menus offer only
// those. A table that stands for a custom tag (its start tag carries "ctagnomen") is no table to
// edit: only inserting stays enabled on the bars. Outside the WYSIWYG view it claims nothing.
//
// The three dialog commands and the popup ignore the failure of any single step and go on; a
// missing editor, selection or element makes the steps that need it do nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/foundation/Feature.h"
#include "platform/com/EventSource.h"

namespace scrivane {

class CContextMenu;
class CDhtmlEdit;
class CTableService;
class frmTable;

struct TableCommandEntry {
    std::string CommandName;
    std::int32_t CommandId = 0;
    std::string LocaleKey;
    std::string DefaultCaption;
    bool Shown = false;
    bool InContextMenu = false;
    bool InTablePopup = false;
};

class CDhtmlTable : public IFeature {
public:
    static constexpr int kEntries = 12;

    CDhtmlTable();
    ~CDhtmlTable() override;

    void AttachFramework(CFramework* framework) override;
    // 3 for a command of the feature's carried out or claimed, 0 for any other or outside the
    // WYSIWYG view.
    std::int32_t ExecCommand(std::string& strCmdName, std::string& strText, std::int32_t& lData) override;
    void AddContextMenu(CContextMenu* contextMenu) override;
    std::int32_t QueryStatus(std::string& strCommand) override;
    void UpdateStatus(CTBCreator*) override {}
    void TerminateReferences() override { ReleaseReferences(); }

    void InsertTable(const std::string& strText);
    void EditTableProperties();
    void EditCellProperties();

    const std::array<TableCommandEntry, kEntries>& Entries() const { return entries_; }
    std::int16_t EntryCount() const { return count_; }
    bool Pruned() const { return pruned_; }
    // The component's number of the command (names compare exactly); 0 for none.
    std::int32_t CommandId(const std::string& name) const;
    bool IsCommandEnabled(const std::string& name);
    // Entry `index` (1 to 12) enabled: by the feature's own state, or by the component's.
    bool CommandEntryEnabled(int index);
    bool IsCustomTagTable();
    const std::shared_ptr<CTableService>& TableService() const { return service_; }
    CContextMenu* TablePopup() const { return popup_.get(); }
    // The table dialog while a command shows it, else nothing.
    frmTable* Dialog() const { return dialog_; }

private:
    void InitCommands();
    void AddCommand(const std::string& name, const std::string& localeKey, const std::string& caption, std::int32_t id,
                    bool inContextMenu, bool inTablePopup);
    void BuildTablePopup();
    void ShowTablePopup();
    void ReleaseTablePopup();
    void ReleaseReferences();
    // After a table went in at the caret, the caret goes into its first cell, which the writer
    // fills first.
    void CaretIntoNewTable(CDhtmlEdit& editor);
    void OnStatusChanged();
    bool Wysiwyg() const;

    std::array<TableCommandEntry, kEntries> entries_{};
    std::int16_t count_ = 0;
    CFramework* m_fw = nullptr;
    platform::com::EventSource<>::Token statusToken_ = 0;
    std::shared_ptr<CTableService> service_;
    std::unique_ptr<CContextMenu> popup_;
    bool pruned_ = false;
    frmTable* dialog_ = nullptr;
};

}  // namespace scrivane
