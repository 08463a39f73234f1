// DhtmlEdit.h - CDhtmlEdit: the editing surface, the one object through which everything that
// reads or changes the edited document passes.
//
// It wraps the editing component (platform/dom) and its document model: set-up from the
// configuration, the base URL, the component's commands by number and the document's commands by
// name with their status, the container's geometry, and the reads of the document in draft,
// publish and text form. With no component held every member does nothing and answers an empty
// or false value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/control/DhtmlEditServices.h"
#include "platform/com/Variant.h"
#include "platform/dom/EditingComponent.h"

namespace scrivane {

class CDhtmlEdit {
public:
    CDhtmlEdit() { Reset(); }
    ~CDhtmlEdit() { ReleaseEditor(); }
    CDhtmlEdit(const CDhtmlEdit&) = delete;
    CDhtmlEdit& operator=(const CDhtmlEdit&) = delete;

    // Set-up and life cycle. Init may run again: it rebinds the framework and component, reads
    // the configuration anew and registers a fresh style-sheet service, but keeps the Clean and
    // style-block services already held.
    void Init(IDhtmlEditFramework* framework, std::shared_ptr<platform::dom::EditingComponent> component,
              IEditorContainer* container, std::shared_ptr<ICleanHtml> clean);
    void Reset();
    // Drops every reference and takes the style-sheet service out of the registry.
    void ReleaseEditor();
    void RegisterStyleSheetService();
    void UnregisterStyleSheetService();

    // Base URL: the let qualifies the URL against the editor's paths and writes it to the
    // component only when it differs; an empty URL or no component changes nothing.
    void BaseURL(std::string url);
    std::string BaseURL() const;
    // The document's selection, or nothing without a component.
    platform::dom::Selection* Selection() const;

    // Command primitives.
    bool ExecDocCommand(const std::string& commandName);
    platform::com::Variant ExecEditorCommand(std::int32_t commandId, std::int32_t option,
                                             const platform::com::Variant* argument = nullptr);
    bool CommandEnabled(std::int32_t cmd);
    std::int32_t EditorCommandStatus(std::int32_t commandId);
    bool IsXmlDocument() const { return xmlDocument_; }
    void IsXmlDocument(bool on) { xmlDocument_ = on; }

    // Geometry and focus of the component's container.
    std::int32_t EditorLeft() const;
    std::int32_t EditorTop() const;
    std::int32_t EditorWidth() const;
    bool EditorVisible() const;
    void EditorVisible(bool on);
    void FocusEditor();

    // Feature interface: the surface claims no command.
    std::int32_t ExecCommand(const std::string&) { return 0; }
    std::int32_t QueryStatus(const std::string&) { return 0; }

    // Reading the document. Each read leaves the caller's text as it was when it returns early;
    // reads of the live document are bracketed by the framework events DocWash and DocRestore.
    void RetrieveWholePub(std::string& strdoc);
    void RetrieveWholeDraft(std::string& strdoc);
    void RetrieveBodyDraft(std::string& strdoc);
    void RetrieveBodyPub(std::string& strdoc);
    void RetrieveBodyText(std::string& strdoc);
    void RetrieveFragmentDraft(std::string& strdoc);
    void RetrieveFragmentText(std::string& strdoc);
    // The document for saving, whatever the view; XML documents come back as XML.
    void RetrieveDocument(std::string& strdoc, const std::string& fallback);
    // The component's whole-document text from its first "<" on; no event, no clean.
    std::string RawDocument();
    std::string BodyHTML();

    // The readiness gate and the whole-document text after it.
    bool WaitDocumentReady();
    std::string ReadDocumentHtml();

    // The document object when the component has one ready, else nothing.
    std::shared_ptr<platform::dom::Document> HtmlDocument() const;

    // The settings read at set-up.
    const std::string& PublishForm() const { return publishForm_; }
    const std::string& PublishCleanCommand() const { return publishCleanCommand_; }
    bool AutoClean() const { return autoClean_; }
    bool CleanPrompt() const { return cleanPrompt_; }
    std::int32_t MaxLoadSeconds() const { return maxLoadSec_; }
    bool WordFilter() const { return wordFilter_; }
    bool ShiftEnter() const { return shiftEnter_; }
    const std::string& ConfiguredStyleSheet() const { return styleSheet_; }
    bool PopulateTags() const { return populateTags_; }
    const std::string& BusyTimeout() const { return busyTimeout_; }
    bool StyleBlockWritten() const { return styleBlockWritten_; }
    const std::shared_ptr<ICleanHtml>& CleanService() const { return clean_; }
    const std::shared_ptr<IStyleBlock>& StyleBlock() const { return styleBlock_; }

    bool domError = false;

private:
    void ReadConfiguration(CConfigStore& config, IStyleBlock* styleBlock);
    void BuildPublishCleanCommand();
    void RaiseEvent(const char* event, std::string* text = nullptr);
    void Clean(std::string& html, const std::string& command);
    std::string SelectionHtml(platform::dom::Document& doc);

    IDhtmlEditFramework* framework_ = nullptr;
    std::shared_ptr<platform::dom::EditingComponent> component_;
    IEditorContainer* container_ = nullptr;
    std::shared_ptr<ICleanHtml> clean_;
    std::shared_ptr<IStyleBlock> styleBlock_;
    std::string baseURL_;
    bool xmlDocument_ = false;
    bool styleBlockWritten_ = false;
    std::string publishForm_;
    std::string publishCleanCommand_;
    bool autoClean_ = false;
    bool cleanPrompt_ = false;
    std::int32_t maxLoadSec_ = 0;
    bool wordFilter_ = false;
    bool shiftEnter_ = false;
    std::string styleSheet_;
    bool populateTags_ = false;
    std::string busyTimeout_;
};

}  // namespace scrivane
