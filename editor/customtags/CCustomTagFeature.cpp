// CCustomTagFeature.cpp - the custom-tag feature's set-up: XML mode, the XML service and its
// settings from the configuration, the context menu and the tear-down.
#include "editor/customtags/CCustomTagFeature.h"

#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/customtags/CustomTagDialogs.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagInsert.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/HtmlElem.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "platform/com/NoCase.h"
#include "platform/win32/Registry.h"

namespace scrivane {

using steps::Try;

// Only the exact text "1" under skipxml sets skipXml_; a missing value or a text such as "01"
// leaves it as it was. The flag is read in RegisterXmlService, where it keeps the XML service from
// being made even while XML mode is on. Without a registry from the caller, a default-constructed
// one is read.
CCustomTagFeature::CCustomTagFeature(const platform::win32::Registry* registry) {
    Try([&] {
        const platform::win32::Registry fallback;
        const platform::win32::Registry& r = registry ? *registry : fallback;
        auto value = r.queryString(platform::win32::HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvak\\Scrivane 3.0 Client\\aspect",
                                   "skipxml");
        skipXml_ = value && *value == "1";
    });
    // The default way to show a dialog: modal only when the form has a loop to run on, modeless
    // otherwise. Show does nothing if this function is empty.
    ShowModal = [](platform::ui::Form& form) {
        form.Show(form.Loop() ? platform::ui::Modality::Modal : platform::ui::Modality::Modeless);
    };
}

CCustomTagFeature::~CCustomTagFeature() { ReleaseReferences(); }

// Null has to be expected here: the callers in this code test the result before they use it.
CCustomTagsColl* CCustomTagFeature::Tags() const {
    return CustomTagsOf(domFilter_.get());
}

CConfigStore* CCustomTagFeature::Config() const { return config_; }

// Looked up afresh on each call, so nothing stale is kept once the service is unregistered. Null
// without a framework, or when the service registered under that name is of another class. The
// pointer does not own the service.
CXMLService* CCustomTagFeature::XmlService() const {
    return fw_ ? dynamic_cast<CXMLService*>(fw_->ServiceClass("CXMLService").get()) : nullptr;
}

void CCustomTagFeature::Show(platform::ui::Form& form) {
    if (ShowModal) ShowModal(form);
}

// Made at first use and then reused until ReleaseReferences. The loop is the one the framework has
// at that first use, null when no framework is attached.
frmCustomTagAttributes& CCustomTagFeature::AttributesDialog() {
    if (!attributesDialog_) attributesDialog_ = std::make_unique<frmCustomTagAttributes>(fw_ ? fw_->Loop() : nullptr);
    return *attributesDialog_;
}

frmCustomTagProperties& CCustomTagFeature::PropertiesDialog() {
    if (!propertiesDialog_) propertiesDialog_ = std::make_unique<frmCustomTagProperties>(fw_ ? fw_->Loop() : nullptr);
    return *propertiesDialog_;
}

frmCustomTagInsert& CCustomTagFeature::InsertDialog() {
    if (!insertDialog_) {
        insertDialog_ = std::make_unique<frmCustomTagInsert>(fw_ ? fw_->Loop() : nullptr);
        // The insert dialog is handed plain pointers to the other two, so asking for it creates
        // them as well, and they must outlive it. The callback goes through Show, so a replaced
        // ShowModal applies to the nested dialogs too.
        insertDialog_->Dialogs(&AttributesDialog(), &PropertiesDialog(), [this](platform::ui::Form& form) { Show(form); });
    }
    return *insertDialog_;
}

// The order matters: the filter is found first, then its XML mode is set from the configuration,
// then it is initialised, and RegisterXmlService comes last because it returns at once unless the
// filter reports XML mode. A null framework changes nothing.
void CCustomTagFeature::AttachFramework(CFramework* framework) {
    if (!framework) return;
    elementListContext_.clear();
    fw_ = framework;
    auto token = fw_->StatusChanged.connect([this] { Try([&] { RefreshElementList(); }); });
    CFramework* fw = fw_;
    // The undo step captures the framework itself and not the member fw_, so it disconnects from
    // the one the token came from, whatever fw_ holds by then.
    disconnect_.push_back([fw, token] { fw->StatusChanged.disconnect(token); });
    Try([&] { domFilter_ = std::dynamic_pointer_cast<CDOMFilterService>(fw_->ServiceClass("DOMFilter")); });
    // A store given earlier through InitDomFilter stays in force; the framework's own is taken
    // only when there is none.
    if (!config_) config_ = fw_->Config();
    if (!domFilter_) return;
    Try([&] { domFilter_->XmlMode(TagsEnabled()); });
    Try([&] {
        domFilter_->Init(config_, fw_->Path(), fw_->Locale(), fw_->Editor(), fw_->ServiceClass("CXMLService"));
    });
    Try([&] { RegisterXmlService(); });
}

// Handlers go first, so that no status change reaches a half-released object. The insert dialog is
// destroyed before the two dialogs it points to, and config_ is cleared before ownConfig_, which
// may own what it points at. A repeated call, as from the destructor after an explicit release,
// finds empty members and does nothing.
void CCustomTagFeature::ReleaseReferences() {
    for (auto& undo : disconnect_) Try(undo);
    disconnect_.clear();
    for (platform::ui::Form* form : std::initializer_list<platform::ui::Form*>{
             insertDialog_.get(), attributesDialog_.get(), propertiesDialog_.get()})
        if (form) Try([&] { form->Unload(); });
    insertDialog_.reset();
    attributesDialog_.reset();
    propertiesDialog_.reset();
    domFilter_.reset();
    config_ = nullptr;
    ownConfig_.reset();
    fw_ = nullptr;
}

// The filter must take the new mode before RegisterXmlService runs, since that reads the mode back
// from the filter. Without a filter the call is ignored.
void CCustomTagFeature::XmlMode(bool value) {
    if (!domFilter_) return;
    Try([&] { domFilter_->XmlMode(value); });
    if (value)
        RegisterXmlService();
    else
        UnregisterXmlService();
}

bool CCustomTagFeature::XmlMode() const {
    bool on = false;
    if (domFilter_) Try([&] { on = domFilter_->XmlMode(); });
    return on;
}

// ownConfig_ keeps the store alive while config_ is the pointer the rest of the class reads.
// Called before a framework is attached, this only remembers the store, and AttachFramework
// initialises the filter with it later.
void CCustomTagFeature::InitDomFilter(std::shared_ptr<CConfigStore> store) {
    ownConfig_ = std::move(store);
    config_ = ownConfig_.get();
    if (!fw_ || !domFilter_) return;
    Try([&] {
        domFilter_->Init(config_, fw_->Path(), fw_->Locale(), fw_->Editor(), fw_->ServiceClass("CXMLService"));
    });
}

// The feature name is read back after selecting it, so a configuration in which the selection did
// not take counts as off. With the feature present, a missing tagsenabled counts as on. The call
// moves the store's current feature, so callers must select again what they need.
bool CCustomTagFeature::TagsEnabled() {
    if (!fw_ || !config_) return false;
    config_->Feature("customtag");
    if (config_->Feature() != "customtag") return false;
    return config_->FeatureSwitch("tagsenabled", true);
}

// An already registered service ends the call, so repeated switching to XML mode does not add a
// second one.
void CCustomTagFeature::RegisterXmlService() {
    if (!fw_ || !domFilter_ || skipXml_ || !XmlMode() || fw_->ServiceClass("CXMLService")) return;
    auto service = std::make_shared<CXMLService>();
    service->ServiceName("CXMLService");
    if (CCustomTagsColl* tags = Tags()) tags->XmlService(service);
    std::string location = fw_->Path() ? fw_->Path()->Location() : std::string();
    if (location.empty()) {
        location = "[ScrivanePath]";
        fw_->QualifyPath(location);
    }
    service->Init(location);
    // The service is passed in directly because it is not registered yet and XmlService() would
    // not find it. Registration follows the settings, so the framework gets a service that is
    // already set up.
    Try([&] { ReadXmlSettings(config_, service.get(), nullptr, ""); });
    std::shared_ptr<IService> registered = service;
    fw_->RegisterService(registered, "CCustomTagFeature", true);
}

// The tag collection lets go of the service before the framework does; the local shared pointer
// keeps it alive through the unregistering.
void CCustomTagFeature::UnregisterXmlService() {
    if (!fw_) return;
    if (CCustomTagsColl* tags = Tags()) tags->XmlService(nullptr);
    if (std::shared_ptr<IService> service = fw_->ServiceClass("CXMLService")) fw_->UnregisterService(service);
}

// The result is true only when a schema namespace was chosen; false does not mean that nothing was
// applied, since the fill, root-tag and transform settings may have been set by then. With a
// source, that configuration is read instead of the given store; if it cannot be opened, the error
// is shown and the given store is used after all.
bool CCustomTagFeature::ReadXmlSettings(CConfigStore* store, CXMLService* service, CPath* path,
                                        const std::string& source) {
    if (!fw_ || !domFilter_ || !service || !store) return false;
    std::shared_ptr<CConfigStore> other;
    if (!source.empty()) {
        other = std::make_shared<CConfigStore>();
        // The shared pointer made here has no owner behind it, so it never deletes the caller's
        // path, which must outlive this call.
        if (path) other->Path(std::shared_ptr<CPath>(std::shared_ptr<CPath>{}, path));
        if (other->OpenConfiguration(source)) {
            store = other.get();
        } else {
            std::string text;
            other->LastError(text);
            if (fw_->Prompt()) modMsgBox::ShowMessageBox(*fw_->Prompt(), text, 48, "Error");
            other->CloseConfiguration();
        }
    }
    CConfigStore& s = *store;
    s.Feature("customtag");
    if (!platform::com::iequals(s.Feature(), "customtag")) return false;
    // With docxml switched off the service is put back to showing the root tag and to no
    // transforms, and no schema is loaded.
    if (!s.OptionSwitch("enabled", true, "docxml")) {
        fillRequired_ = false;
        service->ShowRootTag(true);
        service->TransformOnLoad("");
        service->TransformOutput("");
        return false;
    }
    fillRequired_ = s.OptionSwitch("reqfill", true, "docxml");
    service->FillRequired(fillRequired_);
    service->ShowRootTag(s.OptionSwitch("showroot", true, "docxml"));
    ConfigLevelRef docxml;
    if (!s.EnterOption(docxml, "docxml")) return false;
    std::string onload = s.OptionAttribute("onload", "", "transform", true);
    std::string onsave = s.OptionAttribute("onsave", "", "transform", true);
    if (!onload.empty()) {
        fw_->QualifyPath(onload);
        service->TransformOnLoad(onload);
    }
    if (!onsave.empty()) {
        fw_->QualifyPath(onsave);
        service->TransformOutput(onsave);
    }
    bool made = false;
    std::string chosen;
    bool activeChosen = false;
    if (s.OptionSwitch("enabled", true, "loadsch")) {
        ConfigLevelRef loadsch;
        if (s.EnterOption(loadsch, "loadsch")) {
            std::string node;
            for (bool more = s.FirstOption(node); more; more = s.NextOption(node)) {
                if (node != "xsd") continue;
                const std::string src = s.OptionAttribute("src", "", "", true);
                const std::string ns = s.OptionAttribute("ns", "", "", true);
                // A missing status reads as "idle", which still loads the schema; only "disabled"
                // or an empty src skips it.
                const std::string status = s.OptionAttribute("status", "idle");
                if (src.empty() || status == "disabled") continue;
                if (!service->AddSchema(src, ns)) {
                    // The document is then edited without it: the writer learns why, as the XML
                    // layer says it.
                    if (fw_->Prompt() && service->ErrorCode() != 0)
                        modMsgBox::ShowMessageBox(*fw_->Prompt(),
                                                  "The schema " + src + " could not be loaded: " + service->ErrorReason() +
                                                      " The document is edited without it.",
                                                  48, "XML");
                    continue;
                }
                const std::string current = service->CurrentNameSpace();
                // The first schema loaded is the fallback and the first "active" one replaces it.
                // With a idle, b active and c active, chosen goes from a to b and stays there. A
                // schema that failed to load never gets this far.
                if (chosen.empty() && !activeChosen) chosen = current;
                if (status == "active" && !activeChosen) {
                    chosen = current;
                    activeChosen = true;
                }
            }
            s.LeaveOption(loadsch);
        }
    }
    s.LeaveOption(docxml);
    if (!chosen.empty()) {
        // Set after the loop, so the chosen namespace is current whichever schema was loaded last.
        service->CurrentNameSpace(chosen);
        made = true;
    }
    return made;
}

// The three dialog commands each need both their dialog option enabled and a command entry of that
// name; extended needs just one of two entries. All four outputs are cleared first, so an early
// false leaves no old values behind.
bool CCustomTagFeature::CommandSwitches(bool& insert, bool& attributes, bool& properties, bool& extended) {
    insert = attributes = properties = extended = false;
    if (!XmlMode() || !config_) return false;
    CConfigStore& s = *config_;
    s.Feature("customtag");
    if (s.Feature() != "customtag" || !s.FeatureSwitch("enabled", true)) return false;
    auto command = [&](const char* name) {
        // Selecting the feature again makes each search start from the feature, not from the
        // option the previous search selected.
        s.Feature("customtag");
        return s.SelectOptionEx("command", "name", name);
    };
    insert = s.OptionSwitch("enabled", true, "taginsdlg") && command("cmdcusttaginsert");
    s.Feature("customtag");
    attributes = s.OptionSwitch("enabled", true, "tagattrdlg") && command("cmdcusttagattrs");
    s.Feature("customtag");
    properties = s.OptionSwitch("enabled", true, "tagpropdlg") && command("cmdcusttagprop");
    extended = command("dblclicktag") || command("cmdtagextprop");
    return insert || attributes || properties || extended;
}

// The service is asked to move to the element and then asked where it is; a different answer means
// the schema does not know the tag. With withAttributes it must also list at least one attribute,
// and the position is then moved to "/". Without it, the current element is left where the lookup
// put it.
bool CCustomTagFeature::HasSchemaAttributes(const CCustomTag& tag, bool withAttributes) {
    CXMLService* xml = XmlService();
    if (!xml || !xml->SchemaExists("*")) return false;
    std::string prefix;
    const std::string local = modHtmlElem::SplitNamespacePrefix(tag.TagName(), prefix);
    xml->CurrentElement(local);
    const bool known = xml->CurrentElement() == local;
    if (!withAttributes || !known) return known;
    StringList list = xml->ValidAttributes(false);
    const std::size_t count = list ? list->size() : 0;
    xml->CurrentElement("/");
    return count != 0 && xml->CurrentElement() != local;
}

void CCustomTagFeature::AddContextMenu(CContextMenu* menu) {
    if (!menu || !domFilter_ || !fw_) return;
    bool readOnly = false;
    Try([&] { readOnly = fw_->Editor()->ReadOnly(); });
    // Nothing is added for a read-only editor, outside XML mode or outside the WYSIWYG state.
    if (readOnly || !XmlMode() || !fw_->IsStateWYSIWYG()) return;
    const bool schema = SchemaLoaded();
    bool ins = false, attrs = false, props = false, ext = false;
    const bool any = CommandSwitches(ins, attrs, props, ext);
    CLocale* locale = fw_->Locale();
    auto text = [&](const char* key, const char* def) {
        return Localized(locale, key, def);
    };
    auto insertItem = [&](std::int32_t n) {
        // A count of 1 or more offers the command limited to valid elements, whatever the ins
        // switch says. With 0, from no schema or no valid element, the general insert command
        // appears only if ins is on.
        if (n >= 1)
            menu->AddLocalized("mnucusttaginsert", text("tagInsDlg", "Insert Custom Tag..."), "cmdcusttaginsertvalid",
                               false);
        else if (ins)
            menu->AddLocalized("mnucusttaginsert", text("tagInsDlg", "Insert Custom Tag..."), "cmdcusttaginsert", false);
    };
    std::shared_ptr<ICustomTag> selected;
    CCustomTagsColl* tags = Tags();
    if (any || schema) {
        Try([&] {
            if (tags) selected = tags->SelectedTag(fw_->Editor());
        });
        menu->AddSeparator();
    }
    // The selected shared pointer keeps the tag alive while this plain one is used. No selection
    // and a tag of another class both give null and are treated as no tag, so valid elements are
    // then asked for at "/".
    auto* tag = dynamic_cast<CCustomTag*>(selected.get());
    if (any) {
        if (!tag) {
            insertItem(schema ? BuildValidElements("/") : 0);
        } else {
            if (!tag->CursorInHeader) insertItem(schema ? BuildValidElements(tag->TagName()) : 0);
            // The attributes item is left out only when all these conditions hold.
            // HasSchemaAttributes stands last because it moves the service's current element, and
            // so runs only when the cheaper tests have passed.
            const bool shownBySchema = !tag->HideAttributes() && schema && tag->TagType() > 1 &&
                                       (tag->TagShowName() || tag->TagShowIcon()) && HasSchemaAttributes(*tag, true);
            if (attrs && !shownBySchema)
                menu->AddLocalized("", tag->TagDescription() + " " + text("mnucusttagattrs", "Tag Attributes..."),
                                   "cmdcusttagattrs", false);
            if (props)
                menu->AddLocalized("", tag->TagDescription() + " " + text("tagProps", "Tag Properties..."),
                                   "cmdcusttagprop", false);
            if (ext) menu->AddLocalized("", text("mnuexttagprop", "Edit Tag Properties..."), "cmdtagextprop", false);
        }
        menu->AddSeparator();
        return;
    }
    // Reached when no command is switched on: a loaded schema alone can still offer the insert
    // item, but only with the caret outside a tag's header and at least one valid element.
    if (!schema || (tag && tag->CursorInHeader)) return;
    if (BuildValidElements(tag ? tag->TagName() : "/") >= 1)
        menu->AddLocalized("mnucusttaginsert", text("tagInsDlg", "Insert Custom Tag..."), "cmdcusttaginsertvalid",
                           false);
}

}  // namespace scrivane
