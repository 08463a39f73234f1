// CXMLElement.cpp - attribute entries and their iteration.
#include "schemastore/CXMLElement.h"

#include "platform/vb/Strings.h"
#include "schemastore/CXMLElementCol.h"

namespace scrivane::schemastore {

using platform::vb::CompareMode;
using platform::vb::LCase;
using platform::vb::StrComp;

// Keeps an element record's attribute entries in one vector and walks their names and listed
// values through cursors stored in the record. Position 0 is a blank filler in both the entries
// and each value list, so real data starts at 1 and a count is the size less one. AddAttribute
// fills the vector, and AttributeIndex turns a name into a position for it and for the value
// lookups. A Next call moves on from where the matching First call left the cursor, so one record
// supports a single walk of each kind at a time.
std::int32_t CXMLElement::AttributeIndex(const std::string& name) const {
    std::string key = LCase(name);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Key == key) return static_cast<std::int32_t>(i);
    return -1;
}

bool CXMLElement::AddAttribute(const std::string& strKey, const std::string& strName, const std::string& strTypeName,
                               const std::string& strDefVal, const std::string& strFixedValue,
                               const std::string& strNameSpace, std::int32_t iUse,
                               const std::vector<std::string>& strValidVals) {
    if (strName.empty()) return false;
    if (AttributeIndex(strKey) >= 0) return true;  // the first entry of a key wins
    // The filler goes in together with the first real entry, so a record without attributes keeps
    // an empty vector and AttributeCount has to test for that before subtracting.
    if (entries_.empty()) entries_.emplace_back();  // position 0 stays empty
    AttributeEntry e;
    e.Key = LCase(strKey);
    e.Name = strName;
    e.TypeName = strTypeName;
    e.DefVal = strDefVal;
    e.FixedValue = strFixedValue;
    e.NameSpace = strNameSpace;
    e.Use = iUse;
    // A list of size 1 holds only its own blank position, so it counts as no values; {"", "a",
    // "b"} is copied whole and AttributeValueCount then answers 2.
    if (strValidVals.size() > 1) {
        e.ValidVals = strValidVals;
        e.hasValues = true;
    }
    entries_.push_back(std::move(e));
    ++EntryCount;
    return true;
}

std::int32_t CXMLElement::AttributeCount() const {
    return entries_.empty() ? 0 : static_cast<std::int32_t>(entries_.size() - 1);
}

std::int32_t CXMLElement::AttributeValueCount(const std::string& strAttrName) const {
    std::int32_t i = AttributeIndex(strAttrName);
    if (i < 0 || !entries_[static_cast<std::size_t>(i)].hasValues) return 0;
    return static_cast<std::int32_t>(entries_[static_cast<std::size_t>(i)].ValidVals.size() - 1);
}

std::string CXMLElement::AttributeNameFirst() {
    NameCursor = 0;
    // AddAttribute refuses empty names, so only the filler is skipped here and the cursor stops at
    // 1 whenever there are entries.
    while (NameCursor < static_cast<std::int32_t>(entries_.size()) &&
           entries_[static_cast<std::size_t>(NameCursor)].Name.empty())
        ++NameCursor;
    if (NameCursor >= static_cast<std::int32_t>(entries_.size())) return {};
    return entries_[static_cast<std::size_t>(NameCursor)].Name;
}

std::string CXMLElement::AttributeNameNext() {
    ++NameCursor;
    if (NameCursor < 0 || NameCursor >= static_cast<std::int32_t>(entries_.size())) return {};
    return entries_[static_cast<std::size_t>(NameCursor)].Name;
}

std::string CXMLElement::AttributeValueFirst(const std::string& strAttrName) {
    // Reset before the lookup, so that after an unknown name or an attribute without values
    // AttributeValueNext answers empty instead of carrying on an earlier walk.
    ValueCursor = -1;
    ValueAttribute = AttributeIndex(strAttrName);
    if (ValueAttribute < 0) return {};
    const AttributeEntry& e = entries_[static_cast<std::size_t>(ValueAttribute)];
    if (!e.hasValues) return {};
    ValueCursor = 1;
    return e.ValidVals.size() > 1 ? e.ValidVals[1] : std::string();
}

std::string CXMLElement::AttributeValueNext() {
    if (ValueAttribute == -1 || ValueCursor == -1) return {};
    const AttributeEntry& e = entries_[static_cast<std::size_t>(ValueAttribute)];
    // With {"", "a", "b"}, AttributeValueFirst answered "a" at position 1; this step gives "b" at
    // 2, and the next one reaches 3, past the end, and answers empty.
    ++ValueCursor;
    if (ValueCursor >= static_cast<std::int32_t>(e.ValidVals.size())) return {};
    return e.ValidVals[static_cast<std::size_t>(ValueCursor)];
}

std::string CXMLElement::AttributeNameList(const std::string& strDelim) const {
    std::string out;
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        if (i > 1) out += strDelim;
        out += entries_[i].Name;
    }
    return out;
}

std::string CXMLElement::AttributeValueList(const std::string& strAttribute, const std::string& strDelim) const {
    for (std::size_t i = 1; i < entries_.size(); ++i) {
        if (StrComp(entries_[i].Name, strAttribute, CompareMode::Text) != 0) continue;
        std::string out;
        // Blank values are skipped, so the position cannot tell whether a delimiter is due: {"",
        // "", "a", "b"} with "|" must give "a|b", not "|a|b".
        bool first = true;
        for (std::size_t v = 1; v < entries_[i].ValidVals.size(); ++v) {
            if (entries_[i].ValidVals[v].empty()) continue;
            if (!first) out += strDelim;
            out += entries_[i].ValidVals[v];
            first = false;
        }
        return out;
    }
    return {};
}

std::shared_ptr<CXMLElementCol> CXMLElement::ConvertToBranch(const std::shared_ptr<CXMLElementCol>&,
                                                             const std::string& strKey) {
    if (branch_) return branch_;
    branch_ = std::make_shared<CXMLElementCol>();
    branch_->setBranchKey(strKey);
    return branch_;
}

void CXMLElement::Clear() {
    ClearBranchRefs();
    entries_.clear();
    EntryCount = 0;
    if (branch_) {
        // The collection is shared, so another holder may outlive this reference; its key is
        // blanked while it can still be reached from here.
        branch_->setBranchKey("");
        branch_.reset();
    }
}

}  // namespace scrivane::schemastore
