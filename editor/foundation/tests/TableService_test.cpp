// TableService_test.cpp - the table service over a real editing surface: the table and cells
// the selection is in, for a caret, a text selection and selected controls.
#include "editor/foundation/TableService.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/tests/DhtmlEditDoubles.h"
#include "editor/foundation/InternalXML.h"
#include "platform/dom/Document.h"
#include "platform/dom/Element.h"
#include "platform/dom/Selection.h"

namespace scrivane {
namespace {

namespace dom = platform::dom;

const char* kDoc =
    "<html><body><p id=out>outside</p>"
    "<table id=outer border=\"2\" class='grid'><thead><tr><th id=h1>H1</th><th id=h2>H2</th></tr></thead>"
    "<tbody id=body><tr id=r1><td id=a>A</td><td id=b>B</td></tr>"
    "<tr id=r2><td id=c>C</td><td id=d><table id=inner width=50%><tr><td id=x>X</td></tr></table></td></tr></tbody>"
    "</table></body></html>";

struct Rig {
    testing::FakeFramework fw;
    std::shared_ptr<dom::EditingComponent> component = std::make_shared<dom::EditingComponent>();
    testing::FakeContainer container;
    CDhtmlEdit edit;
    CTableService tables;
    Rig() {
        fw.config.OpenConfiguration(InternalXML::InternalConfig());
        edit.Init(&fw, component, &container, std::make_shared<testing::FakeClean>());
        component->setDocumentHTML(kDoc);
    }
    dom::Document& doc() { return *component->DOM(); }
    dom::ElementPtr byId(const char* id) { return doc().getElementById(id); }
    // A caret in the first text of the element, or a text selection from one element's text to another's.
    void caretIn(const char* id) { select(id, id); }
    void select(const char* from, const char* to) {
        auto start = byId(from)->firstChild()->shared_from_this();
        auto end = byId(to)->firstChild()->shared_from_this();
        doc().selection().setRange({start, 0}, {end, 1});
    }
    std::string cellIds() {
        std::string ids;
        auto cells = tables.FindSelectedTableCells(&edit);
        for (const auto& c : *cells) ids += (ids.empty() ? "" : ",") + c->attribute("id");
        return ids;
    }
    std::string tableId() {
        auto t = tables.FindSelectedTable(&edit);
        return t ? t->attribute("id") : "none";
    }
};

TEST(TableService, TableAndCellsOfTheSelection) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> select;
        const char* table;
        const char* cells;
    };
    const Case cases[] = {
        {"caret in a cell", [](Rig& r) { r.caretIn("b"); }, "outer", "b"},
        {"caret in a nested table's cell", [](Rig& r) { r.caretIn("x"); }, "inner", "x"},
        {"caret outside any table", [](Rig& r) { r.caretIn("out"); }, "none", ""},
        // Text across two cells of a row: the row holds it, every cell of the row counts.
        {"text across a row", [](Rig& r) { r.select("a", "b"); }, "outer", "a,b"},
        // Across rows: the cells of the table's grid in the rectangle from one cell to the other.
        {"text across the body", [](Rig& r) { r.select("b", "c"); }, "outer", "a,b,c,d"},
        {"text across the table", [](Rig& r) { r.select("h2", "a"); }, "outer", "h1,h2,a,b"},
        {"the table selected as a control",
         [](Rig& r) { r.doc().selection().selectControls({r.byId("inner")}); }, "inner", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.select(rig);
        EXPECT_EQ(rig.tableId(), c.table);
        EXPECT_EQ(rig.cellIds(), c.cells);
    }
}

TEST(TableService, TablePropertyAndTheServiceSide) {
    Rig rig;
    rig.caretIn("a");
    EXPECT_EQ(rig.tables.TableProperty(&rig.edit, "border"), "2");
    EXPECT_EQ(rig.tables.TableProperty(&rig.edit, "class"), "grid");
    EXPECT_EQ(rig.tables.TableProperty(&rig.edit, "width"), "");  // the inner table's, not this one's
    rig.caretIn("x");
    EXPECT_EQ(rig.tables.TableProperty(&rig.edit, "width"), "50%");
    rig.caretIn("out");
    EXPECT_EQ(rig.tables.TableProperty(&rig.edit, "border"), "");

    EXPECT_EQ(rig.tables.FindSelectedTable(nullptr), nullptr);
    EXPECT_EQ(rig.tables.FindSelectedTableCells(nullptr), nullptr);
    EXPECT_EQ(rig.tables.TableProperty(nullptr, "border"), "");

    auto service = std::make_shared<CTableService>();
    EXPECT_EQ(service->ServiceName(), "Table");
    service->ServiceName("Tables2");
    EXPECT_EQ(service->ServiceName(), "Tables2");
    EXPECT_EQ(service->ServiceObject(), service);
}

}  // namespace
}  // namespace scrivane
