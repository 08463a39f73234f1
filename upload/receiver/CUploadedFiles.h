// CUploadedFiles.h - the receiver's ordered set of file records, with optional unique text keys.
//
// Keys match without regard to letter case; a key already in the set raises 457, a key or
// position (from 1) that is not there raises 5.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Collection.h"
#include "upload/receiver/CNvFileObject.h"

namespace scrivane::upload {

class CUploadedFiles {
public:
    // Sets the record's stored name to the key and adds it under the key (no key when empty).
    std::shared_ptr<CNvFileObject> Add(std::shared_ptr<CNvFileObject> file, const std::string& key);
    void Clear() { items_.Clear(); }
    std::shared_ptr<CNvFileObject> Item(const platform::com::Variant& indexOrKey) const;
    long Count() const { return items_.Count(); }
    void Remove(const platform::com::Variant& indexOrKey);
    // The records in the order they were added.
    std::vector<std::shared_ptr<CNvFileObject>> records() const;

private:
    platform::com::Collection items_;
};

}  // namespace scrivane::upload
