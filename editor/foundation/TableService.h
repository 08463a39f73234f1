// TableService.h - CTableService, the service "Table": which table of the editing surface holds
// the selection, which of its cells the selection covers, and an attribute of that table.
//
// The table feature registers it; the custom-tag and XML editing code finds it by name. Table
// elements are told apart by their automation type name ("HTMLTable", "HTMLTableSection",
// "HTMLTableRow", "HTMLTableCell"). Every member ignores failures and answers what it has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/Service.h"
#include "platform/dom/Node.h"

namespace scrivane {

class CDhtmlEdit;

class CTableService : public IService, public std::enable_shared_from_this<CTableService> {
public:
    using Cells = std::vector<platform::dom::ElementPtr>;

    // The value of the attribute (lower case) in the start tag of the table holding the selection,
    // without its quotes; "" without such a table or attribute.
    std::string TableProperty(CDhtmlEdit* editor, const std::string& attributeName);
    // The table holding the selection; null without one or without a surface.
    platform::dom::ElementPtr FindSelectedTable(CDhtmlEdit* editor);
    // From the selection's element upwards, the first table element decides: a cell gives itself,
    // a row all its cells, a section its cells that the selection covers, a table all its cells.
    // Null without a surface; empty when no table element was met.
    std::shared_ptr<Cells> FindSelectedTableCells(CDhtmlEdit* editor);

    // The service side: "Table" until another name is given.
    std::string ServiceName() const override;
    void ServiceName(const std::string& name) override { serviceName_ = name; }
    std::string ParentFeature() const override { return parentFeature_; }
    void ParentFeature(const std::string& name) override { parentFeature_ = name; }
    std::shared_ptr<IService> ServiceObject() override { return shared_from_this(); }

private:
    mutable std::string serviceName_;
    std::string parentFeature_;
};

}  // namespace scrivane
