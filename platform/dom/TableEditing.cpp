// TableEditing.cpp - rows, columns and cells of the table around the selection.
#include "platform/dom/TableEditing.h"

#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/HtmlReader.h"
#include "platform/dom/RangeEdit.h"

namespace platform::dom::table {
namespace com = platform::com;
namespace {

Element* up(Node* n, std::initializer_list<std::string_view> names) {
    for (; n; n = n->parentNode())
        if (n->isElement()) {
            auto* e = static_cast<Element*>(n);
            for (auto name : names)
                if (e->is(name)) return e;
            if (e->is("body")) return nullptr;
        }
    return nullptr;
}

Node* startNode(Range& r) {
    Node* n = r.start.node.get();
    if (!n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    return n;
}

std::vector<Element*> cellsOfRow(Element* row) {
    std::vector<Element*> out;
    if (!row) return out;
    for (auto& c : row->children())
        if (c->is("td") || c->is("th")) out.push_back(c.get());
    return out;
}

Element* tableOf(Element* cell) { return up(cell->parentNode(), {"table"}); }

std::vector<Element*> rowsOf(Element* table) {
    std::vector<Element*> out;
    for (auto& e : table->getElementsByTagName("tr"))
        if (tableOf(e.get()) == table) out.push_back(e.get());
    return out;
}

std::size_t columnOf(Element* cell) {
    auto cells = cellsOfRow(cell->parentElement());
    return static_cast<std::size_t>(std::find(cells.begin(), cells.end(), cell) - cells.begin());
}

long span(Element* cell) {
    std::string s = cell->attribute("colspan");
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 1000) break;
    }
    return n < 1 ? 1 : n;
}

// The cells of the row that the range covers, in order.
std::vector<Element*> coveredCells(Range& r) {
    Element* first = cellOf(r);
    if (!first) return {};
    std::vector<Element*> out;
    for (Element* c : cellsOfRow(first->parentElement()))
        if (c == first || (!r.collapsed() && r.intersectsNode(*c))) out.push_back(c);
    return out;
}

}  // namespace

Element* cellOf(Range& range) {
    // A cell counts only where it stands in a row of a table (markup can put one anywhere).
    Element* cell = up(startNode(range), {"td", "th"});
    if (!cell || !cell->parentElement() || !cell->parentElement()->is("tr") || !tableOf(cell)) return nullptr;
    return cell;
}

Element* neighbourCell(Element& cell, bool backwards) {
    Element* table = tableOf(&cell);
    if (!table) return nullptr;
    std::vector<Element*> cells;
    for (Element* row : rowsOf(table))
        for (Element* c : cellsOfRow(row)) cells.push_back(c);
    auto at = std::find(cells.begin(), cells.end(), &cell);
    if (at == cells.end()) return nullptr;
    if (backwards) return at == cells.begin() ? nullptr : *(at - 1);
    return at + 1 == cells.end() ? nullptr : *(at + 1);
}

namespace {
// An empty row made like `row`: as many cells, of their kinds and spans.
ElementPtr rowLike(Document& d, Element* row) {
    auto tr = d.createElement("tr");
    for (Element* c : cellsOfRow(row)) {
        auto td = d.createElement(c->localName());
        if (c->hasAttribute("colspan")) td->setAttribute("colspan", c->attribute("colspan"));
        tr->appendChild(td);
    }
    return tr;
}
}  // namespace

Element* rowAfter(Document& d, Element& cell) {
    Element* row = cell.parentElement();
    if (!row || !row->parentNode()) return nullptr;
    // A cell or table that says for itself whether it may be edited is laid out by whoever marked
    // it so (a placeholder reads its parts back by their places): a row more would break it.
    for (Element* e = &cell; e; e = e->parentElement()) {
        if (e->hasAttribute("contenteditable")) return nullptr;
        if (e == tableOf(&cell)) break;
    }
    auto tr = rowLike(d, row);
    row->parentNode()->insertBefore(tr, row->nextSibling());
    auto cells = cellsOfRow(tr.get());
    return cells.empty() ? nullptr : cells.front();
}

bool insertRow(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    Element* row = cell->parentElement();
    const std::size_t column = columnOf(cell);
    auto tr = rowLike(d, row);
    auto made = cellsOfRow(tr.get());
    ElementPtr into = column < made.size() ? std::static_pointer_cast<Element>(made[column]->shared_from_this()) : nullptr;
    row->parentNode()->insertBefore(tr, row);
    // The caret goes into the new row, in the column it stood in: the row is there to be filled.
    if (into) r.set({into, 0}, {into, 0});
    return true;
}

