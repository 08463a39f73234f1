// CXMLSchemaStore.h - the schema store's state and work: registered schemas, the cursor (one
// schema, one selected element and its tree), the error value and text, the tree builder, the
// list answers and document validation. SchemaStore is its public shell.
//
// Failures are recorded in ErrVal/ErrDesc and answered with an empty or false value; members
// never raise (but see ValidSchemas). Error values of the store itself:
//   1 "No namespace loaded or namespace is not valid."   an element asked for with no schema
//   1 "The element is not set or a schema is not loaded." a list asked for with no element
//   3 "Validation of the XML document failed."          validation failed without a reason
//   4 "Installed XML Parser does not support validation."
//   5 "No root elements are defined in the schema."
//   6 "The given schema namespace is not loaded."
//   7 "Could not select the requested element."
// Other values are the XML layer's own (negative): a parse or validation error with the
// composed text of ReportParseError, a schema that cannot be read or is not valid.
//
// Schemas and documents are read with external entities, DTD loading and network access off;
// an include or import outside the registered schema's folder is refused; a network location
// is read only through the fetcher the owner sets (setUrlFetcher).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Collection.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaCache.h"
#include "schemastore/CXMLElement.h"
#include "schemastore/CXMLElementCol.h"

namespace scrivane::schemastore {

using CollectionRef = std::shared_ptr<platform::com::Collection>;

// The flag marks of list items: item + "@-" + marks; "*" marks a required attribute or the
// default value.
inline constexpr const char* kFlagSeparator = "@-";
inline constexpr const char* kFlagStar = "*";

struct SchemaEntry {
    std::int32_t SchemaId = 0;
    bool InUse = false;
    std::string NameSpace;
};

class CXMLSchemaStore {
public:
    CXMLSchemaStore();

    // --- the members SchemaStore forwards to
    bool IsDefined(const std::string& strTagName);
    const std::string& ErrDesc() const { return ErrDesc_; }
    void setErrDesc(std::string text) { ErrDesc_ = std::move(text); }
    std::int32_t ErrVal() const { return ErrVal_; }
    void setErrVal(std::int32_t value) { ErrVal_ = value; }
    bool BuildFullTree() const { return BuildFullTree_; }
    void setBuildFullTree(bool on) { BuildFullTree_ = on; }
    std::string CurrentNameSpace() const { return NameSpaceOf(CurrentSchemaId_); }
    void setCurrentNameSpace(const std::string& ns);
    std::string CurrentElement() const;
    void setCurrentElement(const std::string& name);
    const std::string& CurrentAttribute() const { return CurrentAttribute_; }
    void setCurrentAttribute(std::string name) { CurrentAttribute_ = std::move(name); }
    const std::string& ParentElement() const { return ParentElement_; }
    void setParentElement(std::string name) { ParentElement_ = std::move(name); }
    std::int32_t CurrentSchemaId() const { return CurrentSchemaId_; }
    void setCurrentSchemaId(std::int32_t id) { CurrentSchemaId_ = id; }
    // Registers, makes current, selects the root; answers the schema id, 0 on failure.
    std::int32_t AddSchema(const std::string& strSchema, const std::string& strNameSpace);
    bool SchemaExists(const std::string& strNameSpace);
    bool SelectElement(const std::string& strParent, const std::string& strElement);
    CollectionRef ValidSchemas();
    CollectionRef ValidElements(bool clean);
    CollectionRef ValidAttributes(bool clean);
    CollectionRef ValidValues(const std::string& strAttribute, bool clean);
    bool Validate(const std::string& strXmlDocument, const std::string& strSchemaFile, const std::string& strNSTarget);
    bool IsEmpty() const;
    std::int32_t MinOccurs() const;
    std::int32_t MaxOccurs() const;
    static std::string FlagItem(std::int32_t iWhich, const std::string& strDefault);
    std::string AttributeDefaultValue(const std::string& strAttribute);

    // --- procedures others use
    void SetError(std::string text, std::int32_t number);
    void ClearError();
    static std::string StripFlags(const std::string& text);
    static bool HasStarFlag(const std::string& text);
    static std::string FolderOfLocation(const std::string& location);
    std::int32_t SchemaIdOf(const std::string& ns) const;
    std::string NameSpaceOf(std::int32_t id) const;
    bool IsNameSpaceRegistered(const std::string& ns) const;
    bool HasSchemas() const { return !SchemaList_.empty(); }
    const std::shared_ptr<CXMLElementCol>& CurrentBranch() const { return CurrentBranch_; }
    std::int32_t DepthLimit() const { return DepthLimit_; }
    std::string NextBranchKey(const std::string& kind);

