// SchemaModel.h - a small object model of W3C XML Schema documents: the declarations and
// definitions a caller walks to learn which elements, attributes and values are allowed where.
//
// libxml2 validates but has no public object model of a schema, so the model is read from the
// schema documents themselves (SchemaCache builds it when a schema is added). It covers what
// an editor needs: top-level and local element declarations (with references), named and
// anonymous simple and complex types, sequences, choices, all groups and wildcards, named model
// groups and attribute groups (expanded where they are referenced), attributes with their use,
// default and fixed values, enumerations, occurrence limits, complex content extended or
// restricted from a base type, simple content, includes (also without a target namespace) and
// imports with a location. Substitution groups, identity constraints, redefinitions and
// attribute wildcards are not modelled.
//
// Kind, content type and use codes are the schema object model's numbers, so callers written
// against that numbering keep working. The model is immutable once built; its items live as
// long as the SchemaCache entry that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

enum class SchemaItemKind : std::int32_t {
    Schema = 0x1000,
    Attribute = 0x1001,
    AttributeGroup = 0x1002,
    AnyType = 0x2000,
    Datatype = 0x2100,  // every built-in type other than anyType
    SimpleType = 0x2200,
    ComplexType = 0x2400,
    Any = 0x4001,
    Element = 0x4003,
    Group = 0x4100,  // the bits every model group kind has
    All = 0x4101,
    Choice = 0x4102,
    Sequence = 0x4103,
};

enum class ContentType : std::int32_t { Empty = 0, TextOnly = 1, ElementOnly = 2, Mixed = 3 };
enum class AttributeUse : std::int32_t { Optional = 0, Prohibited = 1, Required = 2 };

// maxOccurs="unbounded".
inline constexpr std::int32_t kUnbounded = -1;

class Schema;
class ModelGroup;
class ElementDecl;
class AttributeDecl;

namespace detail {
class SchemaReader;
}

class SchemaItem {
public:
    virtual ~SchemaItem() = default;
    SchemaItemKind kind() const { return kind_; }
    // The local name (empty for anonymous types and model groups).
    const std::string& name() const { return name_; }
    const std::string& namespaceUri() const { return namespace_; }
    // The schema the item was declared in (none for built-in types).
    const Schema* schema() const { return schema_; }

protected:
    friend class detail::SchemaReader;
    SchemaItemKind kind_ = SchemaItemKind::AnyType;
    std::string name_;
    std::string namespace_;
    const Schema* schema_ = nullptr;
};

// anyType, a built-in datatype, a simple type or a complex type.
class TypeDefinition : public SchemaItem {
public:
    bool isSimple() const { return kind_ == SchemaItemKind::SimpleType || kind_ == SchemaItemKind::Datatype; }
    bool isComplex() const { return kind_ == SchemaItemKind::ComplexType; }
    // The type it derives from (none for anyType and types whose base is not known).
    const TypeDefinition* baseType() const { return base_; }

    // Simple types: the enumeration values in order (inherited from the base when the type
    // lists none of its own); empty otherwise.
    const std::vector<std::string>& enumeration() const { return enumeration_; }

    // Complex types: the content type, the content model (none when the content is empty or
    // text only), and the attribute declarations in declaration order, those of attribute
    // groups and of the base type included.
    ContentType contentType() const { return contentType_; }
    const ModelGroup* contentModel() const { return contentModel_; }
    const std::vector<const AttributeDecl*>& attributes() const { return attributes_; }

private:
    friend class detail::SchemaReader;
    const TypeDefinition* base_ = nullptr;
    std::vector<std::string> enumeration_;
    ContentType contentType_ = ContentType::Empty;
    const ModelGroup* contentModel_ = nullptr;
    std::vector<const AttributeDecl*> attributes_;
};

