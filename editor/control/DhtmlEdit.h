// DhtmlEdit.h - CDhtmlEdit: the editing surface, the one object through which everything that
// reads or changes the edited document passes.
//
// It wraps the editing component (platform/dom) and its document model: set-up from the
// configuration, the base URL, the component's commands by number and the document's commands by
// name with their status, the container's geometry; the reads and writes of the whole document,
// the body and the selection; the hyperlink command and the clean-up on demand; the readiness gate
// with its waits, modification tracking and the undo snapshot; the head, meta data and style
// sheets; keys, the Word HTML check, display properties and document command status. With no
// component held every member does nothing and answers an empty or false value, unless its
// comment says that a failure reaches the caller.
//
// Waits run on the framework's message loop: they keep processing messages, so a script call or
// another feature's event may run inside any member that waits for the document.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <optional>
#include <utility>
#include <vector>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/CustomTagsFace.h"
#include "platform/com/Variant.h"
#include "platform/dom/EditingComponent.h"

namespace platform::dom {
class TextRange;
}
namespace platform::ui {
class ListControl;
}

namespace scrivane {

class CDhtmlSel;
class frmDocumentNotReadyWait;

// What a whole document written into the editing surface is to the user: a new document (its
// history of edits starts anew) or an edit of the one shown, which Undo takes back.
enum class WholeDocument { New, Edit };

class CDhtmlEdit : public IEditorDocument, public IMsgDlgTask {
public:
    CDhtmlEdit();
    ~CDhtmlEdit() override;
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
    // The selection helper, bound to the component by Init; nothing without a component. Its
    // DocWashString reaches the framework's listeners as raised by "Standard".
    CDhtmlSel* Selection() override;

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
    // True when the read ran through (false: a step failed and the text may not be the document's).
    bool RetrieveWholePub(std::string& strdoc);
    void RetrieveWholeDraft(std::string& strdoc);
    void RetrieveBodyDraft(std::string& strdoc);
    void RetrieveBodyPub(std::string& strdoc);
    void RetrieveBodyText(std::string& strdoc);
    void RetrieveFragmentDraft(std::string& strdoc);
    void RetrieveFragmentText(std::string& strdoc);
    // The document for saving, whatever the view; XML documents come back as XML. False when any
    // step of the read failed or the fallback was answered: the text is then not the document.
    bool RetrieveDocument(std::string& strdoc, const std::string& fallback);
    // Why the last RetrieveDocument answered false, where it knows (a transform that failed).
    const std::string& ReadError() const { return readError_; }
    // The component's whole-document text from its first "<" on; no event, no clean.
    std::string RawDocument();
    std::string BodyHTML();

    // Writing the document. HTML passes the DOMFilter service's preparation first; fragments also
    // pass the framework event DocWashInsert, whose listeners may rewrite them. A whole document
    // is a new one (its edits' history starts anew) or, as an edit of the one shown (cleaned, back
    // from the source view or the word processor), one undo step of it.
    void InsertWholeHTML(std::string& strdoc, WholeDocument kind = WholeDocument::New);
    void InsertBodyHTML(std::string& strdoc);
    void InsertBodyText(std::string& strdoc);
    // At the selection: replacing it, or before it (a caret or selected object stays after).
    void InsertFragmentHTML(std::string& strHtml, bool replaceSelection = false) override;
    void InsertFragmentText(std::string& strText, bool replaceSelection = false);
    // One list entry per bookmark (prependText + its name); answers their number.
    std::int32_t AddAnchors(platform::ui::ListControl& lstBookmark, const std::string& prependText = {});
    // The whole-document write; skipXml leaves out the onload transform and the XML detection.
    void LoadWholeDocument(std::string& strdoc, bool skipXml, WholeDocument kind);
    // Writes the component's whole-document text and applies the base URL again.
    void RawDocument(const std::string& text, WholeDocument kind);
    void ReadyHtmlForDOM(std::string& html);
    // Takes the white space beside the range ("left" or "right") into it and puts as many
    // no-break spaces on that side of the HTML; answers their number.
    std::int32_t ExtendRangeOverSpaces(platform::dom::TextRange& range, const std::string& side, std::string& html);

