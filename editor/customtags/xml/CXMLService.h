// CXMLService.h - CXMLService, the editor's service "CXMLService": all XML work of the editor.
//
// It turns an XML document into the XHTML page the editing view edits and back (keeping the
// document's prolog and root start tag), runs the XSLT transforms of loading and saving, passes
// the schema questions of the custom tags, the dialogs and the script facade to the schema store,
// validates documents and builds document and element templates from the active schema.
//
// Failures are never raised: every operation leaves its last failure in the error record (code,
// reason, line, position, document position, source text, URL; code 0 and "None" when clear) and
// answers false, an empty text or its input unchanged. Callers test ErrorCode after a call.
//
// Documents, schemas and style sheets are read without external entities or document type
// definitions; a style sheet reads only files of its own folder and writes nothing; a network
// location is read only through the fetcher the owner sets, and only below the host of
// BaseLocation. Loads are synchronous, so no wait for a document can last beyond its load.
//
// The service exists while the editor's XML mode is on; the custom-tag feature makes and
// registers it. It owns its schema store (made on first use) and no other object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/control/DhtmlEditServices.h"
#include "editor/customtags/XmlSchemaFace.h"
#include "editor/foundation/Service.h"
#include "platform/xml/Access.h"

namespace platform::xml {
class Document;
}
namespace scrivane::schemastore {
class SchemaStore;
}

