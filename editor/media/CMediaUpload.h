// CMediaUpload.h - the editor feature "mediafiles": inserts and edits pictures through the
// picture dialog, hands media files to the transfer code, and sets up the automatic upload of a
// document's local files.
//
// The feature owns the editor's media record (registered as "CMediaFileInfo", handed to page
// scripts through the control's MediaFile) and creates, configures and registers the automatic
// upload service ("CAutoUploadService") with its script face on the record. It answers the
// commands beginning "cmdmfu" (exact case), adds "Picture..." to the context menu, keeps the
// toolbar's "cmdmfumedia" enabled only in an editable WYSIWYG view, and rewrites every picture
// tag of HTML about to be inserted (DocWashInsert) and of the selection's HTML (DocWashString)
// from the record. Commands and handlers ignore failures of what they call; only the reading of
// the settings in AttachFramework lets an error out, which keeps the feature out of the
// collection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/Feature.h"
#include "editor/foundation/MediaFeatureFace.h"
#include "editor/media/CAutoUploadService.h"
#include "platform/com/EventSource.h"

namespace scrivane {

class CEditorClasses;
class CMediaFileInfo;
class frmInternalSelectMediaFile;

class CMediaUpload : public IFeature, public IMediaFeature {
public:
    // `objects` make the upload service's transfer client objects (tests may make them fail).
    explicit CMediaUpload(AutoUploadObjects objects = {});
    ~CMediaUpload() override;
    CMediaUpload(const CMediaUpload&) = delete;
    CMediaUpload& operator=(const CMediaUpload&) = delete;

    // --- IFeature ---------------------------------------------------------------------------------
    void AttachFramework(CFramework* framework) override;
    // -1 for a "cmdmfu" command whose handler reported success, else 0.
    std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) override;
    void AddContextMenu(CContextMenu* contextMenu) override;
    std::int32_t QueryStatus(std::string&) override { return 0; }
    void UpdateStatus(CTBCreator*) override {}
    void TerminateReferences() override { ReleaseReferences(); }

    // The record, its base location brought up to date; setting copies the given record's
    // settings into the feature's own.
    std::shared_ptr<CMediaFileInfo> MediaFile();
    void MediaFile(CMediaFileInfo* record);
    platform::com::ObjectRef MediaFileObject() override;

    // Pieces the commands are made of (also for tests).
    static bool IsMediaCommand(const std::string& name) { return name.rfind("cmdmfu", 0) == 0; }
    bool DispatchCommand(std::string& cmdName, std::string& text, std::int32_t& data);
    bool ShowPictureDialog(bool& passOn, bool fromScript, bool preselected);
    void InsertMediaHtml(bool asIs);
    void UpdateBaseLocation();
    // Every picture tag of the HTML written anew from the record; "" when nothing was changed.
    std::string WashImages(const std::string& html);
    // 1-based positions of the tags' "<" (quoted values skipped); the entry after them holds the
    // length + 1.
    std::int32_t FindTagStarts(const std::string& html, std::int32_t start);
    const std::vector<std::int32_t>& TagStarts() const { return tagStarts_; }
    bool CommandEnabled(const std::string& name);

    // State the page's commands leave behind.
    const std::string& LastErrorText() const { return lastErrorText_; }
    std::int32_t LastErrorNumber() const { return lastErrorNumber_; }
    bool ExternalRequestPending() const { return externalPending_; }
    bool OptionsEnabled() const { return optionsEnabled_; }
    CAutoUploadService* UploadService() const { return uploadService_.get(); }
    frmInternalSelectMediaFile* PictureDialog() const { return dialog_.get(); }
    bool DialogBusy() const { return dialogBusy_; }

private:
    bool MediaCommand(const std::string& text);
    void ReadConfiguration();
    void LoadSelection();
    void UploadAll();
    void ReleaseReferences();
    void ShowLocalizedMessage(const char* key, const char* text);
    std::string SelectionHtml();

    std::shared_ptr<CMediaFileInfo> record_;
    std::string lastErrorText_;
    std::int32_t lastErrorNumber_ = 0;
    bool externalPending_ = false;
    std::string pendingCommand_;
    std::int32_t pendingNumber_ = 0;
    std::vector<std::int32_t> tagStarts_;
    bool optionsEnabled_ = true;
    CFramework* fw_ = nullptr;
    AutoUploadObjects objects_;
    std::shared_ptr<CAutoUploadService> uploadService_;
    bool dialogBusy_ = false;
    std::unique_ptr<frmInternalSelectMediaFile> dialog_;
    std::vector<std::function<void()>> disconnect_;
};

// Plugs the media feature, the control's own media record and the WDDX reader into the table.
void registerMediaFeatures(CEditorClasses& classes);

}  // namespace scrivane
