// frmInternalSelectMediaFile.h - the "Media File Selection" dialog: the user picks the picture
// (or other media file) to insert or edit and sets how it is shown - path, title, width, height,
// border, alignment, spacing - with a live preview rendered by a web browser control from a
// small page the dialog writes into the local download folder.
//
// The media feature loads it through the framework (which localizes it), calls Init with the
// shared media record, shows it modally and reads OkClicked and RemoteSelect. The dialog works on
// the record in place: previews, file choices, Reset and Options visits write to it; OK (and the
// external selection) store the whole set of field values. It sends nothing to the server: it
// only writes its preview page and fetches temporary copies of remote pictures to learn their
// size. The image list is driven by CImageSelectUI. The close box counts as Cancel.
//
// Preview states (SetPreviewState): 0 none, 1 offered (the Preview button is the default),
// 2 waiting for the browser, 3 shown. One timer serves both the delayed refresh after typing
// (750 ms after the last change) and the polling of a busy browser (every 500 ms).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands/NumBox.h"
#include "editor/commands/OptionBox.h"
#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WebBrowser.h"

namespace scrivane {

class CFramework;
class CImageSelectUI;
class CMediaFileInfo;

class frmInternalSelectMediaFile : public platform::ui::Form, public IFrameworkForm {
public:
    enum PreviewState { PreviewNone = 0, PreviewOffered = 1, PreviewWaiting = 2, PreviewShown = 3 };

    explicit frmInternalSelectMediaFile(platform::ui::MessageLoop& loop);
    ~frmInternalSelectMediaFile() override;

    // Binds the record and fills the fields from it. The options-enabled, show and image-
    // selected flags are taken and change nothing.
    void Init(std::shared_ptr<CMediaFileInfo> record, bool optionsEnabled, bool show, CFramework* framework,
              bool fromScript, bool imageSelected);
    void Localize(CFramework& framework) override;

    // Results.
    bool OkClicked = false;
    bool RemoteSelect = false;
    bool IsLocal = false;
    std::string SelectedFile;
    std::string FileTitle;

    // What the rest of the dialog calls (also for tests).
    void SetPreviewState(int state);
    int PreviewStateNow() const { return previewState_; }
    void PreviewFile(const std::string& path, bool reset);
    void ShowPreview();
    void SchedulePreviewRefresh();
    void RefreshPreview();
    // Writes the preview page and answers its path (or the file itself when the record has no
    // HTML for it).
    std::string BuildPreviewPage();
    void StoreDialogValues();
    // A drive letter, a network path or (here) an existing absolute file; a web address is not.
    static bool IsLocalPath(const std::string& path);
    CImageSelectUI* ImageUI() const { return imageUI_.get(); }
    CMediaFileInfo* Record() const { return record_.get(); }
    // The alignment values paired with the captions of cboAlign, in their order.
    const std::vector<std::string>& AlignmentValues() const { return alignValues_; }
    int DefaultAlignment() const { return defaultAlign_; }
    bool RefreshPending() const { return refreshPending_; }
    bool WaitingForBrowser() const { return waitForBrowser_; }

