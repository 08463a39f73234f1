// FrameworkSurface.h - CFrameworkSurface: the hub as the editing surface sees it.
//
// A thin face over CFramework: the surface asks for the store, the path, the view state, the
// source view's text, three services by name and the framework events, and registers the
// style-sheet and style-block services it owns. It holds nothing of its own but the style-sheet
// service it registered.
#pragma once

#include <memory>
#include <string>

#include "editor/control/DhtmlEditServices.h"

namespace scrivane {

class CFramework;
class IService;

class CFrameworkSurface : public IDhtmlEditFramework {
public:
    explicit CFrameworkSurface(CFramework& framework) : framework_(framework) {}

    CConfigStore* Config() override;
    CPath* Path() override;
    bool IsStateWYSIWYG() override;
    bool IsStateBody() override;
    bool SourceViewText(std::string& text) override;
    IXmlService* XMLService() override;
    CDOMFilterService* DOMFilter() override;
    // Made from the plugged-in class "CStyleBlock"; nothing while none is plugged in.
    std::shared_ptr<IStyleBlock> RegisterStyleBlock() override;
    // Made from the plugged-in class "CStyleSheetService"; nothing happens while none is.
    void RegisterStyleSheetService() override;
    void UnregisterStyleSheetService() override;
    void RaiseFeatureEvent(const std::string& event, const std::string& feature, std::string* text) override;

private:
    CFramework& framework_;
    std::shared_ptr<IService> styleSheetService_;
};

}  // namespace scrivane
