// FeatureCollectionLoad.cpp - loading the features, the shared services, the system command and
// the collection's tear-down.
#include <exception>

#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/FeatureFaces.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/SkipFailureInternal.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace {

// Clears the loading flag however the load ends.
struct LoadingMark {
    bool& flag;
    explicit LoadingMark(bool& f) : flag(f) { flag = true; }
    // Also runs when a load throws; a flag left true would make LoadFeatures answer false from
    // then on.
    ~LoadingMark() { flag = false; }
};

}  // namespace

std::shared_ptr<IFeature> CFeatureCollection::CreateBuiltInFeature(const std::string& name) const {
    // Null is an ordinary answer here: LoadFeatures skips the name, and LoadFeatureWithConfig
    // answers false.
    if (!framework_) return nullptr;
    return framework_->Classes().CreateFeature(name);
}

void CFeatureCollection::RegisterServices() {
    if (!framework_) return;
    // Each service is made in a step of its own, so a failure in the filter does not keep "Clean"
    // from being registered.
    tryStep([&] {
        CDOMFilterService::CustomTagsFactory tags;
        // The callback holds a plain framework pointer, as the progress one below does, so the
        // framework must still exist whenever either is called.
        if (auto make = framework_->Classes().CustomTags) tags = [make, fw = framework_] { return make(*fw); };
        auto filter = std::make_shared<CDOMFilterService>(tags, framework_->Prompt());
        // Long filter loops keep the progress dialog moving.
        filter->setProgress([fw = framework_] { fw->SurfaceFace().MsgDlgUpdate(); });
        std::shared_ptr<IService> xml = framework_->ServiceClass(modServiceNames::ServiceName(5));
        filter->Init(framework_->Config(), framework_->Path(), framework_->Locale(), framework_->Editor(), xml);
        filter->ServiceName(modServiceNames::ServiceName(2));
        std::shared_ptr<IService> service = filter;
        framework_->RegisterService(service, "", true);
    });
    tryStep([&] {
        auto clean = framework_->Classes().CreateService(modServiceNames::ServiceName(1), *framework_);
        // Leaves only this step, registering nothing when no class is plugged in for the service.
        if (!clean) return;
        clean->ServiceName(modServiceNames::ServiceName(1));
        framework_->RegisterService(clean, "", true);
    });
}

bool CFeatureCollection::LoadFeatures() {
    // Releasing the old features runs pending window messages, and these can lead back here before
    // the first load is done.
    if (loading_) return false;
    LoadingMark mark(loading_);
    // The old features go before the services are replaced, and the new services stand before any
    // new feature is attached.
    TerminateFeatures();
    RegisterServices();
    CConfigStore* config = framework_ ? framework_->Config() : nullptr;
    for (const char* name : kFeatureLoadOrder) {
        bool enabled = false;
        std::string progid;
        if (config) {
            // Repeated for every name, since a feature attached in the pass before may have called
            // Feature on the same store.
            config->Feature("features");
            enabled = config->OptionSwitch("enabled", true, name);
            progid = config->OptionAttribute("progid", "", name, false);
        }
        // "standard" is loaded even when switched off. Without a configuration, enabled stays
        // false for every name, so "standard" is the only one loaded.
        if (!enabled && std::string(name) != "standard") continue;
        std::shared_ptr<IFeature> feature;
        // A progid of blanks alone counts as none and gives the built-in class.
        if (platform::vb::Trim(progid).empty()) {
            feature = CreateBuiltInFeature(name);
        } else {
            std::string valueName = "progid";
            // A null object skips the feature quietly, while an object that is no IFeature raises
            // an error. Features added in earlier passes stay loaded in that case.
            if (auto object = factory_.Create(progid, "", valueName, name)) {
                feature = std::dynamic_pointer_cast<IFeature>(object);
                if (!feature) throw platform::com::ComError(platform::com::err::TypeMismatch, "Type mismatch");
            }
        }
        if (feature) Add(feature, name);
    }
    return Count() > 0;
}

