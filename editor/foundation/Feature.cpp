// Feature.cpp - the do-nothing members of IFeature.
#include "editor/foundation/Feature.h"

namespace scrivane {

// Supplies defaults that ignore their arguments and claim no command, so a feature overrides only
// the members it has a use for.
void IFeature::AttachFramework(CFramework*) {}
std::int32_t IFeature::ExecCommand(std::string&, std::string&, std::int32_t&) { return FEATURE_NOT_HANDLED; }
void IFeature::AddContextMenu(CContextMenu*) {}
std::int32_t IFeature::QueryStatus(std::string&) { return COMMAND_NOTSUPPORTED; }
void IFeature::UpdateStatus(CTBCreator*) {}

}  // namespace scrivane
