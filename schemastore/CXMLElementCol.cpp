// CXMLElementCol.cpp - the ordered, keyed record collection.
#include "schemastore/CXMLElementCol.h"

#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"
#include "schemastore/CXMLElement.h"

namespace scrivane::schemastore {

using platform::vb::LCase;

// Stores shared records in insertion order, with an optional lower-case key for lookup. The item
// list is the master; the record list repeats it for iteration, and the key map holds zero-based
// positions into it, so the three must change together. AddLeaf appends to them, CreateBranch adds
// its new branch record through AddLeaf, and both removals rebuild the two derived structures
// through reindex.
std::shared_ptr<CXMLElementCol> CXMLElementCol::CreateBranch(const std::string& strName, const std::string& sKey) {
    auto record = std::make_shared<CXMLElement>();
    record->ElementName = strName;
    record->ElementKey = sKey;
    auto branch = record->ConvertToBranch(nullptr, sKey);
    if (branch) {
        AddLeaf(record, sKey);
        activeKey_ = sKey;
    }
    return branch;
}

std::shared_ptr<CXMLElement> CXMLElementCol::AddLeaf(const std::shared_ptr<CXMLElement>& record, const std::string& sKey) {
    if (cleared_ || !record) return record;
    std::string key = sKey.empty() ? std::string() : LCase(sKey);
    if (!key.empty()) {
        // The caller gets back the record it passed, not the one already stored under the key, so
        // the answer does not show whether anything was added.
        if (keys_.count(key)) return record;
        // Taken before the push, so the size is the zero-based position the record is about to
        // occupy.
        keys_[key] = items_.size();
    }
    items_.push_back({record, key});
    records_.push_back(record);
    return record;
}

std::shared_ptr<CXMLElement> CXMLElementCol::item(std::int32_t index) const {
    if (index < 1 || index > Count()) return nullptr;
    return items_[static_cast<std::size_t>(index - 1)].record;
}

std::shared_ptr<CXMLElement> CXMLElementCol::item(const std::string& key) const {
    auto it = keys_.find(LCase(key));
    return it == keys_.end() ? nullptr : items_[it->second].record;
}

void CXMLElementCol::reindex() {
    keys_.clear();
    records_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Removing the first of a, b, c moves b from 1 to 0, so old positions cannot be kept;
        // records without a key stay reachable by position only.
        if (!items_[i].key.empty()) keys_[items_[i].key] = i;
        records_.push_back(items_[i].record);
    }
}

void CXMLElementCol::Remove(std::int32_t index) {
    if (index < 1 || index > Count()) platform::com::raise(platform::com::err::InvalidProcedureCall);
    items_.erase(items_.begin() + (index - 1));
    reindex();
}

void CXMLElementCol::Remove(const std::string& key) {
    auto it = keys_.find(LCase(key));
    if (it == keys_.end()) platform::com::raise(platform::com::err::InvalidProcedureCall);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();
}

void CXMLElementCol::ClearAll() {
    items_.clear();
    records_.clear();
    keys_.clear();
    cleared_ = true;
}

}  // namespace scrivane::schemastore
