// CCustomTagFeature.h - the editor feature "customtag": custom tags and XML editing from the
// toolbar, the context menu and the page.
//
// It switches the XML treatment of custom tags in the DOM filter service, keeps one XML service
// "CXMLService" registered while that is on (with the configured transforms, root display and
// schemas), inserts custom tags and schema elements, edits a tag's attributes and properties
// through the three dialogs, shows or hides the tag display, loads further tag definitions and
// keeps the list of elements the schema allows at the cursor (toolbar list "cmdelements", popup
// of "cmdcusttaginsertvalid", context menu). It never claims a command: every command goes on to
// the page. Every step is guarded on its own: a missing service or setting gives no action.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/CustomTagsFace.h"
#include "editor/foundation/Feature.h"

namespace platform::ui {
class Form;
}
namespace platform::win32 {
class Registry;
}

namespace scrivane {

class CConfigStore;
class CCustomTag;
class CCustomTagsColl;
class CDOMFilterService;
class CPath;
class CXMLService;
class frmCustomTagAttributes;
class frmCustomTagInsert;
class frmCustomTagProperties;

// One element the schema allows at the place asked for.
struct ValidElement {
    std::string CommandName;  // "scrvelemazz_" + index from 0
    std::string ElementName;
    std::string Prefix;
    std::string TagName;
    std::string Caption;
};

class CCustomTagFeature : public IFeature, public ICustomTagFeature {
public:
    // The per-machine switch skipxml is read from `registry` (the machine's own when none).
    explicit CCustomTagFeature(const platform::win32::Registry* registry = nullptr);
    ~CCustomTagFeature() override;
    CCustomTagFeature(const CCustomTagFeature&) = delete;
    CCustomTagFeature& operator=(const CCustomTagFeature&) = delete;

    // ---- IFeature
    void AttachFramework(CFramework* framework) override;
    // Always 0: the page sees every command.
    std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) override;
    void AddContextMenu(CContextMenu* menu) override;
    // 3 for "cmdcusttagprop" while any tag command is usable, else 0.
    std::int32_t QueryStatus(std::string& command) override;
    void UpdateStatus(CTBCreator*) override {}
    void TerminateReferences() override { ReleaseReferences(); }

    // ---- ICustomTagFeature
    void XmlMode(bool value) override;
    bool XmlMode() const;
    void InitDomFilter(std::shared_ptr<CConfigStore> store) override;

    // ---- set-up
    void NoAction() {}
    // True when a schema namespace was made current; a non-empty source (URL or inline XML) is
    // read instead of the store.
    bool ReadXmlSettings(CConfigStore* store, CXMLService* service, CPath* path, const std::string& source);
    void RegisterXmlService();
    void UnregisterXmlService();
    bool TagsEnabled();
    bool CommandSwitches(bool& insert, bool& attributes, bool& properties, bool& extended);
    bool HasSchemaAttributes(const CCustomTag& tag, bool withAttributes);
    bool SkipXml() const { return skipXml_; }
    bool FillRequired() const { return fillRequired_; }

    // ---- commands
    std::string SelectedTagName();
    void RaiseDoubleClickTag(std::int32_t number);
    void ShowTags(bool show);
    void DefineTags(const std::string& source, bool keep);
    void ApplyTag(const std::string& text);
    void InsertTagDialog();
    void EditTagAttributes(bool forceShow);
    void ShowTagProperties();
    void InsertElement(const std::string& text, bool explicitName, std::int32_t flags);
    // Enter in an XML element's text: the text after the caret goes on in a new element of the
    // same kind and attributes (an id aside) right after it, where the document's schema allows
    // one, with the caret at its start. False, changing nothing, where the caret is in no
    // element's text, no schema is loaded or the schema allows no other.
    bool ContinueElementAtCaret();
    void ShowValidElementsMenu();
    std::int32_t BuildValidElements(const std::string& context);
    std::int32_t ValidElementCount() const { return static_cast<std::int32_t>(elements_.size()); }
    // The index after "scrvelemazz_"; -1 for any other name.
    static std::int32_t ElementIndex(const std::string& commandName);
    bool SchemaLoaded();
    // In an XML document with a schema, the selection is moved where the schema allows an
    // element of the name: it stays in the element that holds it when that may hold one, else it
    // goes right after that element, into the nearest element around it that may. False, with a
    // message saying why, when none may: nothing is then to be inserted.
    bool PlaceForSchema(const std::string& name);
    // Whether the schema lets an element `child` stand in an element `parent` (prefixes aside).
    bool SchemaAllows(const std::string& parent, const std::string& child);
    const std::vector<ValidElement>& Elements() const { return elements_; }
    const std::string& ElementListContext() const { return elementListContext_; }

    // The XML service registered now, or none.
    CXMLService* XmlService() const;
    // The dialogs, made on first use (tests drive them).
    frmCustomTagAttributes& AttributesDialog();
    frmCustomTagProperties& PropertiesDialog();
    frmCustomTagInsert& InsertDialog();
    // How a dialog is shown modally; tests answer it instead of a user.
    std::function<void(platform::ui::Form&)> ShowModal;

private:
    void ReleaseReferences();
    void RefreshElementList();
    CCustomTagsColl* Tags() const;
    CConfigStore* Config() const;
    void Show(platform::ui::Form& form);
    bool BodyIsEmpty() const;
    void InsertMarkup(const std::string& markup, bool emptyBody, bool viaSurface);
    // The placeholders of the document's tags (CCustomTagFeature_caret.cpp); after an insertion
    // the caret goes into the new one of that name, at its first text (the filler selected,
    // so that typing replaces it).
    std::vector<platform::dom::Element*> Placeholders() const;
    void CaretIntoNewTag(const std::string& name, const std::vector<platform::dom::Element*>& before);
    // Whether the element named `parent` around the selection may take one more `child` (its
    // schema's maxOccurs; CCustomTagFeature_placement.cpp).
    bool RoomFor(const std::string& parent, const std::string& child);

    CFramework* fw_ = nullptr;
    std::shared_ptr<CDOMFilterService> domFilter_;
    std::shared_ptr<CConfigStore> ownConfig_;
    CConfigStore* config_ = nullptr;
    bool skipXml_ = false;
    bool fillRequired_ = true;
    std::vector<ValidElement> elements_;
    std::string elementListContext_;
    std::vector<std::function<void()>> disconnect_;
    std::unique_ptr<frmCustomTagAttributes> attributesDialog_;
    std::unique_ptr<frmCustomTagProperties> propertiesDialog_;
    std::unique_ptr<frmCustomTagInsert> insertDialog_;
};

}  // namespace scrivane
