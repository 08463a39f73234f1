// StyleSheetClasses.cpp - the style-sheet classes' registration.
#include "editor/cleaning/StyleSheetClasses.h"

#include "editor/cleaning/StyleBlock.h"
#include "editor/cleaning/StyleSheetService.h"
#include "editor/cleaning/Stylesheet.h"
#include "editor/foundation/EditorClasses.h"

namespace scrivane {

// Fills the editor's class table with factories, so the editor can create these objects without
// naming their concrete classes. Each call of a factory makes a new object and hands it out as its
// interface.
void registerStyleSheets(CEditorClasses& classes) {
    // The standard feature's style list and its apply and remove commands.
    classes.Stylesheet = [] { return std::static_pointer_cast<IStylesheet>(std::make_shared<CStylesheet>()); };
    classes.AddService("CStyleSheetService", [](CFramework& framework) {
        auto service = std::make_shared<CStyleSheetService>(&framework);
        service->ServiceName("CStyleSheetService");
        service->Init();
        return std::static_pointer_cast<IService>(service);
    });
    // No name is set here: ServiceName answers "CStyleBlock" by itself while the base class holds
    // none.
    classes.AddService("CStyleBlock", [](CFramework& framework) {
        auto service = std::make_shared<CStyleBlock>();
        service->Init(&framework);
        return std::static_pointer_cast<IService>(service);
    });
}

}  // namespace scrivane
