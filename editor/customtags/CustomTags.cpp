// CustomTags.cpp - the custom tags' registration.
#include "editor/customtags/CustomTags.h"

#include "editor/customtags/CCustomTagFeature.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/FrameworkSurface.h"

namespace scrivane {

void registerCustomTags(CEditorClasses& classes) {
    classes.CustomTags = [](CFramework& fw) {
        // The hub outlives its DOM filter service, which releases the collection first.
        return std::make_shared<CCustomTagsColl>(nullptr, fw.Prompt(), [hub = &fw] { hub->SurfaceFace().MsgDlgUpdate(); });
    };
    classes.AddFeature("customtag", [] { return std::make_shared<CCustomTagFeature>(); });
}

}  // namespace scrivane
