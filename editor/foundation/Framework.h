// Framework.h - CFramework, the hub that ties one editor instance together: every feature, dialog
// form and service is handed it.
//
// It owns the shared objects (path qualifier, configuration store, toolbar and menu builder,
// locale, services registry, view state, the editing surface made on first use, the source-view
// control and the word processor of the capture) and the events through which the control and
// the features speak to each other. It holds no reference to the features or to the control.
// Features and services get plain pointers and must drop them in TerminateReferences and
// Unregistration. Terminate releases everything; each step runs on its own, so one failing step
// does not keep the others.
//
// The editing surface reaches the hub through SurfaceFace(), the hub seen as IDhtmlEditFramework.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/AutoUploadFace.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/Path.h"
#include "editor/foundation/Services.h"
#include "editor/foundation/TBCreator.h"
#include "editor/foundation/ViewAsStateInfo.h"
#include "platform/com/EventSource.h"

namespace platform::ui {
class ColorChooser;
class Control;
class FileChooser;
class FontList;
class Form;
class MessageLoop;
class Prompt;
}  // namespace platform::ui
namespace platform::win32 {
class Registry;
}

namespace scrivane {

class CDhtmlEdit;
class frmMsgDlg;

class CFramework {
public:
    // Path, configuration store (given the path), menus, locale (given the same path), view
    // state and services registry; then the view state is reset.
    CFramework();
    ~CFramework();
    CFramework(const CFramework&) = delete;
    CFramework& operator=(const CFramework&) = delete;

    // --- Automation members -------------------------------------------------------------------
    // The path's members; after Terminate reads answer "" and writes change nothing.
    std::string Hostname() const;
    void Hostname(const std::string& v);
    void QualifyPath(std::string& strURL) const;
    std::string FullPath(const std::string& strURL) const;
    // The locale, configuration store and menus exist from construction until Terminate.
    CLocale* Locale() const { return locale_.get(); }
    CConfigStore* Config() const { return config_.get(); }
    CTBCreator* Menus() const { return menus_.get(); }
    // The context menu is built by the feature collection: these do nothing or answer "".
    void ShowContextMenu() {}
    void CleanCommandName(std::string&) {}
    std::string ContextCommand(std::int32_t) { return {}; }
    std::string ContextCaption(std::int32_t) { return {}; }
    // The editing surface; the first read creates it. Nothing after Terminate.
    CDhtmlEdit* Editor();
    // True when an editing surface has been created (reading Editor would create one).
    bool HasEditor() const { return editor_ != nullptr; }
    bool IsStateBody() const { return view_ && view_->Quantity() == VIEW_BODY; }
    bool IsStateWhole() const { return view_ && view_->Quantity() == VIEW_WHOLE; }
    bool IsStateWYSIWYG() const { return view_ && view_->Quality() == VIEW_WYSIWYG; }
    bool IsStateQuick() const { return view_ && view_->Quality() == VIEW_RAW; }
    // Accepts the report of a finished upload and does nothing.
    void UploadComplete(const std::string&, const std::string&, const std::string&, const std::string&, std::int32_t,
                        std::int32_t, const std::string&) {}

    // --- Events, in their order ---------------------------------------------------------------
    // Names RaiseFeatureEvent does not know: calling feature, event name, data (by reference).
    platform::com::EventSource<const std::string&, const std::string&, std::string&> NamedFeatureEvent;
    // Before the document is read for output: features take their temporary markup out.
    platform::com::EventSource<const std::string&> DocWash;
    // Selected HTML on its way out, and HTML about to be inserted: listeners rewrite it in place.
    platform::com::EventSource<const std::string&, std::string&> DocWashString;
    platform::com::EventSource<const std::string&, std::string&> DocWashInsert;
    // After the read: features put their markup back.
    platform::com::EventSource<const std::string&> DocRestore;
    // Around waits for the document: timer-driven features pause.
    platform::com::EventSource<const std::string&> TimersOff;
    platform::com::EventSource<const std::string&> TimersOn;
    // A command a feature or the control wants run through the control's routing.
    platform::com::EventSource<const std::string&, const std::string&, std::int32_t> ExecCommand;
    // A notice for the page (the control raises onexeccommand with it).
    platform::com::EventSource<const std::string&, const std::string&, std::int32_t> ClientNotify;
    // A status refresh: listeners enable and disable their commands in Menus()->AllCmdStateInfo().
    platform::com::EventSource<> StatusChanged;
    // Never raised by the hub (the feature collection raises its own of this name).
    platform::com::EventSource<const std::string&, const std::string&, std::int32_t> FeatureOnExecCommand;

