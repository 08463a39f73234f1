// SchemaReader.h - reads schema documents (main, includes, imports) under the thread's resource
// policy and builds the schema model from them. Internal to platform/xml.
//
// Reading runs in two steps so that libxml2 can check the schema in between: collect() fetches
// and parses every document and registers the named top-level components; build() fills them
// in, resolving names, once the schema is known to be valid.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/xml/Document.h"
#include "platform/xml/SchemaCache.h"
#include "platform/xml/SchemaModel.h"

namespace platform::xml::detail {

class ResourceScope;

// Everything one add() built: the schema of the namespace added first, then those it imports.
struct SchemaSet {
    std::vector<std::unique_ptr<Schema>> schemas;
    const Schema* main() const { return schemas.empty() ? nullptr : schemas.front().get(); }
};

// The built-in types by name (anyType, anySimpleType, string, int, ...); none for other names.
const TypeDefinition* builtinType(std::string_view name);

class SchemaReader {
public:
    SchemaReader(SchemaSet& set, ResourceScope& scope);
    ~SchemaReader();

    // Reads the main document and everything it includes or imports. `expectedNamespace` must
    // be the main document's target namespace.
    SchemaCache::Status collect(const std::string& location, const std::string& expectedNamespace);
    // Fills in the components registered by collect().
    void build();

    static const TypeDefinition* builtin(std::string_view name);

private:
    struct Context {
        Document doc;
        Element root;
        std::string location;
        std::string targetNamespace;
        bool chameleon = false;  // an include without a target namespace takes the includer's
        bool elementsQualified = false;
        bool attributesQualified = false;
        Schema* schema = nullptr;
    };
    enum class State { Pending, Building, Built };
    struct Pending {
        Element node;
        Context* context = nullptr;
        State state = State::Pending;
    };
    struct QName {
        std::string ns;
        std::string local;
    };
    struct ComplexFlags {
        TypeDefinition* type;
        bool simpleContent;
        bool mixed;
    };

    SchemaCache::Status load(const std::string& location, Context& context);
    SchemaCache::Status readTopLevel(Context& context);
    Schema* schemaFor(const std::string& ns);

    QName qname(const Element& at, const std::string& value, const Context& context) const;
    const ElementDecl* findElement(const QName& name);
    const TypeDefinition* findType(const QName& name);
    const AttributeDecl* findAttribute(const QName& name);
    const ModelGroup* findGroup(const QName& name);
    const std::vector<const AttributeDecl*>* findAttributeGroup(const QName& name);

    void ensureBuilt(const SchemaItem* item);
    void buildElement(ElementDecl& decl, const Element& node, Context& context, bool topLevel);
    void buildAttribute(AttributeDecl& decl, const Element& node, Context& context, bool topLevel);
    void buildType(TypeDefinition& type, const Element& node, Context& context);
    void buildComplexType(TypeDefinition& type, const Element& node, Context& context);
    void buildSimpleType(TypeDefinition& type, const Element& node, Context& context);
    void fillGroup(ModelGroup& group, const Element& compositor, Context& context);
    bool particleOf(const Element& node, Context& context, Particle& out);
    void readAttributes(const Element& parent, Context& context, std::vector<const AttributeDecl*>& out);
    ModelGroup* newGroup(SchemaItemKind kind, Context& context);

    template <typename T>
    T* own(Context& context) {
        auto item = std::make_unique<T>();
        T* raw = item.get();
        context.schema->owned_.push_back(std::move(item));
        return raw;
    }

    SchemaSet& set_;
    ResourceScope& scope_;
    std::vector<std::unique_ptr<Context>> contexts_;
    std::set<std::string> visited_;
    std::map<const SchemaItem*, Pending> pending_;
    // Attribute groups by (schema, name): their source until built, then their declarations.
    std::map<std::pair<const Schema*, std::string>, Pending> attributeGroupSource_;
    std::map<std::pair<const Schema*, std::string>, std::vector<const AttributeDecl*>> attributeGroups_;
    std::vector<ComplexFlags> complexTypes_;
    std::string mainFolder_;
};

}  // namespace platform::xml::detail
