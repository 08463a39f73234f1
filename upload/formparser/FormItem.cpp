// FormItem.cpp - form items, the form, and saving a posted file.
#include "upload/formparser/FormItem.h"

#include "platform/com/ComError.h"
#include "upload/common/FileStore.h"
#include "upload/common/PlainFileName.h"

namespace vorpix::upl {

using platform::com::ComError;

// Keeps posted fields and files as items whose texts sit in named properties, and saves a file
// item to disk. AddItem fills the properties and indexes the item by name, Item and FindItem hand
// out shared pointers to it, and SaveToFile reads its data back and records the name it used. A
// property that is not there reads as an empty text.
std::string FormItem::text(std::string_view name) const {
    auto p = properties_.find(name);
    return p ? p->Value() : std::string();
}

bool FormItem::SaveToFile(const std::string& path, const std::string& fileName, bool overWrite) {
    const char* source = "FormItem.SaveToFile";
    // An item without a DataType, such as the empty one Form::Item answers, is refused here too.
    if (DataType() != "FILE") throw ComError(20001, source, "Only form items of datatype 'FILE' may be saved to disk");
    auto data = properties_.find("Data");
    if (!data || data->Value().empty()) return false;
    std::string name = scrivane::upload::plainFileName(fileName);
    if (name.empty()) throw ComError(52, source, "Bad file name or number");

    std::optional<scrivane::upload::FileError> failed;
    std::string used = name;
    if (overWrite) {
        failed = scrivane::upload::replaceFile(path, name, data->Value());
    } else {
        // The name no longer starts with a dot, so the base is never empty. Only the last dot
        // counts: "a.tar.gz" is next tried as "a.tar1.gz".
        auto dot = name.rfind('.');
        std::string base = dot == std::string::npos ? name : name.substr(0, dot);
        std::string tail = dot == std::string::npos ? std::string() : name.substr(dot);
        for (std::int32_t n = 0;; ++n) {
            if (n > 32767) throw ComError(platform::com::err::Overflow, source, "Overflow");
            used = base + (n == 0 ? std::string() : std::to_string(n)) + tail;
            bool taken = false;
            failed = scrivane::upload::writeNewFile(path, used, data->Value(), 1024, &taken);
            // Only a taken name leads to another try; success and every other error end the loop.
            if (!taken) break;
        }
    }
    // Raised before the property is touched, so a failed save leaves "SourceFileName" as it was.
    if (failed) throw ComError(failed->number, source, failed->description);
    if (auto p = properties_.find("SourceFileName"))
        p->setValue(used);
    else
        properties_.AddProperty("SourceFileName", used);
    return true;
}

std::shared_ptr<FormItem> Form::Item(const platform::com::Variant& index) const {
    if (index.isString()) {
        if (auto item = FindItem(index.asString())) return item;
    } else if (long at = positionOf(index); at >= 1 && at <= Count()) {
        return items_[static_cast<std::size_t>(at - 1)];
    }
    // This item is not added to the form, so changes made to it are not seen there.
    return std::make_shared<FormItem>();
}

std::shared_ptr<FormItem> Form::AddItem(std::string name, std::string dataType, std::string data) {
    auto item = std::make_shared<FormItem>();
    item->properties().AddProperty("Name", name);
    item->properties().AddProperty("DataType", std::move(dataType));
    item->properties().AddProperty("Data", std::move(data));
    // Runs before push_back, so the size is the new item's index. emplace keeps an existing key:
    // of two fields with one name, the first is found by name and the second only by position.
    keys_.emplace(keyOf(name), items_.size());
    items_.push_back(item);
    return item;
}

std::shared_ptr<FormItem> Form::FindItem(std::string_view name) const {
    auto it = keys_.find(keyOf(name));
    return it == keys_.end() ? nullptr : items_[it->second];
}

}  // namespace vorpix::upl