    platform::ui::Frame& FrameFiles = Add<platform::ui::Frame>("FrameFiles");
    platform::ui::TextBox& SelectedFilePath = Add<platform::ui::TextBox>("SelectedFilePath", &FrameFiles);
    platform::ui::Label& LabelImages = Add<platform::ui::Label>("LabelImages", &FrameFiles);
    platform::ui::ComboBox& ImageList = Add<platform::ui::ComboBox>("ImageList", &FrameFiles);
    platform::ui::CommandButton& SelectRemoteExternal = Add<platform::ui::CommandButton>("SelectRemoteExternal", &FrameFiles);
    platform::ui::CheckBox& ResolvePaths = Add<platform::ui::CheckBox>("ResolvePaths", &FrameFiles);
    platform::ui::Frame& FramePreview = Add<platform::ui::Frame>("FramePreview");
    platform::ui::WebBrowser& ImagePreview = Add<platform::ui::WebBrowser>("ImagePreview", &FramePreview);
    platform::ui::CommandButton& ClickForPreviewLabel = Add<platform::ui::CommandButton>("ClickForPreviewLabel", &FramePreview);
    platform::ui::Label& PreviewWaitLabel = Add<platform::ui::Label>("PreviewWaitLabel", &FramePreview);
    platform::ui::ProgressBar& ProgressBar1 = Add<platform::ui::ProgressBar>("ProgressBar1", &FramePreview);
    platform::ui::Frame& FrameLayout = Add<platform::ui::Frame>("FrameLayout");
    platform::ui::Label& LabelWidth = Add<platform::ui::Label>("LabelWidth", &FrameLayout);
    platform::ui::TextBox& txtWidth = Add<platform::ui::TextBox>("txtWidth", &FrameLayout);
    platform::ui::Label& LabelHeight = Add<platform::ui::Label>("LabelHeight", &FrameLayout);
    platform::ui::TextBox& txtHeight = Add<platform::ui::TextBox>("txtHeight", &FrameLayout);
    platform::ui::Label& LabelBorder = Add<platform::ui::Label>("LabelBorder", &FrameLayout);
    platform::ui::TextBox& txtBorder = Add<platform::ui::TextBox>("txtBorder", &FrameLayout);
    platform::ui::Label& Labellignment = Add<platform::ui::Label>("Labellignment", &FrameLayout);
    platform::ui::ComboBox& cboAlign = Add<platform::ui::ComboBox>("cboAlign", &FrameLayout);
    platform::ui::CommandButton& ResetImageLayout = Add<platform::ui::CommandButton>("ResetImageLayout", &FrameLayout);
    platform::ui::Frame& FrameSpacing = Add<platform::ui::Frame>("FrameSpacing");
    platform::ui::Label& LabelHorz = Add<platform::ui::Label>("LabelHorz", &FrameSpacing);
    platform::ui::TextBox& txtHorzSpacing = Add<platform::ui::TextBox>("txtHorzSpacing", &FrameSpacing);
    platform::ui::Label& LabelVert = Add<platform::ui::Label>("LabelVert", &FrameSpacing);
    platform::ui::TextBox& txtVertSpacing = Add<platform::ui::TextBox>("txtVertSpacing", &FrameSpacing);
    platform::ui::Label& LabelTitle = Add<platform::ui::Label>("LabelTitle");
    platform::ui::TextBox& SelectedFileTitle = Add<platform::ui::TextBox>("SelectedFileTitle");
    platform::ui::CommandButton& cmdOK = Add<platform::ui::CommandButton>("cmdOK");
    platform::ui::CommandButton& cmdCancel = Add<platform::ui::CommandButton>("cmdCancel");
    platform::ui::CommandButton& ShowOptions = Add<platform::ui::CommandButton>("ShowOptions");
    platform::ui::CommonDialog& SelectFileDialog = Add<platform::ui::CommonDialog>("SelectFileDialog");
    platform::ui::Timer& TimerRetreiveList = Add<platform::ui::Timer>("TimerRetreiveList");

private:
    void Layout();
    void Connect();
    void ReleaseReferences();
    void LocalizeTexts(CFramework& framework);
    void ApplyTransferMode(CFramework* framework);
    void ShowSizeBoxes(bool reset);
    void LoadAlignmentChoices(CFramework* framework);
    void LoadDefaultAlignments();
    void AddAlignmentChoice(const std::string& caption, const std::string& value);
    int FindAlignmentIndex(const std::string& value, int fallback) const;
    std::string SelectedAlignmentValue() const;
    bool BrowseForLocalFile();
    bool EditConnectionSettings();
    void ResetLayout();
    void PreviewClick();
    void WaitForBrowser();
    void TimerTick();
    void BrowserProgress(std::int32_t progress, std::int32_t maximum);
    // Fetches a copy of the record's remote file and runs `use` while the record points at it.
    void WithRemoteCopy(const std::string& location, const std::function<void()>& use);
    std::string LocalTempPath(const std::string& name) const;
    std::string Localized(const char* key, const char* text) const;

    CFramework* framework_ = nullptr;
    std::shared_ptr<CMediaFileInfo> record_;
    std::unique_ptr<CImageSelectUI> imageUI_;
    bool fromScript_ = false;
    bool externalSelect_ = false;
    int defaultAlign_ = -1;
    std::string filterTitle_ = "All File Types";
    std::string tooLarge_ = "The selected file is too large to allow an upload.  The maximum size is ";
    std::vector<std::string> alignValues_;
    std::unique_ptr<CNumBox> numWidth_, numHeight_, numBorder_, numHorz_, numVert_;
    std::unique_ptr<COptionBox> optAlign_;
    bool refreshPending_ = false;
    bool waitForBrowser_ = false;
    bool fillingSizes_ = false;
    int previewState_ = PreviewNone;
};

}  // namespace scrivane