    // --- Internal members ---------------------------------------------------------------------
    // The tear-down: editing surface, menus, locale, view state, path, configuration and source
    // views released; every service unregistered; a word processor started by the capture quit.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // With the menus: the next toolbar build ignores the saved customization once, and the view
    // returns to WYSIWYG, whole document. Without them nothing.
    void ResetInterface();
    void ResetViewState();

    // The registry, as features and services use it; errors give false or nothing.
    bool RegisterService(std::shared_ptr<IService>& service, const std::string& parentFeature, bool replace);
    bool UnregisterService(std::shared_ptr<IService>& service);
    std::shared_ptr<IService> ServiceClass(const std::string& name) const;
    std::shared_ptr<IService> ServiceInterface(const std::string&) const { return nullptr; }
    void ClearServices();
    CServices* Services() const { return services_.get(); }

    CPath* Path() const { return path_.get(); }
    // The shared objects as owners hold them (the store, locale and surface keep the path).
    const std::shared_ptr<CPath>& SharedPath() const { return path_; }
    const std::shared_ptr<CConfigStore>& SharedConfig() const { return config_; }
    std::string SrcPath() const;
    void SrcPath(const std::string& v);
    // The let also gives an existing editing surface the same text as its base URL.
    std::string Location() const;
    void Location(const std::string& v);
    // The editor control's window, owner of dialogs.
    std::int32_t hWnd = 0;
    // The page's cookies ("name=value" each) and the host they belong to, as the control got
    // them: transfers made for the page to that host carry them.
    std::string PageCookieHost;
    std::vector<std::string> PageCookies;
    std::int32_t ViewQuality() const { return view_ ? view_->Quality() : 0; }
    void ViewQuality(std::int32_t v) {
        if (view_) view_->Quality(v);
    }
    std::int32_t ViewQuantity() const { return view_ ? view_->Quantity() : 0; }
    void ViewQuantity(std::int32_t v) {
        if (view_) view_->Quantity(v);
    }
    CViewAsStateInfo* ViewStateInfo() const { return view_.get(); }

    // The source-view control. Set with nothing releases both kinds; the editor's own rich-text
    // control becomes the own source view (a system one stays); a system rich-text box becomes
    // the system source view; any other object raises 13 (type mismatch). The get answers the
    // own control when held, else the system one.
    void SourceView(std::shared_ptr<platform::ui::Control> view);
    std::shared_ptr<platform::ui::Control> SourceView() const;

    // Loads the form (its load handler runs) and has it localize itself with this hub. A form
    // that is not an IFrameworkForm raises 13 (type mismatch) before it is loaded.
    void LoadForm(platform::ui::Form& form);

    // Resets every command state, raises StatusChanged, applies the changed states to the
    // toolbar. Nothing without an editing surface or menus, or while a refresh runs (a listener
    // that asks for one gets an immediate return). A failing listener ends the refresh early, and
    // its error reaches the caller; the next refresh runs all the same.
    void RefreshCommandStatus();
    bool Refreshing() const { return refreshing_; }

    // Raises the event of that name (compared exactly); names it does not know, and
    // "NamedFeatureEvent", raise NamedFeatureEvent. Listeners' changes to the data reach the
    // caller. Text and number serve "ClientNotify" only, which passes data, text and number
    // without the calling feature. A listener's error reaches the caller.
    void RaiseFeatureEvent(const std::string& callingFeature, const std::string& eventName, std::string& data,
                           const std::string& text = {}, std::int32_t number = 0);
    // Raises ExecCommand with the three values unchanged.
    void RaiseExecCommand(const std::string& cmdName, const std::string& textData, std::int32_t data);

    // The selected HTML of the active view: the source view's selected text while the view is
    // not WYSIWYG and a source view is held, else the surface's selected fragment in draft form.
    // Empty before a surface exists (it is not created here). Errors give what was read so far.
    std::string SelectionHTML();
    // Replaces the selection of the active view in the same way (the surface raises DocWashInsert
    // first); nothing before a surface exists.
    void ReplaceSelection(const std::string& html);

    // Set by the word-processor round trip; while true the control leaves the focus where it is.
    bool SkipFocusRestore = false;

    // Asked before a command puts another document in place of the one being edited (Open):
    // false keeps the document and ends the command. The page that holds the editor offers to
    // save a changed document there; without it the document is replaced.
    std::function<bool()> ConfirmReplace;

