// CXMLData.h - CXMLData, the page script's view of one custom tag occurrence (one XML element)
// of the edited document: the tag's display settings, its attribute text and content, and the
// active schema's answers about the element.
//
// Scripts never make one: the XML facade hands it out (ActiveTag, DuplicateTag) and writes it
// back (ApplyTag). It holds a detached copy of the tag kind carrying the occurrence's attributes
// and placeholder id, the placeholder element, and the XML service for schema questions; it
// changes neither the tag definitions nor the document by itself. Without a tag every get
// answers its empty value and every let is ignored; members never raise to the script, except
// TagType's let outside the 16-bit range (overflow).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/customtags/CustomTag.h"
#include "platform/com/Dispatch.h"
#include "platform/dom/Node.h"

namespace scrivane {

class CCleanHtml;
class CCustomTagsColl;
class CDOMFilterService;
class CDhtmlEdit;
class CXMLService;

class CXMLData : public platform::com::Dispatch {
public:
    ~CXMLData() override { ReleaseReferences(); }

    // ---- display properties
    bool AllowEdit() const;
    void AllowEdit(bool v);
    // Quotes as written (the record holds them encoded).
    std::string Attributes() const;
    void Attributes(const std::string& v);
    std::string Content();
    void Content(const std::string& v);
    std::string DataStyle() const;
    void DataStyle(const std::string& v);
    std::string Description() const;
    void Description(const std::string& v);
    std::string Icon() const;
    void Icon(const std::string& v);
    bool ShowIcon() const;
    void ShowIcon(bool v);
    bool ShowName() const;
    void ShowName(bool v);
    std::string TagStyle() const;
    void TagStyle(const std::string& v);
    std::string TagName() const;
    void TagName(const std::string& v);
    std::int32_t TagType() const;
    void TagType(std::int32_t v);

    // ---- questions
    bool CanInsert() const;
    std::int32_t MinChildElementCount(const std::string& element);
    bool IsAttributeRequired(const std::string& attribute);
    std::string AttributeValueDefault(const std::string& attribute);
    bool ValidChildElement(const std::string& element);
    std::string GetTagAttribute(const std::string& attribute) const;
    // The value reaches the attribute text as given (quoted, "&" and "<" written as references).
    bool SetTagAttribute(const std::string& attribute, const std::string& value);
    // «a='1' b='x'» gives «a|'1'|b|'x'».
    std::string DelimitAttributes(const std::string& attributes) const;
    // «a|1|b||c|'x'» gives «a="1" b c='x' ».
    std::string FormatDelimitedAttributes(const std::string& attributes) const;
    bool IsValid() const;
    bool ElementIsEmpty();
    std::int32_t ElementMinCount();
    std::int32_t ElementMaxCount();
    std::string ElementChildren(const std::string& delimiter);
    std::string ElementAttributes(const std::string& delimiter);
    std::string ElementAttributeValues(const std::string& attribute, const std::string& delimiter);

    // ---- for the facade
    void Init(CXMLService* xmlService, std::shared_ptr<CCustomTag> tag, std::shared_ptr<CDOMFilterService> domFilter,
              std::shared_ptr<CCleanHtml> clean, platform::dom::ElementPtr element, CDhtmlEdit* editor);
    std::shared_ptr<CCustomTag> Tag() const { return hasTag_ ? tag_ : nullptr; }
    const std::shared_ptr<CCustomTag>& TagRecord() const { return tag_; }
    const platform::dom::ElementPtr& Element() const { return element_; }
    void Element(platform::dom::ElementPtr e) { element_ = std::move(e); }
    CXMLService* XMLService() const { return xml_; }
    void XMLService(CXMLService* s) { xml_ = s; }
    bool ContentSet() const { return contentSet_; }
    void ContentSet(bool v);
    void ReleaseReferences();
    static std::string LocalName(const std::string& name);
    // The value as written in the delimited list, and back: outer quotes gone, and the
    // character references of markup read (written).
    static std::string DecodeListValue(const std::string& value);
    static std::string EncodeListValue(const std::string& value);

    // ---- Dispatch
    std::string typeName() const override { return "CXMLData"; }
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    bool SchemaQuestion(bool errorTest);
    CCustomTagsColl* Tags() const;

    std::shared_ptr<CCustomTag> tag_;
    std::shared_ptr<CDOMFilterService> domFilter_;
    CDhtmlEdit* editor_ = nullptr;
    CXMLService* xml_ = nullptr;
    std::shared_ptr<CCleanHtml> clean_;
    platform::dom::ElementPtr element_;
    bool hasTag_ = false;
    bool contentSet_ = false;
    std::string contentText_;
    std::string localTagName_;
};

}  // namespace scrivane
