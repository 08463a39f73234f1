// DhtmlTable.cpp - the table feature: its command table, commands, states, context-menu entry,
// table popup and the table dialog's three round trips.
#include "editor/commands/DhtmlTable.h"

#include <algorithm>
#include <cmath>

#include "editor/commands/frmTable.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/AttributeCollection.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/DomHtmlElement.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MenuCmdStateList.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/Services.h"
#include "editor/foundation/TBCreator.h"
#include "editor/foundation/TableService.h"
#include "platform/dom/Document.h"
#include "platform/dom/Element.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TableEditing.h"
#include "platform/dom/TableGrid.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
namespace dom = platform::dom;
using platform::com::Variant;
using steps::Try;

namespace {

// The dialog's count as a whole number within its limits: the boxes keep it there, and a text
// that slipped past them still never makes an empty or oversized table.
long Count(const std::string& text, long most) {
    // Starting from 1 means that a failing conversion yields the smallest table. Values below 1
    // and non-finite ones also give 1, tested before rounding. With a limit of 25, 2.6 becomes 3
    // and 40 becomes 25.
    double n = 1;
    Try([&] { n = vb::Val(text); });
    if (!std::isfinite(n) || n < 1) return 1;
    return std::min(most, std::lround(n));
}

// The rows of a table, its sections' included (the element's rows collection).
long RowCount(const dom::Element& table) {
    // Only direct children and the children of sections are visited, so the rows of a table nested
    // in a cell are not counted.
    long rows = 0;
    for (const auto& child : table.children()) {
        if (child->typeName() == "HTMLTableRow") ++rows;
        else if (child->typeName() == "HTMLTableSection")
            for (const auto& row : child->children())
                if (row->typeName() == "HTMLTableRow") ++rows;
    }
    return rows;
}

// The form can run modally only when it has a loop; otherwise it is shown modeless. The callers
// read Cancelled as soon as this returns.
void ShowModal(frmTable& dialog) {
    Try([&] { dialog.Show(dialog.Loop() ? ui::Modality::Modal : ui::Modality::Modeless); });
}

}  // namespace

CDhtmlTable::CDhtmlTable() { InitCommands(); }

CDhtmlTable::~CDhtmlTable() { ReleaseReferences(); }

// The order matters: QueryStatus takes positions 2 to 9, Insert Row to Split Cell, as the commands
// whose state the editor knows. A new entry placed before or among them shifts that window. An id
// of 0 marks a command that this class carries out through its own dialog or popup.
void CDhtmlTable::InitCommands() {
    AddCommand("cmdtable", "cmdTbl", "Table", 0, true, false);
    AddCommand("cmdinserttable", "mnuITbl", "Insert Table...", 5022, false, true);
    AddCommand("cmdinsertrow", "mnuIRow", "Insert Row", 5021, false, true);
    AddCommand("cmdinsertcolumn", "mnuICol", "Insert Column", 5020, false, true);
    AddCommand("cmdinsertcell", "mnuICell", "Insert Cell", 5019, false, true);
    AddCommand("cmddeleterows", "mnuDRow", "Delete Rows", 5007, false, true);
    AddCommand("cmddeletecolumns", "mnuDCol", "Delete Columns", 5006, false, true);
    AddCommand("cmddeletecells", "mnuDCell", "Delete Cells", 5005, false, true);
    AddCommand("cmdmergecells", "mnuMC", "Merge Cells", 5029, false, true);
    AddCommand("cmdsplitcell", "mnuSC", "Split Cell", 5047, false, true);
    AddCommand("cmdtableproperties", "mnuTProp", "Table Properties...", 0, false, true);
    AddCommand("cmdcellproperties", "mnuCProp", "Cell Properties...", 0, false, true);
}

void CDhtmlTable::AddCommand(const std::string& name, const std::string& localeKey, const std::string& caption,
                             std::int32_t id, bool inContextMenu, bool inTablePopup) {
    // An entry beyond the table's capacity is dropped silently, so kEntries must grow along with
    // InitCommands.
    if (count_ >= kEntries) return;
    TableCommandEntry& e = entries_[static_cast<std::size_t>(count_++)];
    e = {name, id, localeKey, caption, !caption.empty(), inContextMenu, inTablePopup};
}

