// EditorFeatures.cpp - every feature folder's registration, in one place.
#include "editor/features/EditorFeatures.h"

#include "editor/cleaning/CleanHtml.h"
#include "editor/cleaning/StyleSheetClasses.h"
#include "editor/commands/Standard.h"
#include "editor/foundation/EditorClasses.h"

namespace scrivane {

void registerEditorFeatures(CEditorClasses& classes) {
    registerCommandFeatures(classes);
    registerCleaning(classes);
    registerStyleSheets(classes);
}

}  // namespace scrivane
