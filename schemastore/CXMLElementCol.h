// CXMLElementCol.h - an ordered collection of element records, each optionally under a text
// key (keys compare without regard to case and occur once); the branches of the store's tree.
//
// Records are shared: one record may sit in several collections. Positions count from 1.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scrivane::schemastore {

class CXMLElement;

class CXMLElementCol {
public:
    // Makes a branch record named `strName` under `sKey`, adds it here and answers its child
    // collection (none when the record could not be made).
    std::shared_ptr<CXMLElementCol> CreateBranch(const std::string& strName, const std::string& sKey);

    bool ClippedBranch() const { return clipped_; }
    void setClippedBranch(bool clipped) { clipped_ = clipped; }
    std::shared_ptr<CXMLElementCol> ParentBranch() const { return nullptr; }
    void setParentBranch(const std::shared_ptr<CXMLElementCol>&) {}
    const std::string& BranchKey() const { return branchKey_; }
    void setBranchKey(std::string key) { branchKey_ = std::move(key); }
    const std::string& ActiveKey() const { return activeKey_; }

    // Adds the record at the end, under the key when it is not empty; a key already present
    // (or a cleared collection) adds nothing and reports nothing. Answers the record.
    std::shared_ptr<CXMLElement> AddLeaf(const std::shared_ptr<CXMLElement>& objElementLeaf, const std::string& sKey);
    std::shared_ptr<CXMLElement> item(std::int32_t index) const;
    std::shared_ptr<CXMLElement> item(const std::string& key) const;
    bool ItemExists(std::int32_t index) const { return static_cast<bool>(item(index)); }
    bool ItemExists(const std::string& key) const { return static_cast<bool>(item(key)); }
    // Empties the collection for good: it accepts nothing afterwards.
    void ClearAll();
    std::int32_t LowIndex() const { return 1; }
    std::int32_t MaxIndex() const { return Count(); }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // Raises ComError 5 when there is no such record.
    void Remove(std::int32_t index);
    void Remove(const std::string& key);

    // Enumeration in order.
    std::vector<std::shared_ptr<CXMLElement>>::const_iterator begin() const { return records_.begin(); }
    std::vector<std::shared_ptr<CXMLElement>>::const_iterator end() const { return records_.end(); }

private:
    struct Item {
        std::shared_ptr<CXMLElement> record;
        std::string key;  // folded; empty when none
    };
    void reindex();

    std::vector<Item> items_;
    std::vector<std::shared_ptr<CXMLElement>> records_;
    std::map<std::string, std::size_t> keys_;
    std::string activeKey_;
    std::string branchKey_;
    bool clipped_ = false;
    bool cleared_ = false;
};

}  // namespace scrivane::schemastore