void CDhtmlTable::AttachFramework(CFramework* framework) {
    // The old hub is left before the new one is joined, so at most one subscription exists.
    // Passing null only detaches.
    if (m_fw && statusToken_) Try([&] { m_fw->StatusChanged.disconnect(statusToken_); });
    statusToken_ = 0;
    m_fw = framework;
    if (!m_fw) return;
    // The handler captures this object, so it must be disconnected before the object goes; the
    // destructor does so through ReleaseReferences.
    statusToken_ = m_fw->StatusChanged.connect([this] { OnStatusChanged(); });
    // The table service is made once and kept over later attachments until ReleaseReferences drops
    // it.
    if (!service_) {
        std::shared_ptr<IService> service = std::make_shared<CTableService>();
        m_fw->RegisterService(service, "", false);
        service_ = std::dynamic_pointer_cast<CTableService>(service);
    }
}

void CDhtmlTable::ReleaseReferences() {
    // The popup goes first because it holds a pointer to the same hub.
    ReleaseTablePopup();
    if (m_fw && statusToken_) Try([&] { m_fw->StatusChanged.disconnect(statusToken_); });
    statusToken_ = 0;
    m_fw = nullptr;
    ReleaseTablePopup();
    service_.reset();
}

void CDhtmlTable::ReleaseTablePopup() {
    if (!popup_) return;
    // Each step has its own Try, so a failing Clear still lets the popup let go of the hub and be
    // destroyed.
    Try([&] { popup_->Clear(); });
    Try([&] { popup_->Framework(nullptr); });
    popup_.reset();
}

bool CDhtmlTable::Wysiwyg() const { return m_fw && m_fw->IsStateWYSIWYG(); }

std::int32_t CDhtmlTable::CommandId(const std::string& name) const {
    // The comparison is exact, so names must come in lower case as in the table. The result 0
    // stands both for an unknown name and for an entry without an id.
    for (int i = 0; i < count_; ++i)
        if (entries_[static_cast<std::size_t>(i)].CommandName == name) return entries_[static_cast<std::size_t>(i)].CommandId;
    return 0;
}

// The result is 0 outside WYSIWYG mode or for a name that is not handled here, and 3 for a command
// taken, even when the work inside a Try failed or the dialog was cancelled.
std::int32_t CDhtmlTable::ExecCommand(std::string& strCmdName, std::string& strText, std::int32_t&) {
    if (!Wysiwyg()) return 0;
    if (strCmdName == "cmdtable") {
        BuildTablePopup();
        ShowTablePopup();
        return 3;
    }
    if (strCmdName == "cmdinserttable") {
        InsertTable(strText);
        return 3;
    }
    if (strCmdName == "cellnewimageselection" || strCmdName == "tblnewimageselection") {
        // These notices arrive while a table dialog is open: dialog_ is set only for the run of
        // one of the three dialog methods, and at other times the notice is accepted without
        // effect.
        if (dialog_) dialog_->RefreshImageSelection();
        return 3;
    }
    if (strCmdName == "cmdtableproperties") {
        EditTableProperties();
        return 3;
    }
    if (strCmdName == "cmdcellproperties") {
        EditCellProperties();
        return 3;
    }
    // The commands with their own handling have returned by now, so what is left with an id are
    // the eight row, column and cell commands that the editor carries out itself.
    const std::int32_t id = CommandId(strCmdName);
    if (id == 0) return 0;
    Try([&] {
        if (!m_fw->HasEditor()) return;
        // The argument is handed over by address and so must live through the call; an empty text
        // is passed as no argument at all.
        const Variant argument(strText);
        m_fw->Editor()->ExecEditorCommand(id, 2, strText.empty() ? nullptr : &argument);
    });
    return 3;
}

std::int32_t CDhtmlTable::QueryStatus(std::string& strCommand) {
    if (strCommand == "cmdtable" || strCommand == "cmdinserttable") return Wysiwyg() ? COMMAND_ENABLED : COMMAND_DISABLED;
    if (strCommand == "cmdtableproperties" || strCommand == "cmdcellproperties") {
        CDhtmlEdit* editor = m_fw && m_fw->HasEditor() ? m_fw->Editor() : nullptr;
        // Both property commands depend on a selected table, the cell one too, and are disabled
        // without it whatever the mode.
        if (!service_ || !service_->FindSelectedTable(editor)) return COMMAND_DISABLED;
        return Wysiwyg() ? COMMAND_ENABLED : COMMAND_DISABLED;
    }
    for (int i = 2; i < 10; ++i) {
        const TableCommandEntry& e = entries_[static_cast<std::size_t>(i)];
        if (e.CommandName != strCommand) continue;
        const bool on = m_fw && m_fw->HasEditor() && m_fw->Editor()->CommandEnabled(e.CommandId);
        return on ? COMMAND_ENABLED : COMMAND_DISABLED;
    }
    return COMMAND_NOTSUPPORTED;
}