    // How network locations of schemas and documents are read (none: they are refused).
    void setUrlFetcher(platform::xml::UrlFetcher fetcher);

private:
    // Registration
    std::int32_t RegisterSchema(const std::string& location, std::string nameSpace);
    bool AddToCache(const std::string& location, std::string& nameSpace, bool retry);
    bool RetryWithSchemaNameSpace(const std::string& location, std::string& nameSpace, std::int32_t number,
                                  const std::string& text);

    // Selection
    void SetCurrentElement(const std::string& name);
    std::shared_ptr<CXMLElementCol> BuildElementTree(const std::string& name, const std::string& nameSpace);

    // The walk over the schema model
    bool BuildElementBranch(const std::string& name, const std::string& nameSpace, CXMLElementCol& target);
    const platform::xml::ElementDecl* FindElementDecl(const std::string& name, const platform::xml::Schema& schema);
    const platform::xml::ElementDecl* SearchInElement(const std::string& name, const platform::xml::ElementDecl& decl);
    const platform::xml::ElementDecl* SearchInGroup(const std::string& name, const platform::xml::ModelGroup* group);
    void SelectRootElement(const std::string& nameSpace);
    std::string FindRootElement(const std::string& nameSpace);
    bool AddElementRecord(const platform::xml::ElementDecl& decl, CXMLElementCol& records, CXMLElementCol& branch,
                          bool skipContent);
    bool AddReferencedElement(const platform::xml::ElementDecl& ref, CXMLElementCol& records, CXMLElementCol& branch);
    bool ExpandType(const platform::xml::TypeDefinition& type, CXMLElementCol& records, CXMLElementCol& branch,
                    CXMLElement& record);
    bool ExpandComplexType(const platform::xml::TypeDefinition& type, CXMLElementCol& records,
                           CXMLElementCol& branch, CXMLElement& record);
    bool AddGroupBranch(const platform::xml::ModelGroup* group, CXMLElementCol& records, CXMLElementCol& branch);
    bool AddParticles(const platform::xml::ModelGroup& group, CXMLElementCol& records, CXMLElementCol& groupBranch);
    bool AddElementParticle(const platform::xml::ElementDecl& decl, CXMLElementCol& records,
                            CXMLElementCol& groupBranch);
    void CollectAttributes(const platform::xml::TypeDefinition& type, CXMLElement& record);
    bool AddAttributeDecl(const platform::xml::AttributeDecl& decl, CXMLElement& record);
    bool AddSimpleAttribute(const platform::xml::AttributeDecl& decl, const platform::xml::TypeDefinition& type,
                            CXMLElement& record, std::int32_t use, const std::string& defaultValue,
                            const std::string& fixedValue);
    const platform::xml::TypeDefinition* TypeOf(const platform::xml::ElementDecl& decl, const std::string& typeName) const;
    std::shared_ptr<CXMLElementCol> NewBranch(CXMLElementCol* collection, const std::string& kind);
    static void SetOccurrence(CXMLElement& record, const platform::xml::ElementDecl& decl);
    void ResetVisited() { visited_.clear(); }
    bool TestAndAddVisited(const std::string& name);

    // Lists
    CollectionRef ListElements(const std::shared_ptr<CXMLElementCol>& branch, bool clean);
    void CollectLeafNames(const CXMLElementCol& branch, platform::com::Collection& list, bool clean);
    CollectionRef ListAttributes(const std::shared_ptr<CXMLElementCol>& branch, bool clean);
    CollectionRef ListValues(const std::shared_ptr<CXMLElementCol>& branch, const std::string& attribute, bool clean);

    // Validation
    bool ValidateDocument(const std::string& document, const std::string& schemaLocation, const std::string& nameSpace);
    void ReportParseError(const platform::xml::Document& dom, const std::string& failure = {});
    std::string DocumentNameSpace(const std::string& document, platform::xml::Document& dom);
    bool LoadDocument(platform::xml::Document& dom, const std::string& document, bool validate,
                      const std::string& nameSpace);

    platform::xml::SchemaCache SchemaCache_;
    platform::xml::UrlFetcher fetcher_;
    std::vector<SchemaEntry> SchemaList_;
    std::int32_t CurrentSchemaId_ = 0;
    std::shared_ptr<CXMLElementCol> CurrentBranch_;
    std::string CurrentAttribute_;
    std::string ParentElement_;
    bool BuildFullTree_ = false;
    std::int32_t DepthLimit_ = 256;
    std::int32_t Depth_ = 0;
    std::int32_t SearchInParent_ = 0;
    std::string SearchParentName_;
    std::string ErrDesc_;
    std::int32_t ErrVal_ = 0;
    std::int32_t BranchCounter_ = 0;
    std::vector<std::string> visited_;
};

}  // namespace scrivane::schemastore