    // Lets the automatic-upload service collect the local files of the HTML (for the transfer
    // methods "FTP" and "POST"), then captures word-processor temporary images; true when either
    // changed the HTML.
    bool CaptureLocalFiles(std::string& html, std::int16_t& flag1, std::int16_t& flag2, std::int16_t& flag3);
    // The cheap test before a capture: never starts a word processor.
    bool MayHoldLocalFiles(const std::string& html);
    // How the capture starts a word processor; none by default, which leaves its first pass out.
    std::function<std::shared_ptr<IWordProcessor>()> WordProcessorFactory;

    // The window thread's message loop and the message boxes, given by the control; the locale
    // shows its boxes through the same prompt.
    platform::ui::MessageLoop* Loop() const { return loop_; }
    void Loop(platform::ui::MessageLoop* loop) { loop_ = loop; }
    platform::ui::Prompt* Prompt() const { return prompt_.get(); }
    void Prompt(std::shared_ptr<platform::ui::Prompt> prompt);
    // The desktop's file and colour dialogs and the current user's settings, as the control was
    // given them; nothing in a hub made without them (a dialog then counts as cancelled).
    const std::shared_ptr<platform::ui::FileChooser>& Files() const { return files_; }
    const std::shared_ptr<platform::ui::ColorChooser>& Colors() const { return colors_; }
    platform::win32::Registry* Settings() const { return settings_.get(); }
    void Desktop(std::shared_ptr<platform::ui::FileChooser> files, std::shared_ptr<platform::ui::ColorChooser> colors,
                 std::shared_ptr<platform::win32::Registry> settings) {
        files_ = std::move(files);
        colors_ = std::move(colors);
        settings_ = std::move(settings);
    }
    // The fonts installed on the machine, as the control was given them; nothing in a hub made
    // without them (a font list then stays empty).
    const std::shared_ptr<platform::ui::FontList>& Fonts() const { return fonts_; }
    void Fonts(std::shared_ptr<platform::ui::FontList> fonts) { fonts_ = std::move(fonts); }
    // The progress dialog, loaded and localized on first use; nothing without a message loop.
    frmMsgDlg* MsgDlg();
    bool HasMsgDlg() const { return msgDlg_ != nullptr; }

    // The table of plugged-in classes the hub and the feature collection create from.
    CEditorClasses& Classes() const { return *classes_; }
    void Classes(CEditorClasses& classes) { classes_ = &classes; }

    // The hub as the editing surface sees it; lives as long as the hub.
    IDhtmlEditFramework& SurfaceFace() { return *surfaceFace_; }
    // The source view's whole text; false when no source view is held.
    bool SourceViewText(std::string& text) const;
    // Replaces the source view's whole text; false when no source view is held.
    bool SetSourceViewText(const std::string& text);

private:
    void ReleaseAll();
    std::string SourceSelText() const;
    void SetSourceSelText(const std::string& text);
    bool CaptureWordImages(std::string& html);
    std::string FindPictureTitle(std::string& html, const std::string& fileName);
    // Cuts the attribute whose value follows `start` out of the HTML; false when it is not there.
    static bool RemoveAttributeAt(std::string& html, long start, const std::string& value);

    std::shared_ptr<IWordProcessor> wordProcessor_;
    std::shared_ptr<CPath> path_;
    std::shared_ptr<CConfigStore> config_;
    std::unique_ptr<CTBCreator> menus_;
    std::unique_ptr<CLocale> locale_;
    std::unique_ptr<CServices> services_;
    std::unique_ptr<CDhtmlEdit> editor_;
    std::unique_ptr<CViewAsStateInfo> view_;
    std::shared_ptr<platform::ui::Control> ownSourceView_;
    std::shared_ptr<platform::ui::Control> systemSourceView_;
    std::unique_ptr<IDhtmlEditFramework> surfaceFace_;
    platform::ui::MessageLoop* loop_ = nullptr;
    std::shared_ptr<platform::ui::Prompt> prompt_;
    std::shared_ptr<platform::ui::FileChooser> files_;
    std::shared_ptr<platform::ui::ColorChooser> colors_;
    std::shared_ptr<platform::win32::Registry> settings_;
    std::shared_ptr<platform::ui::FontList> fonts_;
    std::unique_ptr<frmMsgDlg> msgDlg_;
    CEditorClasses* classes_ = &CEditorClasses::Instance();
    bool refreshing_ = false;
    bool terminated_ = false;
};

}  // namespace scrivane
