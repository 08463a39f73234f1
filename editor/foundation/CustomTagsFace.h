// CustomTagsFace.h - what the DOM filter service uses of the custom-tag collection and of the
// editing surface.
//
// The custom-tag collection (its placeholders, definitions and XML treatment) belongs to the
// custom-tag code; the DOM filter service owns one through this face and hands every caller to
// it. The editing surface is reached only for its document object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dom/Document.h"

namespace scrivane {

class CConfigStore;
class CPath;
class CLocale;

// The editing surface as the filters see it: its document object, null when not reachable.
class IEditorDocument {
public:
    virtual ~IEditorDocument() = default;
    virtual std::shared_ptr<platform::dom::Document> HtmlDocument() = 0;
};

// One custom tag kind.
class ICustomTag {
public:
    virtual ~ICustomTag() = default;
    virtual int TagType() const = 0;
    virtual std::string Attributes() const = 0;
};

class ICustomTagsColl {
public:
    virtual ~ICustomTagsColl() = default;
    virtual bool Init(CConfigStore* config, CPath* path, CLocale* locale, IEditorDocument* editor,
                      std::shared_ptr<void> xmlService) = 0;
    // May raise ComError; the caller reports it.
    virtual std::string ProtectHtml(const std::string& html) = 0;
    virtual std::string UnprotectHtml(const std::string& html) = 0;
    // The kind named so (any case); null when the collection has none.
    virtual std::shared_ptr<ICustomTag> Tag(std::string_view name) = 0;
    virtual std::shared_ptr<ICustomTag> DefaultTag() = 0;
    virtual std::string WrapperTag(const ICustomTag& tag) = 0;
    virtual std::shared_ptr<ICustomTag> SelectedTag(IEditorDocument* editor) = 0;
    virtual std::string DecodeElementAttributes(const std::string& text, long start) = 0;
    virtual bool XmlMode() const = 0;
    virtual void XmlMode(bool value) = 0;
    // The edited document is an XML document: empty placeholder tags are closed with "/>".
    virtual void XmlDocument(bool /*value*/) {}
    virtual void Clear() = 0;
};

}  // namespace scrivane
