// FormItem.h - one field or file of a posted form, and the form: the items in posting order.
//
// An item's texts live in its Properties ("Name", "DataType" "FIELD" or "FILE", "Data", and for
// files "SourcePath", "SourceFileName", "FileType", "FileSize", "FileExtension"). Data holds the
// posted bytes unchanged (one character per byte), so a file comes out of SaveToFile exactly as
// it was posted. Form::Item answers a new empty item for a name or position not posted.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "upload/formparser/Property.h"

namespace vorpix::upl {

class FormItem {
public:
    std::string Name() const { return text("Name"); }
    std::string DataType() const { return text("DataType"); }
    std::string Data() const { return text("Data"); }
    Properties& properties() { return properties_; }
    const Properties& properties() const { return properties_; }

    // Writes a file item's data into `path` (a folder) and answers true; false when the item
    // holds no data. The name is reduced to a plain file name first, so the file always lands
    // directly in that folder. Without overWrite an existing name gets a number before its
    // extension ("photo1.jpg", "photo2.jpg", ...); with it the old file is replaced whole.
    // Afterwards "SourceFileName" is the name used. Raises 20001 for a field item, 52 for a name
    // that is no file name, 6 past 32767 tries, and the file system's error when writing fails
    // (nothing half-written is left).
    bool SaveToFile(const std::string& path, const std::string& fileName, bool overWrite = false);

private:
    std::string text(std::string_view name) const;
    Properties properties_;
};

class Form {
public:
    // By position from 1 for a number, by name (any letter case) for a text.
    std::shared_ptr<FormItem> Item(const platform::com::Variant& index) const;
    long Count() const { return static_cast<long>(items_.size()); }
    const std::vector<std::shared_ptr<FormItem>>& items() const { return items_; }

    std::shared_ptr<FormItem> AddItem(std::string name, std::string dataType, std::string data);
    std::shared_ptr<FormItem> FindItem(std::string_view name) const;

private:
    std::vector<std::shared_ptr<FormItem>> items_;
    std::unordered_map<std::string, std::size_t> keys_;
};

}  // namespace vorpix::upl