bool CDhtmlTable::IsCommandEnabled(const std::string& name) {
    // QueryStatus takes its name by non-const reference, hence the copy.
    std::string n = name;
    return QueryStatus(n) >= COMMAND_ENABLED;
}

bool CDhtmlTable::CommandEntryEnabled(int index) {
    // The index counts from 1, so entry 1 is entries_[0]; 0 and anything above count_ are answered
    // with false.
    if (index < 1 || index > count_) return false;
    const TableCommandEntry& e = entries_[static_cast<std::size_t>(index - 1)];
    // Entries without an id are decided by QueryStatus, the rest by the editor. Insert Table has
    // an id, so its state in menus comes from the editor, whereas QueryStatus looks at the mode
    // alone.
    if (e.CommandId == 0) return IsCommandEnabled(e.CommandName);
    return m_fw && m_fw->HasEditor() && m_fw->Editor()->CommandEnabled(e.CommandId);
}

bool CDhtmlTable::IsCustomTagTable() {
    bool custom = false;
    Try([&] {
        CDhtmlEdit* editor = m_fw && m_fw->HasEditor() ? m_fw->Editor() : nullptr;
        auto table = service_ ? service_->FindSelectedTable(editor) : nullptr;
        // A table counts as a custom tag when its markup carries a non-empty ctagnomen attribute;
        // no table or a failure leaves the answer false.
        if (table) custom = !modParseHtml::GetAttribute(table->outerHTML(), "ctagnomen", 1).empty();
    });
    return custom;
}

void CDhtmlTable::AddContextMenu(CContextMenu* contextMenu) {
    if (!contextMenu || !Wysiwyg()) return;
    // Table Properties is enabled only with a table selected, so this test keeps the entry out of
    // context menus elsewhere in the document.
    if (!IsCommandEnabled("cmdtableproperties")) return;
    if (auto filter = std::dynamic_pointer_cast<CDOMFilterService>(m_fw->ServiceClass(modServiceNames::ServiceName(2)))) {
        if (m_fw->HasEditor() && filter->SelectedCustomTagType(m_fw->Editor()) >= 2) return;
    }
    contextMenu->AddSeparator();
    // Only cmdtable is flagged for the context menu, so a single entry appears, and choosing it
    // opens the table popup.
    for (int i = 1; i <= count_; ++i) {
        const TableCommandEntry& e = entries_[static_cast<std::size_t>(i - 1)];
        if (!e.Shown || !e.InContextMenu) continue;
        contextMenu->AddLocalized(e.LocaleKey, e.DefaultCaption, e.CommandName, false);
        if (auto item = contextMenu->Item(e.CommandName)) item->CmdGray(!CommandEntryEnabled(i));
    }
}

void CDhtmlTable::BuildTablePopup() {
    if (!m_fw) return;
    // The popup is built on first use and kept until ReleaseTablePopup, so captions are localized
    // once, while the loop further down renews the grey states at each opening.
    if (!popup_) {
        Try([&] {
            popup_ = std::make_unique<CContextMenu>();
            popup_->PopupName("TableFeaturePopup");
            popup_->Framework(m_fw);
            const CLocale* locale = m_fw->Locale();
            for (const TableCommandEntry& e : entries_) {
                if (!e.Shown || !e.InTablePopup) continue;
                const std::string caption = locale ? locale->LocalizeString(e.LocaleKey, e.DefaultCaption) : e.DefaultCaption;
                // The inner Try confines a failure to one entry, so the others are still added.
                Try([&] { popup_->Add(caption, e.CommandName, false); });
            }
        });
    }
    if (!popup_) return;
    popup_->PopupName("TableFeaturePopup");
    for (int i = 1; i <= count_; ++i) {
        const TableCommandEntry& e = entries_[static_cast<std::size_t>(i - 1)];
        if (!e.Shown || !e.InTablePopup) continue;
        Try([&] {
            if (auto item = popup_->Item(e.CommandName)) item->CmdGray(!CommandEntryEnabled(i));
        });
    }
}

void CDhtmlTable::ShowTablePopup() {
    if (popup_) Try([&] { popup_->Popup(""); });
}

