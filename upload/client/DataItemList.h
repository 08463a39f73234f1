// DataItemList.h - the text fields every posting carries, in order.
//
// Names compare exactly. Assign fills the first item whose name is empty or equal, else appends;
// Remove empties an item's name and value but keeps its place, so the next assignment of any
// name reuses it. Items with an empty name are not posted.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace scrivane::upload {

class DataItemList {
public:
    using Item = std::pair<std::string, std::string>;

    // The fields of a new transfer object.
    static DataItemList defaults();

    void Assign(const std::string& name, const std::string& value);
    void Remove(const std::string& name);
    std::string Read(const std::string& name) const;
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};

}  // namespace scrivane::upload
