// EditHtml.h - CEditHtml, the feature "edithtml": the command cmdedithtml, which opens the HTML
// dialog on the markup of the selection and puts the edited markup in its place ("Insert HTML..."
// at a caret, "Edit HTML..." over a selection, in the context menu).
//
// The feature works in the WYSIWYG view only. The markup goes in through the editing surface's
// preparation of incoming HTML; before that it is read as the Clean service's cleaner reads it,
// and markup with errors (a quotation mark or a tag end missing, which would swallow the rest of
// the text) is not inserted: the errors are shown and the dialog comes back with the text, until
// it is mended or cancelled. Without a Clean service the markup goes in as typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/foundation/Feature.h"
#include "platform/com/EventSource.h"

namespace scrivane {

class CEditorClasses;
class frmHtml;

class CEditHtml : public IFeature {
public:
    CEditHtml() = default;
    ~CEditHtml() override { ReleaseReferences(); }

    void AttachFramework(CFramework* framework) override;
    // Lower-cases the name in place; 3 for cmdedithtml in the WYSIWYG view, else 0.
    std::int32_t ExecCommand(std::string& strCmdName, std::string& strText, std::int32_t& lData) override;
    void AddContextMenu(CContextMenu* contextMenu) override;
    // Names compare exactly.
    std::int32_t QueryStatus(std::string& strCommand) override;
    void UpdateStatus(CTBCreator*) override {}
    void TerminateReferences() override { ReleaseReferences(); }

    void EditHtml();
    // The HTML dialog while the command shows it, else nothing.
    frmHtml* Dialog() const { return dialog_; }
    const std::vector<std::string>& Commands() const { return m_colCommands; }

private:
    void ReleaseReferences();
    void OnStatusChanged();
    // The cleaner's errors in the markup as the surface would take it in; none without a Clean
    // service.
    std::vector<std::string> MarkupErrors(const std::string& html) const;

    std::vector<std::string> m_colCommands{"cmdedithtml"};
    CFramework* m_fw = nullptr;
    platform::com::EventSource<>::Token statusToken_ = 0;
    frmHtml* dialog_ = nullptr;
};

}  // namespace scrivane
