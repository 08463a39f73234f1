// XmlSchemaFace.h - what the custom tags ask the XML service "CXMLService" about the schemas it
// has loaded: whether any is loaded, the attributes and values of an element, the default value
// of an attribute and the markup of an element's required children.
//
// The XML service answers through its error record: after CurrentElement a non-zero ErrorCode
// says the element is unknown. A list that the schema store cannot give is answered as none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scrivane {

class IXmlSchemaService {
public:
    virtual ~IXmlSchemaService() = default;
    // "*" asks whether any schema is loaded.
    virtual bool SchemaExists(const std::string& nameSpace) = 0;
    virtual void CurrentElement(const std::string& name) = 0;
    virtual std::int32_t ErrorCode() const = 0;
    // The current element's attributes and one attribute's values; `clean` strips the store's
    // flag markers.
    virtual std::optional<std::vector<std::string>> ValidAttributes(bool clean) = 0;
    virtual std::optional<std::vector<std::string>> ValidValues(const std::string& attribute, bool clean) = 0;
    virtual std::string AttributeValueDefault(const std::string& attribute) = 0;
    // The markup of the element's required child elements.
    virtual std::string ChildElementsTemplate(const std::string& element) = 0;
    // New elements get the schema's required children.
    virtual bool FillRequired() const = 0;
};

}  // namespace scrivane