namespace scrivane {

using StringList = std::optional<std::vector<std::string>>;

class CXMLService : public IService,
                    public IXmlService,
                    public IXmlSchemaService,
                    public std::enable_shared_from_this<CXMLService> {
public:
    using StoreFactory = std::function<std::shared_ptr<schemastore::SchemaStore>()>;

    // The schema store comes from `factory` (the schema library's own class when none is given);
    // a factory that answers nothing leaves the service without a store for good.
    explicit CXMLService(StoreFactory factory = {});
    ~CXMLService() override;

    // ---- IService
    void Registration(CConfigStore*, CLocale*, CPath*) override {}
    void Unregistration() override {}
    std::string ServiceName() const override { return serviceName_.empty() ? "CXMLService" : serviceName_; }
    void ServiceName(const std::string& name) override { serviceName_ = name; }
    std::string ParentFeature() const override { return parentFeature_; }
    void ParentFeature(const std::string& name) override { parentFeature_ = name; }
    void AvailableService(const std::shared_ptr<IService>&) override {}
    void UnavailableService(const std::shared_ptr<IService>&) override {}
    std::shared_ptr<IService> ServiceObject() override { return shared_from_this(); }

    // Stores a non-empty location as BaseLocation; false (nothing changed) for an empty one.
    bool Init(const std::string& location);

    // ---- settings
    std::string BaseLocation() const { return baseLocation_; }
    void BaseLocation(const std::string& url) override { baseLocation_ = url; }
    std::string TransformOnLoad() override { return transformOnLoad_; }
    void TransformOnLoad(const std::string& v) { transformOnLoad_ = v; }
    std::string TransformOutput() override { return transformOutput_; }
    void TransformOutput(const std::string& v) { transformOutput_ = v; }
    bool ShowRootTag() const { return showRootTag_; }
    void ShowRootTag(bool v) { showRootTag_ = v; }
    bool FillRequired() const override { return fillRequired_; }
    void FillRequired(bool v) { fillRequired_ = v; }
    bool TransformsEnabled() override { return transformsEnabled_; }
    void TransformsEnabled(bool on) override { transformsEnabled_ = on; }
    bool DocumentChanged() const override { return documentChanged_; }
    void DocumentChanged(bool v) override { documentChanged_ = v; }
    // How network locations are read (none: they are refused); only below BaseLocation's host.
    void setUrlFetcher(platform::xml::UrlFetcher fetcher) { fetcher_ = std::move(fetcher); }

    // ---- the error record
    std::int32_t ErrorCode() const override { return errorCode_; }
    void ErrorCode(std::int32_t v) { errorCode_ = v; }
    std::string ErrorReason() const { return errorReason_; }
    void ErrorReason(const std::string& v) { errorReason_ = v; }
    std::int32_t ErrorLine() const { return errorLine_; }
    void ErrorLine(std::int32_t v) { errorLine_ = v; }
    std::int32_t ErrorPos() const { return errorPos_; }
    void ErrorPos(std::int32_t v) { errorPos_ = v; }
    std::int32_t ErrorFilePos() const { return errorFilePos_; }
    void ErrorFilePos(std::int32_t v) { errorFilePos_ = v; }
    std::string ErrorSrcText() const { return errorSrcText_; }
    void ErrorSrcText(const std::string& v) { errorSrcText_ = v; }
    std::string ErrorURL() const { return errorURL_; }
    void ErrorURL(const std::string& v) { errorURL_ = v; }
    void ClearError();
    // Code 1 always gets the reason of an XSLT that cannot be loaded.
    void SetError(std::int32_t code, const std::string& reason);
    void ReadStoreError();
    // The document's parse error; a clean parse reads "No DTD or Schema available.".
    void ReadParseError(const platform::xml::Document& document);
    // The error being handled (call from a catch block).
    void SetRuntimeError();
    // The reason alone for code 0, else the English report of the record.
    std::string BuildErrorDescEng() const;

    // ---- locations
    // Absolute as it stands (it holds ":"), joined to the host of BaseLocation ("/" or "\" first)
    // or to BaseLocation itself.
    std::string ResolveLocation(const std::string& location) const;
    // The first character that is not white space is "<".
    static bool IsMarkup(const std::string& text);

    // ---- schemas (the store's questions; see XmlSchemaFace.h)
    schemastore::SchemaStore* SchemaStore();
    std::string CurrentNameSpace();
    void CurrentNameSpace(const std::string& ns);
    std::string CurrentElement();
    void CurrentElement(const std::string& name) override;
    bool IsElementDefined(const std::string& name);
    bool SchemaExists(const std::string& nameSpace) override;
    StringList ValidSchemas();
    StringList ValidElements(bool clean);
    StringList ValidAttributes(bool clean) override;
    StringList ValidValues(const std::string& attribute, bool clean) override;
    bool IsEmpty();
    std::int32_t MinOccurs();
    std::int32_t MaxOccurs();
    // Strip the marker and what follows from the text; whether the required (default) flag was
    // among what followed.
    bool IsRequiredAttribute(std::string& name) const;
    bool IsDefaultValue(std::string& value) const;
    std::string AttributeValueDefault(const std::string& attribute) override;
    bool AddSchema(const std::string& location, const std::string& nameSpace);
    // A document text or location against the schema of the namespace.
    bool Validate(const std::string& document, const std::string& schema, const std::string& nameSpace);
    // A new document for the root element of the namespace's schema (the current one when empty).
    std::string DocumentTemplate(const std::string& nameSpace);
    std::string ChildElementsTemplate(const std::string& element) override;
    std::string ElementTemplate(const std::string& element);
    std::string RequiredAttributesTemplate();

    // ---- documents
    // Recognises an XML document and records its prolog and root; the position after the prolog
    // (0 when the text is not an XML document). A document type's internal subset is part of the
    // prolog, its general entities declared with a value kept for the editing page.
    long ParseProlog(const std::string& document);
    std::string XmlHeader() override;
    void XmlHeader(const std::string& header) override { ParseProlog(header); }
    bool IsXmlDocument() override { return isXmlDocument_; }
    std::string RootTag() const { return rootTag_; }
    // Refused with error 7 or 8 (see the error numbers); accepted clears the record.
    void RootTag(const std::string& tag);
    const std::string& RootName() const { return rootName_; }
    // An XML document becomes its editing page in place; false for any other text.
    bool XmlToXhtml(std::string& document) override;
    // An editing page becomes its XML document in place; false for a text already XML.
    bool XhtmlToXml(std::string& document) override;
    // The parse error of the XML document a source view's text makes (as XhtmlToXml makes it),
    // its line counted in that text, as the error record's report; also left in the record.
    std::string SourceError(const std::string& source) override;
    // The document (text or location) transformed by the style sheet at `xslt`; the document
    // unchanged, or "", on failure (see the error record and TransformFailure). An empty document
    // becomes a template.
    std::string TransformDocument(std::string& document, const std::string& xslt);
    std::string TransformDocument(const std::string& document, const std::string& xslt) override {
        std::string d = document;
        return TransformDocument(d, xslt);
    }
    std::string TransformFailure() const override { return transformFailure_; }

    // The default prolog of an editing page, and the page's document type and start tag.
    static const std::string& DefaultHeader();
    static const std::string& OneLineDocType();
    static const std::string& PageStartTag();

private:
    void ReadFlagMarkers();
    void DefaultFlagMarkers();
    bool StripMarked(std::string& text, const std::string& flag) const;
    long SkipLeadingComments(const std::string& text, long position) const;
    // The end (its ">") of the declaration at `position`: a document type's internal subset, with
    // the ">" of its declarations and quoted texts, is passed over; 0 when it has no end.
    long DeclarationEnd(const std::string& text, long position) const;
    // The general entities an internal subset declares with a value (`<!ENTITY name "value">`).
    void ReadEntities(const std::string& declaration);
    // The references to those entities in `text` replaced by their values.
    void ExpandEntities(std::string& text) const;
    bool HoldsHtmlAt(const std::string& text, long position) const;
    bool LoadForTransform(platform::xml::Document& doc, const std::string& location) const;
    platform::xml::Access AccessFor(const std::string& location) const;

    std::string serviceName_;
    std::string parentFeature_;
    std::int32_t errorCode_ = 0;
    std::string errorReason_ = "None";
    std::int32_t errorLine_ = 0;
    std::int32_t errorPos_ = 0;
    std::int32_t errorFilePos_ = 0;
    std::string errorSrcText_;
    std::string errorURL_;
    std::string transformOnLoad_;
    std::string transformOutput_;
    std::string baseLocation_;
    std::string xmlHeader_;
    // The document as it was last read (from its file or the source view): what the writer did
    // not change is written back as it stands there.
    std::string readXml_;
    bool isXmlDocument_ = false;
    bool showRootTag_ = true;
    std::string rootTag_;
    std::string rootName_;
    std::vector<std::pair<std::string, std::string>> entities_;  // of the last prolog read
    bool fillRequired_ = false;
    bool documentChanged_ = false;
    bool transformsEnabled_ = true;
    std::string transformFailure_;  // why the last transform did not transform the document
    StoreFactory factory_;
    std::shared_ptr<schemastore::SchemaStore> store_;
    bool storeTried_ = false;
    std::int32_t elementBudget_ = 0;
    std::int32_t nestingDepth_ = 0;
    std::string flagMarker_ = "@-";
    long flagLength_ = 2;
    std::string requiredFlag_ = "*";
    std::string defaultFlag_ = "*";
    platform::xml::UrlFetcher fetcher_;
};

}  // namespace scrivane
