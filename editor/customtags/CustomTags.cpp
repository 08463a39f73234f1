// CustomTags.cpp - the custom tags' registration.
#include "editor/customtags/CustomTags.h"

#include "editor/customtags/CCustomTagFeature.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/xml/CXMLFascia.h"
#include "editor/cleaning/CleanHtml.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/TableService.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/FrameworkSurface.h"

namespace scrivane {

// Nothing is built here: the class table receives factories, and each object comes into being when
// its factory is called, with the hub passed in where it is needed.
void registerCustomTags(CEditorClasses& classes) {
    // The null registry makes the collection's constructor read its skipxml switch from a
    // default-built one.
    classes.CustomTags = [](CFramework& fw) {
        // The hub outlives its DOM filter service, which releases the collection first.
        return std::make_shared<CCustomTagsColl>(nullptr, fw.Prompt(), [hub = &fw] { hub->SurfaceFace().MsgDlgUpdate(); });
    };
    classes.AddFeature("customtag", [] { return std::make_shared<CCustomTagFeature>(); });
    classes.XMLProcessor = [](CFramework& fw) -> std::shared_ptr<platform::com::Dispatch> {
        auto facade = std::make_shared<CXMLFascia>();
        // A service of another class reaches Init as null through the cast; when Init returns
        // false the half-made facade is dropped and the caller gets null.
        if (!facade->Init(fw.Editor(), std::dynamic_pointer_cast<CDOMFilterService>(fw.ServiceClass("DOMFilter")),
                          std::dynamic_pointer_cast<CTableService>(fw.ServiceClass("Table")),
                          std::dynamic_pointer_cast<CCleanHtml>(fw.ServiceClass("Clean")), &fw))
            return nullptr;
        // Reached only after Init has succeeded.
        facade->AddService(fw.ServiceClass("CXMLService"));
        return facade;
    };
}

}  // namespace scrivane
