// CustomTagsFace.h - what the foundation and the editor control use of the custom-tag collection,
// of the custom-tag feature, and of the editing surface.
//
// The custom-tag collection (its placeholders, definitions and XML treatment) belongs to the
// custom-tag code; the DOM filter service owns one through this face and hands every caller to
// it. The editing surface is reached for its document object, its selection and its fragment
// insertion. Members added after the first version answer a harmless default, so a stand-in
// written against an earlier face keeps building.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dom/Document.h"

namespace scrivane {

class CConfigStore;
class CDhtmlSel;
class CPath;
class CLocale;
class IService;

// The editing surface as the filters and the custom tags see it: its document object, null when
// not reachable; its selection helper, null without a component; the insertion of an HTML
// fragment at the selection (readied for the editing view first).
class IEditorDocument {
public:
    virtual ~IEditorDocument() = default;
    virtual std::shared_ptr<platform::dom::Document> HtmlDocument() = 0;
    virtual CDhtmlSel* Selection() { return nullptr; }
    virtual void InsertFragmentHTML(std::string& /*html*/, bool /*replaceSelection*/) {}
};

// One custom tag kind, or a working copy of one carrying an occurrence's data.
class ICustomTag {
public:
    virtual ~ICustomTag() = default;
    virtual int TagType() const = 0;
    virtual const std::string& Attributes() const = 0;
    virtual const std::string& TagName() const {
        static const std::string none;
        return none;
    }
};

class ICustomTagsColl {
public:
    virtual ~ICustomTagsColl() = default;
    // Binds the collection to the editing surface, reads its settings and loads the tag
    // definitions; may run again (re-reads everything). The XML service may be null.
    virtual bool Init(CConfigStore* config, CPath* path, CLocale* locale, IEditorDocument* editor,
                      std::shared_ptr<IService> xmlService) = 0;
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
    // The nearest occurrence of the named kind (any case) around the selection; null when none.
    virtual std::shared_ptr<ICustomTag> AppliedTag(IEditorDocument* /*editor*/, const std::string& /*name*/) {
        return nullptr;
    }
    // The element carries the class "Safe Tag" and no ctagnomen / carries either.
    virtual bool IsPlainSafeElement(const platform::dom::Element* /*element*/) { return false; }
    virtual bool IsProtectedElement(const platform::dom::Element* /*element*/) { return false; }
    // The user changed a form control of the editing page (one of a placeholder's attribute
    // fields, say): what it now holds is the user's.
    virtual void FieldEdited(platform::dom::Element& /*field*/) {}
    // The text holds placeholders (and protection is not switched off on this machine).
    virtual bool HasProtectedTags(const std::string& /*html*/) { return false; }
    // Reads the tag definitions again from a source (a URL or inline XML; empty for the
    // configuration's own), keeping the kinds already held when `keepKinds`.
    virtual void LoadDefinitions(CConfigStore* /*config*/, CPath* /*path*/, CLocale* /*locale*/,
                                 const std::string& /*source*/, bool /*keepKinds*/) {}
};

// The custom-tag feature as the editor control sets it up: always in XML mode, its definitions
// from a configuration store of the control's choosing, which the feature keeps.
class ICustomTagFeature {
public:
    virtual ~ICustomTagFeature() = default;
    virtual void XmlMode(bool value) = 0;
    virtual void InitDomFilter(std::shared_ptr<CConfigStore> store) = 0;
};

}  // namespace scrivane
