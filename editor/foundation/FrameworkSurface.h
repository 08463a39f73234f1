// FrameworkSurface.h - CFrameworkSurface: the hub as the editing surface sees it.
//
// A thin face over CFramework: the surface asks for the store, the path, the view state, the
// source view's text, three services by name and the framework events, and registers the
// style-sheet and style-block services it owns. It holds nothing of its own but the style-sheet
// service it registered.
#pragma once

#include <cstdint>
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
    platform::ui::MessageLoop* Loop() override;
    platform::ui::Prompt* Prompt() override;
    std::string LocalizeString(const std::string& id, const std::string& defaultString) override;
    std::string FullPath(const std::string& url) override;
    void ClientNotify(const std::string& command, const std::string& text, std::int32_t number) override;
    IStyleSheetService* StyleSheetService() override;
    bool MayHoldLocalFiles(const std::string& html) override;
    // The three flags steer the upload dialog; true passes on as the automation True.
    bool CaptureLocalFiles(std::string& html, bool flag1, bool flag2, bool flag3) override;
    // Made from the plugged-in class; nothing while none is.
    std::unique_ptr<IHyperlinkDialog> LoadHyperlinkDialog() override;
    // The hub's progress dialog; without one a long task simply runs.
    void MsgDlgUpdate() override;
    void ExecuteLongTask(IMsgDlgTask& task) override;
    void MsgDlgStatus(const std::string& message) override;

private:
    CFramework& framework_;
    std::shared_ptr<IService> styleSheetService_;
};

}  // namespace scrivane
