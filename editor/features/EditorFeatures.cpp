// EditorFeatures.cpp - every feature folder's registration, in one place.
#include "editor/features/EditorFeatures.h"

#include "editor/cleaning/CleanHtml.h"
#include "editor/cleaning/MSWord.h"
#include "editor/cleaning/StyleSheetClasses.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/commands/SpellCheck.h"
#include "editor/commands/Standard.h"
#include "editor/customtags/CustomTags.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/media/CMediaUpload.h"

namespace scrivane {

// Hands one class table to each feature group's registration function in turn, in a fixed order,
// keeping no state and checking no result. A group dropped from this list stays out of the table
// unless a caller registers it itself.
void registerEditorFeatures(CEditorClasses& classes) {
    registerCommandFeatures(classes);
    registerSpellCheck(classes);
    registerCleaning(classes);
    registerStyleSheets(classes);
    registerMSWord(classes);
    registerViewAs(classes);
    registerMediaFeatures(classes);
    registerCustomTags(classes);
}

}  // namespace scrivane