    // The hyperlink command: the dialog proposes the link around the selection, OK writes it.
    void InsertHyperlink(std::string& textData);

    // Clean-up of the whole live document on demand, with an undo snapshot; true when the
    // document was cleaned and reloaded (a failed clean leaves it as it was).
    std::int16_t AskCleanWordHtml();
    bool CleanDocument();
    void ShowCleanDoneMessage(bool show);

    // Readiness: the component is ready when it is not busy and its document "complete". The
    // gate waits the maximum load time, then asks the user whether to wait two more minutes.
    bool WaitDocumentReady();
    // False only when tear-down runs; True also when the user declined to wait.
    bool WaitForDocument(std::int32_t seconds);
    // One timed poll: True when complete or a stop was asked for.
    bool WaitReadyState(std::int32_t seconds);
    void StopWaiting() { stopWait_ = true; }
    bool AskUserToWait();
    // The busy wait with the configured time-out; its effect is on domError. Answers False.
    bool WaitWhileBusy();
    bool BusyWait(double deadlineSeconds);
    // The document object after the readiness gate, or nothing.
    std::shared_ptr<platform::dom::Document> HtmlDocument() override;
    std::shared_ptr<platform::dom::Document> dom();
    // Every element of the document, or nothing (domError set on a failure).
    std::optional<std::vector<platform::dom::ElementPtr>> AllElements();
    platform::dom::Element* BodyElement();
    // The whole document text as the component holds it (draft form).
    std::string ReadDocumentHtml();
    std::int32_t RunningWaits() const { return runningWaits_; }
    frmDocumentNotReadyWait* NotReadyDialog() const { return notReadyDialog_.get(); }

    // Modification tracking and the one-level whole-document undo snapshot. IsDirty and the
    // snapshot's restore raise ComError 91 without a component.
    bool IsDirty();
    // The document counts as modified again (a save that read it failed to write it).
    void MarkModified() { ownModified_ = true; }
    void MarkUnmodified();
    void SaveUndoSnapshot();
    // A change of the editor's own markup (a feature's marks and their sheet, never in a read of
    // the document): neither the modified flag nor the undo snapshot's use is touched by it.
    void ChangeOwnMarkup(const std::function<void()>& change);
    bool CanRestoreUndoSnapshot();
    void RestoreUndoSnapshot();
    // Runs what a dialog's button changes as one undo step of its own: a dialog that changes the
    // document by several of its buttons while its command runs (find and replace, spelling)
    // runs each so.
    void AsUndoStep(const std::function<void()>& action);
    const std::string& UndoFilePath() const { return undoFile_; }

    // The head and the first META element.
    std::string RetrieveHeadElement();
    // strdoc receives the whole document; answers strNewHead when it was put in, else the reason.
    std::string ReplaceHead(std::string& strdoc, const std::string& strNewHead);
    platform::com::Variant AppendToHead(std::string& documentHTML, const std::string& strAddToHead);
    std::string ReplaceHeadInText(std::string& document, const std::string& newHead);
    std::string ElementOuterHtml(const std::string& tagName);
    platform::dom::ElementPtr FindElementByTag(const std::string& tagName);
    void SetMetaAttribute(const std::string& name, const std::string& value);
    platform::com::Variant GetMetaAttribute(const std::string& name);

