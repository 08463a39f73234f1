// CXMLSchemaStore_queries.cpp - the list answers, read from the selected element's tree.
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"
#include "schemastore/CXMLSchemaStore.h"

namespace scrivane::schemastore {

using platform::com::Collection;
using platform::com::Variant;

namespace {
const char* const kNoElement = "The element is not set or a schema is not loaded.";

// Adds an item, ignoring the refusal of a key that is already there.
void addItem(Collection& list, const std::string& item, const std::string* key) {
    // With a key, a name already listed makes Add throw and only the first one stays. Without a
    // key, repeated items are all kept.
    try {
        if (key)
            list.Add(Variant(item), *key);
        else
            list.Add(Variant(item));
    } catch (const platform::com::ComError&) {
        platform::com::passOver("the item is left out of the list");
    }
}
}  // namespace

CollectionRef CXMLSchemaStore::ValidElements(bool clean) {
    ClearError();
    return ListElements(CurrentBranch_, clean);
}

CollectionRef CXMLSchemaStore::ValidAttributes(bool clean) {
    ClearError();
    return ListAttributes(CurrentBranch_, clean);
}

CollectionRef CXMLSchemaStore::ValidValues(const std::string& strAttribute, bool clean) {
    ClearError();
    // An empty attribute name stands for the currently selected attribute.
    return ListValues(CurrentBranch_, strAttribute.empty() ? CurrentAttribute_ : strAttribute, clean);
}

CollectionRef CXMLSchemaStore::ListElements(const std::shared_ptr<CXMLElementCol>& branch, bool clean) {
    // No current schema answers null, while a schema without a selected element answers an empty
    // list and sets error 1, so callers must tell the two apart.
    if (CurrentSchemaId_ == 0) return nullptr;
    auto list = std::make_shared<Collection>();
    if (!branch) {
        SetError(kNoElement, 1);
        return list;
    }
    // Items count from 1. Leaves at this level are passed over: the leaf here is the selected
    // element itself, and its possible children sit in the branches beside it.
    for (std::int32_t i = 1; i <= branch->Count(); ++i) {
        auto record = branch->item(i);
        if (record && record->IsBranch()) CollectLeafNames(*record->ElementBranch(), *list, clean);
    }
    return list;
}

void CXMLSchemaStore::CollectLeafNames(const CXMLElementCol& branch, Collection& list, bool clean) {
    for (std::int32_t i = 1; i <= branch.Count(); ++i) {
        auto record = branch.item(i);
        if (!record) continue;
        if (record->IsBranch()) {
            // Nested groups are flattened into the same list, so an element that occurs in two
            // groups is named once.
            CollectLeafNames(*record->ElementBranch(), list, clean);
        } else {
            std::string name = clean ? StripFlags(record->ElementName) : record->ElementName;
            // The key is the name as listed, after any stripping, so names that differ only in
            // their flags become one entry.
            addItem(list, name, &name);
        }
    }
}

CollectionRef CXMLSchemaStore::ListAttributes(const std::shared_ptr<CXMLElementCol>& branch, bool clean) {
    auto list = std::make_shared<Collection>();
    if (!branch) {
        SetError(kNoElement, 1);
        return list;
    }
    // Item 1 is the selected element's own record, because AddElementRecord adds the leaf before
    // it expands the content.
    auto record = branch->item(1);
    if (!record) return list;
    // The record itself keeps the place between First and Next, so nothing else may walk its
    // attributes during this loop. An empty name ends it.
    for (std::string name = record->AttributeNameFirst(); !name.empty(); name = record->AttributeNameNext())
        addItem(*list, clean ? StripFlags(name) : name, nullptr);
    return list;
}

CollectionRef CXMLSchemaStore::ListValues(const std::shared_ptr<CXMLElementCol>& branch, const std::string& attribute,
                                          bool clean) {
    auto list = std::make_shared<Collection>();
    if (!branch) {
        SetError(kNoElement, 1);
        return list;
    }
    // The name may come from a list that was not cleaned, so its flags are removed before the
    // lookup, which is made in lower case.
    std::string name = StripFlags(attribute);
    auto record = branch->item(1);
    if (!record) return list;
    for (std::string v = record->AttributeValueFirst(platform::vb::LCase(name)); !v.empty();
         v = record->AttributeValueNext())
        addItem(*list, clean ? StripFlags(v) : v, nullptr);
    return list;
}

}  // namespace scrivane::schemastore
