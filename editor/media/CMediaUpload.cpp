// CMediaUpload.cpp - the media feature's attachment to the framework (the record, the upload
// service and its script face), its settings, context menu and toolbar state, and the folder's
// registration.
#include "editor/media/CMediaUpload.h"

#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/media/CAutoUploadFascia.h"
#include "editor/media/CImageSelectUI.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/WDDX.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "editor/media/frmMediaFileOptions.h"
#include "editor/media/frmMediaFileOptionsSimple.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

namespace {

// "true" or "false" in any case, or a number (non-zero is true); anything else raises 13.
bool BooleanText(const std::string& text) {
    const std::string t = vb::LCase(vb::Trim(text));
    if (t == "true") return true;
    if (t == "false") return false;
    // Text that is neither word nor number, such as "yes", fails the parse and reaches the raise,
    // while " TRUE " passes above because it is trimmed and lowered first.
    if (auto n = vb::parseNumber(t)) return *n != 0;
    platform::com::raise(platform::com::err::TypeMismatch);
}

}  // namespace

// The record knows its settings dialogs only as IMediaOptionsDialog. Its ShowSettingsDialog calls
// these two factories with the framework's message loop, so a form is built when the user opens
// it. With no simple factory set, that method returns true without showing anything.
CMediaUpload::CMediaUpload(AutoUploadObjects objects) : record_(std::make_shared<CMediaFileInfo>()), objects_(std::move(objects)) {
    record_->OptionsDialogs.simple = [](platform::ui::MessageLoop& loop) -> std::unique_ptr<IMediaOptionsDialog> {
        return std::make_unique<frmMediaFileOptionsSimple>(loop);
    };
    record_->OptionsDialogs.advanced = [](platform::ui::MessageLoop& loop) -> std::unique_ptr<IMediaOptionsDialog> {
        return std::make_unique<frmMediaFileOptions>(loop);
    };
}

// Safe to run after TerminateReferences: the first pass leaves the undo list empty and the
// pointers null, so a second one finds nothing to do.
CMediaUpload::~CMediaUpload() { ReleaseReferences(); }

// The order matters. The event handlers capture this feature and go first, the dialog that was
// given the record goes before the record, and fw_ is cleared last because unregistering needs it.
// The framework must still exist when this runs.
void CMediaUpload::ReleaseReferences() {
    for (auto& undo : disconnect_) undo();
    disconnect_.clear();
    if (dialog_) Try([&] { dialog_->Unload(); });
    dialog_.reset();
    // A feature loaded anew (another configuration) registers its own record and service: the
    // released ones must not stay behind in the registry for the capture to find.
    if (fw_) {
        Try([&] {
            // Either pointer may be null, for instance the service when attaching stopped early,
            // and is then skipped. Comparing the object as well as the name leaves a service alone
            // that another instance has registered under the same name.
            for (std::shared_ptr<IService> own : {std::shared_ptr<IService>(uploadService_), std::shared_ptr<IService>(record_)}) {
                if (own && fw_->ServiceClass(own->ServiceName()) == own) fw_->UnregisterService(own);
            }
        });
    }
    if (uploadService_) uploadService_->Release();
    uploadService_.reset();
    // Others may still share the record, since MediaFile hands it out, so resetting the pointer
    // need not destroy it. It is told to drop its own references first.
    if (record_) record_->ReleaseReferences();
    record_.reset();
    fw_ = nullptr;
}