void CDhtmlTable::OnStatusChanged() {
    CTBCreator* menus = m_fw ? m_fw->Menus() : nullptr;
    if (!menus) return;
    // Asked once ahead of the loop, because the answer needs the selected table's whole markup and
    // is the same for every entry.
    const bool customTable = IsCustomTagTable();
    const bool off = !m_fw->IsStateWYSIWYG() || (m_fw->HasEditor() && m_fw->Editor()->ReadOnly());
    CMenuCmdStateList& states = menus->AllCmdStateInfo();
    bool configured = false;
    for (int i = 1; i <= count_; ++i) {
        const TableCommandEntry& e = entries_[static_cast<std::size_t>(i - 1)];
        const std::string key = vb::LCase(e.CommandName);
        if (!states.Exists(key)) continue;
        // One table command besides cmdtable in the state list shows that the menus have been set
        // up with table commands, which the pruning below waits for.
        if (key != "cmdtable" && e.Shown) configured = true;
        bool on = false;
        // The cases rank in this order: a read-only editor or another mode disables everything, a
        // custom-tag table leaves only Insert Table and the table menu, and otherwise each entry
        // is asked for itself.
        if (off) on = false;
        else if (customTable) on = key == "cmdinserttable" || key == "cmdtable";
        else on = CommandEntryEnabled(i);
        if (on) states.Item(key)->Enable();
        else states.Item(key)->Disable();
    }
    // Pruning happens once and not before the list holds a table command; against a list still
    // empty it would hide every entry. Afterwards entries absent from the list stay out of menus
    // built later.
    if (!pruned_ && configured) {
        pruned_ = true;
        for (TableCommandEntry& e : entries_)
            if (!states.Exists(vb::LCase(e.CommandName))) e.Shown = false;
    }
}

void CDhtmlTable::CaretIntoNewTable(CDhtmlEdit& editor) {
    auto doc = editor.HtmlDocument();
    if (!doc) return;
    // The table went in right before the caret: the last one that ends there.
    auto& selection = doc->selection();
    const dom::BoundaryPoint caret = selection.range().start;
    dom::ElementPtr table;
    // Tables come in document order, so the last match wins: with two tables ending before the
    // caret the later one is taken, and a table that begins after the caret or surrounds it is
    // passed over.
    for (const auto& t : doc->getElementsByTagName("table"))
        if (dom::comparePoints(dom::pointAfter(*t), caret) <= 0) table = t;
    if (!table) return;
    // The walk is bounded by the table and stops at the first data or header cell, where both ends
    // of the selection are set to offset 0, making a caret.
    for (dom::Node* n = table->firstChild(); n; n = n->nextInTree(table.get()))
        if (n->isElement() && (static_cast<dom::Element*>(n)->is("td") || static_cast<dom::Element*>(n)->is("th"))) {
            selection.setRange({n->self(), 0}, {n->self(), 0});
            return;
        }
}

void CDhtmlTable::InsertTable(const std::string& strText) {
    CDhtmlEdit* editor = m_fw && m_fw->HasEditor() ? m_fw->Editor() : nullptr;
    if (!editor) return;
    frmTable dialog(m_fw->Loop());
    // The dialog lives on the stack while dialog_ points at it, so the pointer has to be cleared
    // before returning. Each step runs in its own Try so that a failure still reaches that last
    // line.
    dialog_ = &dialog;
    Try([&] { m_fw->LoadForm(dialog); });
    Try([&] { dialog.Init(frmTable::InsertTable, *m_fw); });
    Try([&] {
        // Attributes passed as command text fill the dialog before it is shown, so the user sees
        // and can change them.
        CAttributeCollection given;
        given.AddFromHtml(strText);
        dialog.SetAttributes(&given, false);
    });
    ShowModal(dialog);
    if (!dialog.Cancelled()) {
        Try([&] {
            std::string html = "<TABLE" + dialog.GetAttributes(false).toHtml() + ">";
            const long columns = Count(dialog.NumCols.Text(), 25), rows = Count(dialog.NumRows.Text(), 99);
            // One row is built and then repeated: 2 columns and 3 rows give a row of two cells
            // appended three times, six cells in all. Each cell holds a non-breaking space, so
            // none is empty.
            std::string row = "<TR>";
            for (long c = 0; c < columns; ++c) row += "<TD>&nbsp;</TD>";
            row += "</TR>";
            for (long r = 0; r < rows; ++r) html += row;
            html += "</TABLE>";
            editor->InsertFragmentHTML(html, true);
        });
        // Kept apart from the insertion, so that failing to place the caret leaves the new table
        // in the document.
        Try([&] { CaretIntoNewTable(*editor); });
    }
    // Unloading comes last because the attributes and the counts are read from the dialog's
    // controls after it closes.
    Try([&] { dialog.Unload(); });
    dialog_ = nullptr;
}

