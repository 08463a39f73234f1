// EditorClasses.cpp - the table of plugged-in feature and service classes.
#include "editor/foundation/EditorClasses.h"

#include "editor/foundation/Feature.h"
#include "editor/foundation/Service.h"

namespace scrivane {

// Hands out the process-wide table, built at the first call, and creates features and services by
// running the factory stored under a name. An unknown name or an empty factory gives null, as
// calling an empty std::function would throw.
CEditorClasses& CEditorClasses::Instance() {
    static CEditorClasses classes;
    return classes;
}

std::shared_ptr<IFeature> CEditorClasses::CreateFeature(const std::string& name) const {
    auto it = features_.find(name);
    return it == features_.end() || !it->second ? nullptr : it->second();
}

std::shared_ptr<IService> CEditorClasses::CreateService(const std::string& name, CFramework& framework) const {
    auto it = services_.find(name);
    return it == services_.end() || !it->second ? nullptr : it->second(framework);
}

}  // namespace scrivane