// One particle of a model group: an element declaration or a nested group (a wildcard is a
// group of kind Any without particles).
struct Particle {
    SchemaItemKind kind = SchemaItemKind::Element;
    std::int32_t minOccurs = 1;
    std::int32_t maxOccurs = 1;
    const ElementDecl* element = nullptr;
    const ModelGroup* group = nullptr;
};

// A sequence, choice, all group or wildcard.
class ModelGroup : public SchemaItem {
public:
    const std::vector<Particle>& particles() const { return particles_; }

private:
    friend class detail::SchemaReader;
    std::vector<Particle> particles_;
};

class ElementDecl : public SchemaItem {
public:
    // A reference (ref="...") to a top-level declaration; name() is the referenced name.
    bool isReference() const { return reference_; }
    const ElementDecl* referencedElement() const { return referenced_; }
    // The name of the declared type as written (local part; empty for an anonymous type);
    // "anyType" for a declaration without any type. A reference answers its target's.
    const std::string& typeName() const { return typeName_; }
    const std::string& typeNamespace() const { return typeNamespace_; }
    const TypeDefinition* type() const { return type_; }
    // Occurrence limits of the particle (1 and 1 for top-level declarations).
    std::int32_t minOccurs() const { return minOccurs_; }
    std::int32_t maxOccurs() const { return maxOccurs_; }
    const std::string& defaultValue() const { return default_; }
    const std::string& fixedValue() const { return fixed_; }
    bool isTopLevel() const { return topLevel_; }

private:
    friend class detail::SchemaReader;
    bool reference_ = false;
    bool topLevel_ = false;
    const ElementDecl* referenced_ = nullptr;
    std::string typeName_;
    std::string typeNamespace_;
    const TypeDefinition* type_ = nullptr;
    std::int32_t minOccurs_ = 1;
    std::int32_t maxOccurs_ = 1;
    std::string default_;
    std::string fixed_;
};

class AttributeDecl : public SchemaItem {
public:
    bool isReference() const { return reference_; }
    const AttributeDecl* referencedAttribute() const { return referenced_; }
    // The type's name as written (local part; empty for an anonymous type; "anySimpleType"
    // for a declaration without a type). A reference answers its target's.
    const std::string& typeName() const { return typeName_; }
    const TypeDefinition* type() const { return type_; }
    // As written on this declaration (a reference may carry its own).
    const std::string& defaultValue() const { return default_; }
    const std::string& fixedValue() const { return fixed_; }
    AttributeUse use() const { return use_; }

private:
    friend class detail::SchemaReader;
    bool reference_ = false;
    const AttributeDecl* referenced_ = nullptr;
    std::string typeName_;
    const TypeDefinition* type_ = nullptr;
    std::string default_;
    std::string fixed_;
    AttributeUse use_ = AttributeUse::Optional;
};

// One schema: the top-level components of one target namespace, from its main document and
// its includes.
class Schema {
public:
    Schema() = default;
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    const std::string& targetNamespace() const { return targetNamespace_; }
    // The location of the main document, normalized.
    const std::string& location() const { return location_; }

    // Top-level element declarations in declaration order.
    const std::vector<const ElementDecl*>& elements() const { return elements_; }
    // Named components by exact name; none when the schema has no such component.
    const ElementDecl* findElement(std::string_view name) const;
    const TypeDefinition* findType(std::string_view name) const;
    const AttributeDecl* findAttribute(std::string_view name) const;
    const ModelGroup* findGroup(std::string_view name) const;
    const std::vector<const TypeDefinition*>& types() const { return types_; }

private:
    friend class detail::SchemaReader;
    std::string targetNamespace_;
    std::string location_;
    std::vector<const ElementDecl*> elements_;
    std::vector<const TypeDefinition*> types_;
    std::vector<const AttributeDecl*> attributes_;
    std::vector<std::pair<std::string, const ModelGroup*>> groups_;
    std::vector<std::unique_ptr<SchemaItem>> owned_;
};

}  // namespace platform::xml
