// SchemaStore.h - the schema store's public class (ProgID "Glosset3.SchemaStore"): a thin shell
// over CXMLSchemaStore, callable directly or late-bound by member name.
//
// When the internal store could not be made, every member does nothing and answers its empty
// value (false, 0, "" or no collection), except AddSchema, which answers -1. Members report
// failures through ErrVal and ErrDesc, read after the call (see CXMLSchemaStore.h for the
// values); AddSchema answers ErrVal after its attempt, 0 on success (the new schema's id is then
// CurrentSchemaId).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/com/Dispatch.h"
#include "schemastore/CXMLSchemaStore.h"

namespace scrivane::schemastore {

class SchemaStore : public platform::com::Dispatch {
public:
    using StoreFactory = std::function<std::shared_ptr<CXMLSchemaStore>()>;

    SchemaStore();
    // The internal store from `factory`; a factory that fails leaves the store not ready.
    explicit SchemaStore(const StoreFactory& factory);
    ~SchemaStore() override;

    std::string typeName() const override { return "SchemaStore"; }
    bool StoreReady() const { return ready_; }

    bool IsDefined(const std::string& strTagName);
    std::string ErrDesc() const;
    void setErrDesc(const std::string& text);
    std::int32_t ErrVal() const;
    void setErrVal(std::int32_t value);
    bool BuildFullTree() const;
    void setBuildFullTree(bool on);
    void setCurrentNameSpace(const std::string& ns);
    std::string CurrentNameSpace() const;
    void setCurrentElement(const std::string& name);
    std::string CurrentElement() const;
    void setCurrentAttribute(const std::string& name);
    std::string CurrentAttribute() const;
    void setParentElement(const std::string& name);
    std::string ParentElement() const;
    void setCurrentSchemaId(std::int32_t id);
    std::int32_t CurrentSchemaId() const;
    std::int32_t AddSchema(const std::string& strSchema, const std::string& strNameSpace);
    bool SchemaExists(const std::string& strNameSpace);
    bool SelectElement(const std::string& strParent, const std::string& strElement);
    CollectionRef ValidSchemas();
    CollectionRef ValidElements();
    CollectionRef ValidAttributes();
    CollectionRef ValidValues(const std::string& strAttribute);
    bool Validate(const std::string& strXmlDocument, const std::string& strSchemaFile, const std::string& strNSTarget);
    CollectionRef ValidElementsClean();
    CollectionRef ValidAttributesClean();
    CollectionRef ValidValuesClean(const std::string& strAttribute);
    bool IsEmpty();
    std::int32_t MinOccurs();
    std::int32_t MaxOccurs();
    std::string FlagItem(std::int32_t iWhich, const std::string& strDefault);
    std::string AttributeDefaultValue(const std::string& strAttribute);

    // For the owner (not part of the late-bound face): how network locations are read.
    void setUrlFetcher(platform::xml::UrlFetcher fetcher);
    CXMLSchemaStore* store() const { return Store.get(); }

    // Late-bound access by member name (without regard to case).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    std::shared_ptr<CXMLSchemaStore> Store;
    bool ready_ = false;
};

}  // namespace scrivane::schemastore
