// EditorFeatures.cpp - every feature folder's registration, in one place.
#include "editor/features/EditorFeatures.h"

#include "editor/control/StandardCommands.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/media/CMediaUpload.h"

namespace scrivane {

void registerEditorFeatures(CEditorClasses& classes) {
    registerStandardCommands(classes);
    registerMediaFeatures(classes);
}

}  // namespace scrivane
