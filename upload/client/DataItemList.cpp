// DataItemList.cpp - the posting's text fields.
#include "upload/client/DataItemList.h"

namespace scrivane::upload {

// Builds and edits the ordered name and value pairs that a posting carries. A new list starts from
// defaults(); after that Assign, Remove and Read each search from the front and act on the first
// item that fits, so the order of items matters.
DataItemList DataItemList::defaults() {
    DataItemList list;
    list.items_ = {{"nvclientname", "nvmediatransfer"},
                   {"nvclientversion", "1.0"},
                   {"nvclientneeds", "fullxml"},
                   {"web_media_path", ""},
                   {"extensions", ""},
                   {"width", "0"},
                   {"height", "0"},
                   {"extension_id", "0"},
                   {"file_type", "0"},
                   {"editor_media_path", "/scrivane3/upload"},
                   {"file_title", ""}};
    return list;
}

void DataItemList::Assign(const std::string& name, const std::string& value) {
    for (auto& item : items_) {
        if (item.first.empty() || item.first == name) {
            item = {name, value};
            return;
        }
    }
    items_.emplace_back(name, value);
}

void DataItemList::Remove(const std::string& name) {
    for (auto& item : items_) {
        if (item.first == name) {
            // Emptied in place, so later items keep their positions: once "width" is removed from
            // the defaults, the next new name takes the sixth place.
            item = {};
            return;
        }
    }
}

std::string DataItemList::Read(const std::string& name) const {
    for (auto& item : items_)
        if (item.first == name) return item.second;
    // An unknown name reads the same as a field whose value is empty.
    return {};
}

}  // namespace scrivane::upload