    // Style sheets of the document, found by title.
    bool IsStyleInternal(platform::dom::StyleSheet& sheet);
    std::string AddInlineStyle(const std::string& selector, const std::string& style);
    std::string LinkStyleSheet(const std::string& url);
    std::string ApplyConfiguredStyleSheet();
    void DisableStyleSheet(const std::string& title, bool disabled);
    void DisableAllStyleSheets();
    void ToggleStyleSheet(const std::string& title);
    std::string StyleSheetCssText(const std::string& title);
    // The first sheet of that title and its index; nothing and -1 when none.
    std::pair<std::shared_ptr<platform::dom::StyleSheet>, long> FindStyleSheet(const std::string& title);
    std::string EnabledStyleSheetTitles();
    void RemoveStyleRules(const std::string& selector);
    std::string DescribeStyleSheets();
    void RemoveInlineStyles();
    bool PopulateTagsWithStyles();
    void PopulateStyleInformation(bool showProgress);
    void ApplyStyleRule(platform::dom::Element&, const StyleSheetRulesInfoType&) {}
    bool StyleSheetsChanged() const { return styleSheetsChanged_; }
    void StyleSheetsChanged(bool on) { styleSheetsChanged_ = on; }
    bool StyleInformation() const { return styleInformation_; }
    void ExecuteTask() override;
    void CancelSingle() override {}
    void CancelAll() override {}

    // Keys of the component, the Word HTML check, display properties and command status.
    void ComponentKeyDown(platform::dom::KeyEvent& key);
    void ComponentKeyUp(platform::dom::KeyEvent& key);
    // A form control of the page the user changed: the custom tags hear of it.
    void FieldEdited(const platform::dom::ElementPtr& field);
    void CheckHtml();
    // The display properties raise ComError 91 without a component.
    bool AbsoluteDropMode() const;
    void AbsoluteDropMode(bool on);
    bool ShowBorders() const;
    void ShowBorders(bool on);
    bool ShowDetails() const;
    void ShowDetails(bool on);
    bool SnapToGrid() const;
    void SnapToGrid(bool on);
    std::int32_t SnapToGridX() const;
    void SnapToGridX(std::int32_t v);
    std::int32_t SnapToGridY() const;
    void SnapToGridY(std::int32_t v);
    // While read-only, the document commands other than the reading ones (Copy, SelectAll,
    // Unselect, Print) are disabled and run nothing.
    std::int32_t QueryDocCommandStatus(const std::string& name);
    static bool ReadsOnly(const std::string& documentCommand);
    bool ReadOnly() const;
    void ReadOnly(bool on);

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
    bool Clean(std::string& html, const std::string& command);
    std::string SelectionHtml(platform::dom::Document& doc);
    void ConnectComponent();
    void DisconnectComponent();
    platform::ui::MessageLoop* Loop() const;
    double NowSeconds() const;
    void DoEvents();
    bool ComponentReady() const;
    void EndWait();
    bool PasteAtSelection(platform::dom::Document& doc, std::string& html, bool replaceSelection);
    bool TextAtSelection(platform::dom::Document& doc, const std::string& text, bool replaceSelection);
    std::string TempFilePath(const char* name) const;
    platform::dom::EditingComponent& Component() const;
    std::int32_t ShowMessageBox(const std::string& prompt, std::int32_t style, const std::string& title);
    std::string Localize(const std::string& id, const std::string& defaultText);

    IDhtmlEditFramework* framework_ = nullptr;
    std::shared_ptr<platform::dom::EditingComponent> component_;
    IEditorContainer* container_ = nullptr;
    std::shared_ptr<ICleanHtml> clean_;
    std::shared_ptr<IStyleBlock> styleBlock_;
    std::string baseURL_;
    bool xmlDocument_ = false;
    std::string readError_;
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
    bool terminating_ = false;
    std::int32_t runningWaits_ = 0;
    bool stopWait_ = false;
    bool busyWaitGuard_ = false;
    bool undoPresent_ = false;
    std::string undoFile_;
    bool ownModified_ = false;
    bool ctrlAtKeyDown_ = false;
    bool styleInformation_ = false;
    bool styleSheetsChanged_ = false;
    std::unique_ptr<frmDocumentNotReadyWait> notReadyDialog_;
    std::unique_ptr<CDhtmlSel> selection_;
    platform::com::EventSource<platform::dom::KeyEvent&>::Token keyDownToken_ = 0, keyUpToken_ = 0;
    platform::com::EventSource<const platform::dom::ElementPtr&>::Token fieldToken_ = 0;
};

}  // namespace scrivane
