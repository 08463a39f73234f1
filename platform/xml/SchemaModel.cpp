// SchemaModel.cpp - lookups of a schema's named components and the built-in types.
#include "platform/xml/SchemaModel.h"

#include <map>

#include "platform/xml/SchemaReader.h"

namespace platform::xml {

namespace {
// Answers lookups by name, both for the components of one schema and for the types built into XML
// Schema. Schema components are searched linearly in declaration order, so the first of two equal
// names wins, and a missing name gives null. Built-in types come from one table shared by all
// schemas; they belong to no schema and live until the program ends.
template <typename T>
const T* byName(const std::vector<const T*>& items, std::string_view name) {
    for (const T* item : items)
        if (item->name() == name) return item;
    return nullptr;
}
}  // namespace

const ElementDecl* Schema::findElement(std::string_view name) const { return byName(elements_, name); }
const TypeDefinition* Schema::findType(std::string_view name) const { return byName(types_, name); }
const AttributeDecl* Schema::findAttribute(std::string_view name) const { return byName(attributes_, name); }

const ModelGroup* Schema::findGroup(std::string_view name) const {
    for (auto& [n, g] : groups_)
        if (n == name) return g;
    return nullptr;
}

namespace detail {

const TypeDefinition* builtinType(std::string_view name) { return SchemaReader::builtin(name); }

const TypeDefinition* SchemaReader::builtin(std::string_view name) {
    // Filled on the first call; C++ runs the initializer once even when several threads arrive
    // together. std::less<> lets find() take a string_view without making a string.
    static const auto table = [] {
        std::map<std::string, std::unique_ptr<TypeDefinition>, std::less<>> t;
        const char* names[] = {
            "anySimpleType", "string", "normalizedString", "token", "language", "Name", "NCName", "NMTOKEN",
            "NMTOKENS", "ID", "IDREF", "IDREFS", "ENTITY", "ENTITIES", "QName", "NOTATION", "anyURI", "boolean",
            "base64Binary", "hexBinary", "float", "double", "decimal", "integer", "nonPositiveInteger",
            "negativeInteger", "long", "int", "short", "byte", "nonNegativeInteger", "unsignedLong",
            "unsignedInt", "unsignedShort", "unsignedByte", "positiveInteger", "duration", "dateTime", "time",
            "date", "gYearMonth", "gYear", "gMonthDay", "gDay", "gMonth"};
        auto any = std::make_unique<TypeDefinition>();
        any->kind_ = SchemaItemKind::AnyType;
        any->name_ = "anyType";
        any->namespace_ = std::string(kXsdNamespace);
        // Stays valid after the moves below, because moving a unique_ptr leaves the object itself
        // where it is.
        const TypeDefinition* anyPtr = any.get();
        t.emplace("anyType", std::move(any));
        for (const char* n : names) {
            auto d = std::make_unique<TypeDefinition>();
            d->kind_ = SchemaItemKind::Datatype;
            d->name_ = n;
            d->namespace_ = std::string(kXsdNamespace);
            // Each built-in type hangs directly under anyType: the base of "int" is anyType, not
            // "long", so baseType() does not show how built-in types derive from each other.
            d->base_ = anyPtr;
            t.emplace(n, std::move(d));
        }
        return t;
    }();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

}  // namespace detail
}  // namespace platform::xml