// Attaching runs in a fixed order: handlers, record, switches, base location, then the upload
// service, which is configured from values the record already holds. A null framework leaves the
// feature detached, and the methods that need fw_ then return early.
void CMediaUpload::AttachFramework(CFramework* framework) {
    fw_ = framework;
    if (!fw_) return;
    CFramework& fw = *fw_;
    auto washed = [this](const std::string&, std::string& html) {
        // WashImages answers "" for "nothing changed", so an empty result must not replace the
        // HTML.
        const std::string result = WashImages(html);
        if (!result.empty()) html = result;
    };
    auto insertToken = fw.DocWashInsert.connect(washed);
    auto stringToken = fw.DocWashString.connect(washed);
    auto statusToken = fw.StatusChanged.connect([this] {
        if (!fw_ || !fw_->Menus()) return;
        Try([&] {
            auto& states = fw_->Menus()->AllCmdStateInfo();
            // The toolbar need not contain the picture button, so its entry is looked for before
            // it is used.
            if (!states.Exists("cmdmfumedia")) return;
            const bool editable = fw_->IsStateWYSIWYG() && !(fw_->HasEditor() && fw_->Editor()->ReadOnly());
            if (editable)
                states.Item("cmdmfumedia")->Enable();
            else
                states.Item("cmdmfumedia")->Disable();
        });
    });
    // Stored before the record is attached, because that step and ReadConfiguration can throw. The
    // destructor can then still disconnect handlers that capture this feature.
    disconnect_.push_back([&fw, insertToken, stringToken, statusToken] {
        fw.DocWashInsert.disconnect(insertToken);
        fw.DocWashString.disconnect(stringToken);
        fw.StatusChanged.disconnect(statusToken);
    });

    if (record_) {
        record_->AttachFramework(fw);  // a setting the record cannot read keeps the feature out
        record_->PageCookies(fw.PageCookieHost, fw.PageCookies);
        std::shared_ptr<IService> service = record_;
        fw.RegisterService(service, "", false);
    }
    ReadConfiguration();
    UpdateBaseLocation();
    if (!record_) return;
    // Created before the transport settings are looked up. Each return below therefore leaves a
    // service that exists but is neither configured nor registered.
    uploadService_ = std::make_shared<CAutoUploadService>(objects_);
    uploadService_->FileSelectionRequest.connect([this] {
        if (uploadService_) uploadService_->SelectAndUploadFiles(false, true, true);
    });

    CConfigStore* store = fw.Config();
    if (!store) return;
    store->Feature("mediafiles");
    // The name is read back to learn whether the selection took effect. Otherwise "transport"
    // would be looked up under some other feature.
    if (store->Feature() != "mediafiles") return;
    ConfigLevelRef saved;
    if (!store->EnterOption(saved, "transport")) return;
    // The type is sought in three places: the attribute on "autoupload", then a "type" option
    // inside it, then the default "AUTO". The inner level is left before the outer one so that the
    // store returns to where it was.
    std::string type = store->OptionAttribute("type", "", "autoupload", true);
    if (type.empty()) {
        ConfigLevelRef inner;
        if (store->EnterOption(inner, "autoupload")) {
            type = store->OptionText("type");
            store->LeaveOption(inner);
        }
    }
    store->LeaveOption(saved);
    if (type.empty()) type = "AUTO";

    CMediaFileInfo& r = *record_;
    uploadService_->PageCookies(fw.PageCookieHost, fw.PageCookies);
    const bool configured = uploadService_->Configure(r.Domain(), 1, !r.LoginName().empty(), r.LoginName(), r.Password(),
                                                      type, r.WebRoot(), r.ValidExtensions(), r.TransferRoot(), &fw);
    // Scripts get the face on the record only when Configure succeeded, but the service is
    // registered in both cases.
    if (configured) {
        auto facade = std::make_shared<CAutoUploadFascia>();
        facade->AttachService(uploadService_);
        r.AttachAutomaticUpload(facade);
    }
    std::shared_ptr<IService> service = uploadService_;
    fw.RegisterService(service, "", false);
}

void CMediaUpload::ReadConfiguration() {
    if (!fw_ || !record_ || !fw_->Config()) return;
    // Set first, so a configuration without the section, or with it switched off, leaves the
    // options enabled.
    optionsEnabled_ = true;
    CConfigStore& store = *fw_->Config();
    store.Feature("features");
    if (!store.OptionSwitch("enabled", true, "mediafiles")) return;
    ConfigLevelRef saved;
    if (!store.EnterOption(saved, "mediafiles")) return;
    // A switch that is no Boolean text ends the reading with an error (the feature stays out).
    struct Leave {
        CConfigStore& store;
        ConfigLevelRef& saved;
        // BooleanText can throw, so the level is left in a destructor. The saved position is
        // declared earlier and so outlives this guard.
        ~Leave() { store.LeaveOption(saved); }
    } leave{store, saved};
    optionsEnabled_ = BooleanText(store.OptionAttribute("enabled", "true", "mediaconfig"));
    // The results of these two calls are dropped. They run only to check the text: "maybe" raises
    // a type mismatch here, which leaves AttachFramework as an error.
    BooleanText(store.OptionAttribute("enabled", "true", "mediaprop"));
    BooleanText(store.OptionAttribute("enabled", "true", "mediainsert"));
    // The upload error settings are read and nothing depends on them.
    store.OptionSwitch("enabled", true, "uploaderror");
}

