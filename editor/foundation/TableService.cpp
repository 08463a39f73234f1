// TableService.cpp - CTableService: walks up from the selection's element to the table
// elements of the editing surface's document.
#include "editor/foundation/TableService.h"

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/ParseHtml.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Element.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TableEditing.h"

namespace scrivane {

namespace dom = platform::dom;

namespace {

dom::ElementPtr asPtr(dom::Element* e) {
    return e ? std::static_pointer_cast<dom::Element>(e->shared_from_this()) : nullptr;
}

// The element of the selection: the one holding a caret or text, or the common parent of
// selected controls (the control itself when there is one).
dom::ElementPtr selectedElement(dom::Selection& selection) {
    if (selection.kind() == dom::SelectionType::Control) {
        auto controls = selection.createControlRange();
        return controls ? controls->commonParentElement() : nullptr;
    }
    dom::Node* node = selection.range().commonAncestor();
    if (!node) return nullptr;
    if (node->nodeType() == dom::NodeType::Element) return asPtr(static_cast<dom::Element*>(node));
    return asPtr(node->parentElement());
}

bool isType(const dom::Element& e, std::string_view type) { return e.typeName() == type; }

// The rows of a table (its own, and those of its sections) or of a section, in document order.
std::vector<dom::ElementPtr> rowsOf(const dom::Element& container) {
    std::vector<dom::ElementPtr> rows;
    for (const auto& child : container.children()) {
        if (isType(*child, "HTMLTableRow")) rows.push_back(child);
        else if (isType(container, "HTMLTable") && isType(*child, "HTMLTableSection"))
            for (const auto& row : child->children())
                if (isType(*row, "HTMLTableRow")) rows.push_back(row);
    }
    return rows;
}

std::vector<dom::ElementPtr> cellsOf(const dom::Element& row) {
    std::vector<dom::ElementPtr> cells;
    for (const auto& child : row.children())
        if (isType(*child, "HTMLTableCell")) cells.push_back(child);
    return cells;
}

// A cell the selection covers: a selected control, or a cell the text selection reaches into.
bool isSelectedElement(dom::Selection& selection, const dom::Element& cell) {
    if (selection.kind() == dom::SelectionType::Control) {
        for (const auto& c : selection.controls())
            if (c.get() == &cell || cell.contains(c.get())) return true;
        return false;
    }
    return selection.range().intersectsNode(cell);
}

// The document's own selection, or nothing without a ready document.
dom::Selection* DocumentSelection(CDhtmlEdit& editor) {
    auto doc = editor.HtmlDocument();
    return doc ? &doc->selection() : nullptr;
}

}  // namespace

std::string CTableService::ServiceName() const {
    if (serviceName_.empty()) serviceName_ = "Table";
    return serviceName_;
}

dom::ElementPtr CTableService::FindSelectedTable(CDhtmlEdit* editor) {
    if (!editor) return nullptr;
    try {
        dom::Selection* selection = DocumentSelection(*editor);
        if (!selection) return nullptr;
        dom::ElementPtr element = selectedElement(*selection);
        while (element && !isType(*element, "HTMLTable")) element = asPtr(element->parentElement());
        return element;
    } catch (...) {
        return nullptr;
    }
}

std::string CTableService::TableProperty(CDhtmlEdit* editor, const std::string& attributeName) {
    try {
        dom::ElementPtr table = FindSelectedTable(editor);
        if (!table) return {};
        return modParseHtml::GetAttribute(table->outerHTML(), attributeName, 1);
    } catch (...) {
        return {};
    }
}

std::shared_ptr<CTableService::Cells> CTableService::FindSelectedTableCells(CDhtmlEdit* editor) {
    if (!editor) return nullptr;
    auto cells = std::make_shared<Cells>();
    try {
        dom::Selection* selection = DocumentSelection(*editor);
        if (!selection) return cells;
        // A selection of text runs over the cells of the table's grid it covers.
        if (selection->kind() != dom::SelectionType::Control && !selection->range().collapsed()) {
            for (dom::Element* cell : dom::table::selectedCells(selection->range()))
                cells->push_back(std::static_pointer_cast<dom::Element>(cell->shared_from_this()));
            if (!cells->empty()) return cells;
        }
        for (dom::ElementPtr e = selectedElement(*selection); e; e = asPtr(e->parentElement())) {
            if (isType(*e, "HTMLTable")) {
                for (const auto& row : rowsOf(*e))
                    for (const auto& cell : cellsOf(*row)) cells->push_back(cell);
                break;
            }
            if (isType(*e, "HTMLTableSection")) {
                for (const auto& row : rowsOf(*e))
                    for (const auto& cell : cellsOf(*row))
                        if (isSelectedElement(*selection, *cell)) cells->push_back(cell);
                break;
            }
            if (isType(*e, "HTMLTableRow")) {
                for (const auto& cell : cellsOf(*e)) cells->push_back(cell);
                break;
            }
            if (isType(*e, "HTMLTableCell")) {
                cells->push_back(e);
                break;
            }
        }
    } catch (...) {
        platform::com::passOver("the cells found so far are the selection");
    }
    return cells;
}

}  // namespace scrivane