void CDhtmlTable::EditTableProperties() {
    CDhtmlEdit* editor = m_fw && m_fw->HasEditor() ? m_fw->Editor() : nullptr;
    dom::ElementPtr table = service_ && editor ? service_->FindSelectedTable(editor) : nullptr;
    if (!table) return;
    frmTable dialog(m_fw->Loop());
    dialog_ = &dialog;
    Try([&] { m_fw->LoadForm(dialog); });
    Try([&] { dialog.Init(frmTable::TableProperties, *m_fw); });
    Try([&] { dialog.NumRows.Text(std::to_string(RowCount(*table))); });
    Try([&] {
        // The dialog's own attribute set is the base and the table's attributes are added to it,
        // before the whole is handed back for display.
        CAttributeCollection attributes = dialog.GetAttributes(false);
        attributes.AddFromHTMLElement(DomHtmlElement(table));
        dialog.SetAttributes(&attributes, true);
    });
    ShowModal(dialog);
    if (!dialog.Cancelled()) {
        Try([&] {
            DomHtmlElement face(table);
            dialog.GetAttributes(false).UpdateHTMLElement(face);
        });
    }
    Try([&] { dialog.Unload(); });
    dialog_ = nullptr;
}

void CDhtmlTable::EditCellProperties() {
    if (!m_fw) return;
    CDhtmlEdit* editor = m_fw->HasEditor() ? m_fw->Editor() : nullptr;
    frmTable dialog(m_fw->Loop());
    dialog_ = &dialog;
    Try([&] { m_fw->LoadForm(dialog); });
    Try([&] { dialog.Init(frmTable::CellProperties, *m_fw); });
    // The cells are found before the dialog is shown and kept, so the changes go to the cells
    // selected at that time.
    std::shared_ptr<CTableService::Cells> cells;
    Try([&] { cells = service_ ? service_->FindSelectedTableCells(editor) : nullptr; });
    CAttributeCollection common;
    Try([&] {
        const CAttributeCollection defaults = dialog.GetAttributes(false);
        bool first = true;
        // Every cell starts from a copy of the dialog's defaults plus its own attributes. The
        // first set is taken over and each later one narrows it: for three cells, one move and two
        // intersections. Without cells the set stays empty.
        for (const auto& cell : cells ? *cells : CTableService::Cells{}) {
            CAttributeCollection own = defaults.duplicate();
            own.AddFromHTMLElement(DomHtmlElement(cell));
            if (first) common = std::move(own);
            else common.Intersect(own, true);
            first = false;
        }
    });
    Try([&] { dialog.SetAttributes(&common, true); });
    ShowModal(dialog);
    if (!dialog.Cancelled() && cells) {
        Try([&] {
            const CAttributeCollection updates = dialog.GetAttributes(false);
            auto document = editor ? editor->HtmlDocument() : nullptr;
            for (const auto& cell : *cells) {
                // The spans change on the table's grid: the cells a span comes to cover go into
                // it, the slots it leaves get cells, no neighbour shifts.
                const std::string rowspan = cell->attribute("rowspan"), colspan = cell->attribute("colspan");
                // Remembered before the update overwrites the spans; the flags tell an absent
                // attribute from an empty one, so the old state can be restored exactly.
                const bool hadRows = cell->hasAttribute("rowspan"), hadColumns = cell->hasAttribute("colspan");
                DomHtmlElement face(cell);
                updates.UpdateHTMLElement(face);
                // A cell may have left the tree because the span of an earlier cell in this loop
                // covered it; it gets its attributes but no span change.
                if (!document || !cell->parentNode()) continue;
                // Here the spans are the ones wanted from the dialog. They are read, the old ones
                // are put back, and spanCell makes the change from the old grid. A cell without
                // colspan set to 3 is updated to 3, read as 3, stripped of the attribute and then
                // spanned to 3; left at 3 beforehand, the grid would already look changed.
                const long rows = platform::dom::table::rowSpanOf(*cell), columns = platform::dom::table::colSpanOf(*cell);
                if (hadRows) cell->setAttribute("rowspan", rowspan);
                else cell->removeAttribute("rowspan");
                if (hadColumns) cell->setAttribute("colspan", colspan);
                else cell->removeAttribute("colspan");
                platform::dom::table::spanCell(*document, *cell, rows, columns);
            }
        });
    }
    Try([&] { dialog.Unload(); });
    dialog_ = nullptr;
}

}  // namespace scrivane