// A non-empty base address in the editor wins over the record's. The page's location is used only
// while the record has none, so an editor without a base does not erase an earlier value.
void CMediaUpload::UpdateBaseLocation() {
    if (!fw_ || !record_) return;
    Try([&] {
        if (fw_->HasEditor()) {
            const std::string base = fw_->Editor()->BaseURL();
            if (!base.empty() && base != record_->BaseURL()) record_->BaseURL(base);
        }
        if (record_->BaseURL().empty()) record_->BaseURL(fw_->Location());
    });
}

// The base is refreshed on each request because the editor's address can change between calls. The
// result is null once the references are released.
std::shared_ptr<CMediaFileInfo> CMediaUpload::MediaFile() {
    UpdateBaseLocation();
    return record_;
}

// Settings are copied into the existing object instead of swapping pointers, because the registry
// and the picture dialog hold that same record. Null and the record itself are ignored.
void CMediaUpload::MediaFile(CMediaFileInfo* record) {
    if (record_ && record && record != record_.get()) record_->CopyFrom(record);
}

platform::com::ObjectRef CMediaUpload::MediaFileObject() { return MediaFile(); }

// A command is enabled unless the configuration turns it off; without a record it is disabled. The
// loop does not stop at a match, so with two entries for one name, the first off and the second
// on, the command ends up enabled.
bool CMediaUpload::CommandEnabled(const std::string& name) {
    if (!record_) return false;
    bool enabled = true;
    if (!fw_ || !fw_->Config()) return enabled;
    CConfigStore& store = *fw_->Config();
    Try([&] {
        store.Feature("mediafiles");
        if (store.Feature() != "mediafiles") return;
        std::string option;
        for (bool more = store.FirstOption(option); more; more = store.NextOption(option)) {
            if (option != "command" && option != "cmd") continue;
            if (store.OptionAttribute("name") == vb::LCase(name)) enabled = store.OptionSwitch("enabled", true);
        }
    });
    return enabled;
}

void CMediaUpload::AddContextMenu(CContextMenu* menu) {
    if (!fw_ || !menu || !fw_->IsStateWYSIWYG()) return;
    // This value stands when the filter or the editor is absent or the lookup fails, and the
    // picture entry is then still offered. Types 0 and 1 leave the menu untouched.
    std::int16_t type = -1;
    Try([&] {
        if (auto* filter = dynamic_cast<CDOMFilterService*>(fw_->ServiceClass("DOMFilter").get()))
            if (fw_->HasEditor()) type = filter->SelectedCustomTagType(fw_->Editor());
    });
    if (type == 0 || type == 1) return;
    // Each addition is its own step, so a separator that fails does not cost the user the picture
    // entry.
    Try([&] { menu->AddSeparator(); });
    Try([&] {
        if (!CommandEnabled("cmdmfumedia")) return;
        const std::string caption = fw_->Locale() ? fw_->Locale()->LocalizeString("mnuPic", "Picture...") : "Picture...";
        menu->Add(caption, "cmdmfumedia", false);
    });
    Try([&] { menu->AddSeparator(); });
}

void registerMediaFeatures(CEditorClasses& classes) {
    classes.AddFeature(CMediaFileInfo::FeatureName(), [] { return std::make_shared<CMediaUpload>(); });
    // The control's own record, for scripts that ask for one while the feature is not loaded.
    classes.AddService("CMediaFileInfo", [](CFramework& framework) -> std::shared_ptr<IService> {
        // This record gets no dialog factories here, unlike the one a CMediaUpload owns. A failed
        // attach is ignored, so the script still receives a record.
        auto record = std::make_shared<CMediaFileInfo>();
        Try([&] { record->AttachFramework(framework); });
        return record;
    });
    classes.WDDXReader = [](const std::string& packet) { modWDDX::ParseWDDX(packet); };
    classes.ImageChooser = []() -> std::unique_ptr<IImageChooser> { return std::make_unique<CImageSelectUI>(); };
    // The packet's links, as the hyperlink dialog offers them (entries 1 to the count).
    classes.PageHyperlinks = [] {
        std::vector<PageHyperlink> links;
        const auto& list = modWDDX::HyperlinkList();
        // Both limits are needed because entry 0 is skipped: with a count of 3 and a list of size
        // 3, only entries 1 and 2 are read.
        for (std::int32_t i = 1; i <= modWDDX::HyperlinkCount() && i < static_cast<std::int32_t>(list.size()); ++i)
            links.push_back({list[i].title, list[i].location});
        return links;
    };
}

}  // namespace scrivane