bool CFeatureCollection::LoadFeatureWithConfig(const std::string& name, CConfigStore*& config) {
    LoadingMark mark(loading_);
    try {
        // A feature already loaded is left as it is, and so is the caller's config.
        if (FeatureExists(name)) return true;
        auto feature = CreateBuiltInFeature(name);
        if (!feature) return false;
        // A feature that brings a store of its own hands it back; the others leave the caller's.
        if (auto* custom = dynamic_cast<ICustomConfig*>(feature.get())) {
            tryStep([&] {
                // Works on a copy of the pointer, so a feature that fails or hands back null
                // leaves the caller's store in place.
                CConfigStore* own = config;
                custom->UseCustomConfig(own);
                if (own) config = own;
            });
        }
        Add(feature, name);
        return true;
    } catch (const std::exception&) {
        // Unlike LoadFeatures, a failure does not reach the caller as an error; the answer is
        // whether the name is in the list now.
        return FeatureExists(name);
    }
}

namespace {

// The feature of that name when it is of the class the face stands for; nothing when none is loaded.
template <typename Face>
std::shared_ptr<IFeature> OfClass(std::shared_ptr<IFeature> feature) {
    // The cast is only a test: the result stays an IFeature pointer, and null passes through
    // without an error.
    if (feature && !std::dynamic_pointer_cast<Face>(feature))
        throw platform::com::ComError(platform::com::err::TypeMismatch, "Type mismatch");
    return feature;
}

}  // namespace

std::shared_ptr<IFeature> CFeatureCollection::ViewAs() const { return OfClass<IViewAsFace>(Item("viewas")); }

std::shared_ptr<IFeature> CFeatureCollection::SpellCheck() const {
    return OfClass<ISpellCheckSettings>(Item("spellcheck"));
}

// The pointer is not owning: the collection's entry keeps the editor alive, so it must not be kept
// past that feature's removal.
CDhtmlEdit* CFeatureCollection::Editor() const { return dynamic_cast<CDhtmlEdit*>(Item("standard").get()); }

std::vector<std::shared_ptr<IFeature>> CFeatureCollection::NewEnum() const {
    std::vector<std::shared_ptr<IFeature>> all;
    all.reserve(features_.size());
    // The copied pointers share ownership, so a feature removed during the caller's walk stays
    // alive until the vector is gone.
    for (const Entry& e : features_) all.push_back(e.feature);
    return all;
}

bool CFeatureCollection::ExecSystemCommand(const std::string& cmdName, const std::string&, std::int32_t) {
    if (cmdName != "syscmdmenus") return false;
    tryStep([&] {
        if (CTBCreator* menus = framework_ ? framework_->Menus() : nullptr) menus->ShowToolbarPopup(true);
    });
    // The name alone decides the answer: it is true even when there is no toolbar builder to show
    // the list.
    return true;
}

void CFeatureCollection::CleanCommandName(std::string& cmdName) {
    // One prefix is removed at most: "__bold" becomes "bold", "____bold" becomes "__bold", and
    // "_bold" stays as it is.
    if (cmdName.size() >= 2 && cmdName.compare(0, 2, "__") == 0) cmdName.erase(0, 2);
}

std::shared_ptr<IService> CFeatureCollection::CleanService() const {
    return framework_ ? framework_->ServiceClass(modServiceNames::ServiceName(1)) : nullptr;
}

void CFeatureCollection::ResetInterface() {
    if (framework_) framework_->ResetInterface();
}

void CFeatureCollection::ReleaseAll() {
    // Separate steps, so that a failure in one does not keep the later ones from running. After
    // Terminate, the destructor runs them a second time on an empty list.
    tryStep([&] {
        if (contextMenu_) {
            contextMenu_->Clear();
            contextMenu_->Framework(nullptr);
        }
    });
    tryStep([&] { TerminateFeatures(); });
    tryStep([&] { factory_ = CObjectFactory(); });
}

void CFeatureCollection::Terminate() {
    // Must come before the hub's own tear-down, because releasing the features still uses the
    // framework's message loop. The pointer is cleared last, so later calls find no framework.
    ReleaseAll();
    if (framework_) tryStep([&] { framework_->Terminate(); });
    framework_ = nullptr;
}

}  // namespace scrivane
