// CXMLElement.h - one record of the schema store's element tree: an element declaration's
// name, type, occurrence limits and emptiness, with one entry per attribute and the attribute's
// listed values; a record that owns a child collection is a branch.
//
// Attribute entries and value lists keep the store's 1-based layout: position 0 exists and
// stays empty. The first entry of a key (names are keyed in lower case) wins; later ones are
// ignored. Every operation swallows its own failures and answers an empty value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scrivane::schemastore {

class CXMLElementCol;

struct AttributeEntry {
    std::string Key;
    std::string Name;  // as listed: "@-" and "*" mark a required attribute
    std::string TypeName;
    std::string DefVal;
    std::string FixedValue;
    std::string NameSpace;
    std::int32_t Use = 0;
    // Positions 1..n; position 0 exists and stays empty. No array when hasValues is false.
    std::vector<std::string> ValidVals;
    bool hasValues = false;
};

class CXMLElement {
public:
    std::string ElementName;  // for a branch record: its kind ("ElemBr")
    std::string ElementParent;
    std::string ElementOptions;
    std::string ElementContents;
    std::string ElementType;
    std::string ElementKey;
    std::int32_t ElementMinOccurs = 0;
    std::int32_t ElementMaxOccurs = 0;
    bool ElementIsEmpty = false;

    std::shared_ptr<CXMLElement> Duplicate(const std::shared_ptr<CXMLElementCol>&) const { return nullptr; }
    void AddBranchRef(const std::shared_ptr<CXMLElementCol>&) {}
    void ClearBranchRefs() {}
    std::int32_t LowIndex() const { return 1; }

    // False (and nothing added) for an empty name; true, changing nothing, when the key is
    // already there. `validVals` holds positions 0..n; a size of 1 or less means no values.
    bool AddAttribute(const std::string& strKey, const std::string& strName, const std::string& strTypeName,
                      const std::string& strDefVal, const std::string& strFixedValue,
                      const std::string& strNameSpace, std::int32_t iUse, const std::vector<std::string>& strValidVals);
    std::int32_t AttributeCount() const;
    std::int32_t AttributeValueCount(const std::string& strAttrName) const;
    std::string AttributeNameFirst();
    std::string AttributeNameNext();
    std::string AttributeValueFirst(const std::string& strAttrName);
    std::string AttributeValueNext();
    std::string AttributeNameList(const std::string& strDelim) const;
    // Looks the entry up by its listed Name (ignoring case), so a marked name is not found by
    // its bare name.
    std::string AttributeValueList(const std::string& strAttribute, const std::string& strDelim) const;

    // The child collection, made on first call (its BranchKey = strKey); later calls answer the
    // same collection.
    std::shared_ptr<CXMLElementCol> ConvertToBranch(const std::shared_ptr<CXMLElementCol>& objParentBranch,
                                                    const std::string& strKey);
    bool IsBranch() const { return static_cast<bool>(branch_); }
    const std::shared_ptr<CXMLElementCol>& ElementBranch() const { return branch_; }
    void setElementBranch(std::shared_ptr<CXMLElementCol> branch) { branch_ = std::move(branch); }
    void Clear();
    bool IsValid() const { return true; }

    // Entries as stored (position 0 first), for readers of the tree.
    const std::vector<AttributeEntry>& entries() const { return entries_; }

private:
    // Position of the first entry whose key is the name in lower case; -1 when none.
    std::int32_t AttributeIndex(const std::string& name) const;

    std::shared_ptr<CXMLElementCol> branch_;
    std::vector<AttributeEntry> entries_;
    std::int32_t EntryCount = 0;
    std::int32_t NameCursor = 0;
    std::int32_t ValueCursor = -1;
    std::int32_t ValueAttribute = -1;
};

}  // namespace scrivane::schemastore