bool insertColumn(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    std::size_t column = columnOf(cell);
    Element* own = cell->parentElement();
    ElementPtr into;
    for (Element* row : rowsOf(tableOf(cell))) {
        auto cells = cellsOfRow(row);
        auto td = d.createElement(column < cells.size() ? cells[column]->localName() : "td");
        row->insertBefore(td, column < cells.size() ? cells[column] : nullptr);
        if (row == own) into = td;
    }
    // The caret goes into the new column, in the row it stood in, as after Insert Row.
    if (into) r.set({into, 0}, {into, 0});
    return true;
}

bool insertCell(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    cell->parentNode()->insertBefore(d.createElement("td"), cell);
    return true;
}

bool deleteRows(Document&, Range& r) {
    auto cells = coveredCells(r);
    if (cells.empty()) return false;
    Element* row = cells.front()->parentElement();
    Element* table = tableOf(cells.front());
    row->remove();
    if (rowsOf(table).empty()) table->remove();
    return true;
}

bool deleteColumns(Document&, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    std::size_t column = columnOf(cell);
    Element* table = tableOf(cell);
    // A cell removed may hold rows of this table that markup put there; those go with it.
    std::vector<NodePtr> rows;
    for (Element* row : rowsOf(table)) rows.push_back(row->shared_from_this());
    for (const NodePtr& row : rows) {
        if (!table->contains(row.get())) continue;
        auto cells = cellsOfRow(static_cast<Element*>(row.get()));
        if (column < cells.size()) cells[column]->remove();
    }
    return true;
}

bool deleteCells(Document&, Range& r) {
    auto cells = coveredCells(r);
    if (cells.empty()) return false;
    for (Element* c : cells) c->remove();
    return true;
}

bool canMerge(Range& r) { return coveredCells(r).size() >= 2; }

bool mergeCells(Document&, Range& r) {
    auto cells = coveredCells(r);
    if (cells.size() < 2) return false;
    Element* first = cells.front();
    long total = 0;
    for (Element* c : cells) total += span(c);
    for (std::size_t i = 1; i < cells.size(); ++i) {
        while (Node* n = cells[i]->firstChild()) first->appendChild(n->shared_from_this());
        cells[i]->remove();
    }
    first->setAttribute("colspan", std::to_string(total));
    r.selectNodeContents(*first);
    r.collapse(true);
    return true;
}

bool canSplit(Range& r) {
    Element* cell = cellOf(r);
    return cell && span(cell) > 1;
}

bool splitCell(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell || span(cell) < 2) return false;
    long n = span(cell) - 1;
    if (n == 1) cell->removeAttribute("colspan");
    else cell->setAttribute("colspan", std::to_string(n));
    cell->parentNode()->insertBefore(d.createElement(cell->localName()), cell->nextSibling());
    return true;
}

bool insertTable(Document& d, Range& r, const com::Variant& parameters) {
    long rows = 2, cols = 2;
    std::string tableAttrs, cellAttrs, caption;
    if (parameters.isArray()) {
        const auto& a = parameters.asArray();
        auto number = [&](std::size_t i, long dflt) {
            if (i >= a.size() || !a[i].isNumber()) return dflt;
            double v = a[i].asDouble();
            return v < 1 ? dflt : v > 1000 ? 1000L : static_cast<long>(v);
        };
        auto textAt = [&](std::size_t i) { return i < a.size() && a[i].isString() ? a[i].asString() : std::string(); };
        rows = number(0, 2), cols = number(1, 2);
        tableAttrs = textAt(2), cellAttrs = textAt(3), caption = textAt(4);
    }
    std::string html = "<table " + tableAttrs + ">";
    if (!caption.empty()) html += "<caption>" + caption + "</caption>";
    for (long i = 0; i < rows; ++i) {
        html += "<tr>";
        for (long j = 0; j < cols; ++j) html += "<td " + cellAttrs + "></td>";
        html += "</tr>";
    }
    html += "</table>";
    deleteContents(r);
    auto nodes = HtmlReader::readFragment(d, "body", html);
    BoundaryPoint after = insertNodesAt(r.start, nodes);
    r.start = r.end = after;
    return true;
}

}  // namespace platform::dom::table
