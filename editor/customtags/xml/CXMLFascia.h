// CXMLFascia.h - CXMLFascia, the page script's door to the editor's XML features: the active and
// loaded schemas, validation and transforms, the document's XML header and root tag, the XML
// service's error record with its English report, a document template, and the custom tag at
// the selection as an element data object the script can change and apply back.
//
// The editor control's XMLProcessor hands out one facade per control. It holds no XML logic of
// its own: it forwards to the XML service given through AddService (none while the XML mode is
// off: every member then answers its empty value), to the DOM filter service's tag collection
// and to the editing surface. Members never raise to the script.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/foundation/Fascia.h"
#include "platform/com/Dispatch.h"
#include "platform/dom/Node.h"

namespace scrivane {

class CCleanHtml;
class CDOMFilterService;
class CDhtmlEdit;
class CFramework;
class CTableService;
class CXMLData;
class CXMLService;

class CXMLFascia : public platform::com::Dispatch, public IFascia {
public:
    ~CXMLFascia() override { ReleaseReferences(); }

    // ---- the script interface
    std::string ActiveSchema();
    // Another loaded namespace becomes current and the document is cleaned again.
    void ActiveSchema(const std::string& ns);
    std::string XmlHeader();
    void XmlHeader(const std::string& v);
    bool ShowRootTag() const;
    void ShowRootTag(bool v);
    std::string TransformOnLoad();
    void TransformOnLoad(const std::string& v);
    std::string TransformOnSave();
    void TransformOnSave(const std::string& v);
    std::string RootTag() const;
    void RootTag(const std::string& v);
    bool IsElementDefined(const std::string& element);
    bool AddSchema(const std::string& location, const std::string& ns);
    bool SchemaExists(const std::string& ns);
    bool AnySchemasLoaded();
    std::string AvailableSchemas(const std::string& delimiter);
    bool Validate(const std::string& document, const std::string& schema, const std::string& ns);
    std::shared_ptr<CXMLData> ActiveTag();
    std::shared_ptr<CXMLData> DuplicateTag(const std::shared_ptr<CXMLData>& tag);
    bool ApplyTag(const std::shared_ptr<CXMLData>& tagData);
    // The editor's current document when `document` is empty.
    std::string Transform(const std::string& document, const std::string& xslt);
    std::string BuildErrorDescEng() const;
    std::string DocumentTemplate();

    // ---- IFascia
    // Only the service named exactly "CXMLService" is taken; its base becomes the editor's.
    void AddService(const std::shared_ptr<IService>& service) override;
    std::string FeatureName() const override { return featureName_; }
    void FeatureName(const std::string& v) override { featureName_ = v; }
    std::string ObjectName() const override { return objectName_.empty() ? "CXMLFascia" : objectName_; }
    void ObjectName(const std::string& v) override { objectName_ = v; }

    // ---- for the control
    bool Init(CDhtmlEdit* editor, std::shared_ptr<CDOMFilterService> domFilter, std::shared_ptr<CTableService> table,
              std::shared_ptr<CCleanHtml> clean, CFramework* framework);
    // The placeholder element around the selection, or the body when there is none.
    platform::dom::ElementPtr FindTagElement() const;
    void SelectElement(const platform::dom::ElementPtr& element) const;
    void ReleaseReferences();
    CXMLService* XMLService() const { return xml_.get(); }

    // ---- Dispatch
    std::string typeName() const override { return "CXMLFascia"; }
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

private:
    void RaiseClean();

    std::string featureName_;
    std::string objectName_;
    CFramework* framework_ = nullptr;
    std::shared_ptr<CXMLService> xml_;
    std::shared_ptr<CDOMFilterService> domFilter_;
    std::shared_ptr<CTableService> table_;
    std::shared_ptr<CCleanHtml> clean_;
    std::shared_ptr<CXMLData> activeData_;
    CDhtmlEdit* editor_ = nullptr;
};

}  // namespace scrivane
