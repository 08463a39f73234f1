// Scrivane.h - the editor control Scrivane (ProgID "ScrivaneLibCtl3.Scrivane") that a page
// embeds: its start-up and handshake with the page, its hosted controls (editing component,
// toolbar control, source view, progress bar), its script interface and properties, its
// persisted properties, command routing and page events, and its tear-down.
//
// The container (the page, or the program that plays it) creates the control through a
// ControlHost, has it initialise or read its properties, then calls Show; Hide and Terminate end
// it. The control then pulses "initialize" to the page through onexeccommand until the page
// answers with ExecCommand("ready") or the count runs out, applies its configuration once it is
// shown and wide enough, and raises "ready" once configuration, editing component and pending
// document are all ready. Every script member catches its own failures and answers an empty
// value; after tear-down (m_bInitialized False) they do nothing and answer their empty values,
// except getDocument and getBodyHTML, which answer the document last given to setDocument.
//
// Members are grouped by topic; each group's definitions live in Scrivane_<topic>.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/DhtmlEditHost.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/ToolbarControl.h"
#include "editor/foundation/TrapMsg.h"
#include "platform/com/DispatchIds.h"
#include "platform/com/Variant.h"
#include "platform/dom/Element.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/FontList.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/Timer.h"
#include "platform/win32/Registry.h"
#include "richtext/ScrivaRTFCtl.h"
#include "toolbar/eToolbarCtl.h"

namespace scrivane {

class frmConfigToolbar;

inline constexpr const char* kScrivaneProgId = "ScrivaneLibCtl3.Scrivane";
inline constexpr const char* kClientKey = "SOFTWARE\\Norvak\\Scrivane 3.0 Client\\aspect";

// What the control takes from the machine: message boxes, the registry with the client switches
// and the per-user settings, and the common file and colour dialogs (none: they count as
// cancelled); and from the page that holds it, the question before the document is replaced by
// another (CFramework::ConfirmReplace; none: it is replaced).
struct ScrivaneEnvironment {
    std::shared_ptr<platform::ui::Prompt> prompt = std::make_shared<platform::ui::HeadlessPrompt>();
    std::shared_ptr<platform::win32::Registry> registry = std::make_shared<platform::win32::Registry>();
    std::shared_ptr<platform::ui::FileChooser> files;
    std::shared_ptr<platform::ui::ColorChooser> colors;
    std::shared_ptr<platform::ui::FontList> fonts;
    std::function<bool()> confirmReplace;
};

class Scrivane : public platform::ui::UserControl {
public:
    explicit Scrivane(std::string name = {}, ScrivaneEnvironment env = {});
    ~Scrivane() override;

    // ---- container events
    void Sited() override;
    void InitProperties() override;
    void ReadProperties(platform::ui::PropertyBag& bag) override;
    void WriteProperties(platform::ui::PropertyBag& bag) override;
    void Resized() override;
    void EnterFocus() override { m_bCaptureFocus = true; }
    void ExitFocus() override { m_bCaptureFocus = false; }
    void Show();
    void Hide();
    void Terminate();
    void GotFocus();
    void LostFocus();
    void Paint();
    platform::com::ObjectRef Object() override;

    // ---- page events (interface __Scrivane)
    platform::ui::Event<const std::string&, const std::string&, std::int32_t> onexeccommand;
    platform::ui::Event<const platform::dom::ElementPtr&> ondblclickelement;
    platform::ui::Event<> onfocus;
    platform::ui::Event<> onblur;

    // ---- document script interface
    // The control's one XML facade, made at the first call that finds the control ready.
    platform::com::ObjectRef XMLProcessor();
    bool isEditorReady();
    std::int32_t TagCount(const std::string& strTagName);
    bool IsTagApplied(const std::string& strTagName);
    std::int32_t EstimateContentSize(std::string& ContentType);
    std::string getDocument();
    // Why the last getDocument could not read the live document ("" when it did): its answer is
    // then the pending document, which the page must not store in the document's place.
    const std::string& DocumentReadError() const { return m_strReadError; }
    void setDocument(const std::string& strdoc);
    std::string getBodyHTML();
    std::string getBodyText();
    std::string getSelectedHTML();
    void pasteHTML(const std::string& strHTMLText);
    std::string getSelectedText();
    void pasteText(const std::string& strText);
    bool IsDirty();
    void Clear();
    void focus();

    // ---- properties
    std::string XmlInfo() const { return xmlInfo_; }
    void XmlInfo(const std::string& v);
    std::string version() const;
    void version(std::string&) {}
    std::string BaseURL();
    void BaseURL(const std::string& v);
    CTBCreator* Menus();
    CTBCreator* Toolbars();
    std::string SrcPath() const { return m_bInitialized ? srcPath_ : std::string(); }
    void SrcPath(const std::string& v);
    std::string Locale() const { return m_bInitialized ? locale_ : std::string(); }
    void Locale(const std::string& v);
    // The script's Name property (the control's own name stays Control::Name).
    std::string NameProperty() const { return name_; }
    void NameProperty(const std::string& v) { name_ = v; }
    std::string Config() const { return m_bInitialized ? config_ : std::string(); }
    void Config(const std::string& v);
    std::string CharSet();
    void CharSet(const std::string& v);
    std::string Title();
    void Title(const std::string& v);
    std::string StyleSheet() const { return styleSheet_; }
    void StyleSheet(const std::string& v);
    std::string BodyStyle();
    void BodyStyle(const std::string& v);
    bool ReadOnly();
    void ReadOnly(bool v);
    std::string WDDX() const { return wddx_; }
    void WDDX(const std::string& v);
    bool HideAboutButton() const { return m_bInitialized && hideAboutButton_; }
    void HideAboutButton(bool v);

    // ---- access by name
    void setProperty(const std::string& name, const platform::com::Variant& value);
    platform::com::Variant getProperty(const std::string& name);
    std::string getPropertyString(const std::string& name);
    std::int32_t getPropertyInteger(const std::string& name);
    bool getPropertyBoolean(const std::string& name);

    // ---- commands, style, head and raw-document members
    std::int32_t ExecCommand(const std::string& strCommand, const std::string& strText, std::int32_t lData);
    std::string addInlineStyle(const std::string& strSelector, const std::string& strStyle);
    std::string addLinkedStyleSheet(const std::string& strURL);
    void disableStyleSheet(const std::string& strTitle, bool bDisabled);
    void disableAllStyleSheets();
    void setHeadHTML(const std::string& strNewHead);
    std::string getHeadHTML();
    bool populateTagsWithStyles();
    std::string getActiveStyleSheetTitles();
    void setAttributeMeta(const std::string& strAttribute, const platform::com::Variant& vValue);
    platform::com::Variant getAttributeMeta(const std::string& strAttribute);
    std::string showStylesBySelectors();
    void clearStylesFromTags();
    platform::com::Variant PreventFocusCapture();
    // The media feature's record when the feature is loaded, else the control's own record.
    platform::com::ObjectRef MediaFile();
    std::string getRawDoc();
    bool RaiseNewToolbarEvent(bool& bFullReset);
    bool CurrentLocationChanged();

    // The dispatch ids of the script interface, in the interface's member order.
    static const platform::com::DispatchIds& DispIds();

    // A shortcut key pressed in the window that shows the control, away from its editing view
    // (there the component's keys bring it): runs its command; false when the key has none.
    bool RunShortcut(std::int32_t keyCode, bool ctrl, bool alt, bool shift);

    // ---- what the container program and tests look at
    bool Initialized() const { return m_bInitialized; }
    bool ReadySignalled() const { return m_bReadySignalled; }
    bool ConfigApplied() const { return m_bConfigApplied; }
    bool DocumentLoaded() const { return m_bDocumentLoaded; }
    std::int16_t PulseCount() const { return m_iPulseCount; }
    CFramework* Framework() const { return m_fw.get(); }
    CFeatureCollection* Features() const { return m_Features.get(); }
    eToolbarCtl* ToolbarControl() const { return EditBar1; }
    frmConfigToolbar* CustomizationDialog() const { return customizeDialog_; }
    DhtmlEditHost* EditingHost() const { return DHTMLEdit1; }
    platform::ui::Timer* InitTimer() const { return tmrInitialization; }
    platform::ui::Timer* DefaultToolbarTimer() const { return TimerDefaultToolbar; }
    platform::ui::ProgressBar* ProgressBar() const { return m_oProgressBar; }
    const std::string& PageHost() const { return m_strPageHost; }
    const std::string& PageLocation() const { return m_strPageLocation; }
    // The cookies put into the cookie store for the page host, "name=value" each.
    const std::vector<std::string>& PageCookies() const { return pageCookies_; }

private:
    // start-up and handshake
    void InitFramework();
    // The editing component is part of this library: there is nothing to register per user.
    void EnsureDhtmlEditRegistered() {}
    void StartDefaultToolbarTimer();
    void DefaultToolbarTick();
    void SignalInitialization(const std::string& reason);
    void StartInitTimer();
    void InitializationTick();
    void AcknowledgePageReady();
    void MarkEditorReady(const std::string& reason);
    bool LoadPendingDocument(const std::string& doc);
    std::int32_t ClientNumber(const std::string& value, std::int32_t defaultValue) const;
    void RaisePage(const std::string& cmd, const std::string& text, std::int32_t data);

    // configuration
    void ApplyConfig(const std::string& config);
    bool OpenConfig(const std::string& config);
    void ShowConfigError();
    // Makes sure the custom-tag feature is loaded and set up, in XML mode.
    void LoadCustomTagFeature();
    void FinishEditorSetup();
    void AttachEditor();
    // The XML service resolves against the editing surface's base URL, and an XmlInfo stored
    // while the custom-tag feature could not take it is handed over now.
    void PrepareXmlService();

    // hosted controls, switches, progress
    platform::ui::UserControl* AddHostedControl(const std::string& name, const std::string& progId);
    bool CreateDhtmlEditor();
    bool CreateToolbarControl();
    void ToolbarControlGone();
    bool CreateSourceView();
    bool CreateProgressBar();
    void RemoveHostedControls(std::int32_t force);
    void PrepareSourceView();
    bool IsAspectEnabled(const std::string& name) const;
    void ApplyPropertyOverride(const std::string& name, std::string& value);
    void AdvanceProgress(bool toMaximum);
    void PositionProgressBar();
    void HideProgressBar();
    void StatusTick();
    void SuspendTimers();
    void RestoreTimers();
    std::int32_t ShowMessage(const std::string& text, std::int32_t style, const std::string& title);
    std::string Localized(const std::string& key, const std::string& fallback) const;

    // tear-down and focus
    void ShutdownEditor(std::int32_t force);
    void ActivateView(std::int16_t mode);
    void FocusActiveView();

    // caret-location watch and toolbar redisplay
    void StartStatusWatch(bool on);
    void RefreshStatusOnMove(bool force);
    void RedisplayToolbars();
    std::int32_t CountVisibleToolbars();
    // The editor context menu: from the source views' keys and clicks, and from the component.
    void CheckContextMenuKey(std::int16_t keyCode, std::int16_t shift);
    void CheckContextMenuClick(std::int16_t button);
    void ShowSourceContextMenu();
    void ShowEditorContextMenu();
    bool OffersRedisplay(std::int32_t count) const;
    std::string RedisplayToolbarsCommand(std::int32_t count) const;
    std::string RedisplayToolbarsCaption(std::int32_t count) const;

    // document members
    bool IsBusy() const { return m_lCommandDepth > 0 || m_bInEvent; }
    void ReturnToWysiwyg();
    void MarkUnmodified();
    void CaptureLocalFiles(std::string& html);

    // persisted properties
    void ApplyStoredProperties();
    void SetPageCookies(const std::string& text, const std::string& url);

    // routing and events
    std::int32_t RouteCommand(std::string& strCmdName, std::string& strTextData, std::int32_t& lData);
    bool ExecControlCommand(std::string& strCmdName, std::string& strTextData, std::int32_t& lData);
    void RefreshStatus();
    void ShowAboutBox();
    void OnStatusChanged();
    void OnToolbarCommand(std::string& cmd, std::string& text, std::int32_t& data);
    void ConnectComponent();
    // The component's keys: the editor's shortcut keys (EditorShortcuts.h) run their commands.
    void OnKeyDown(platform::dom::KeyEvent& key);
    void OnKeyUp(platform::dom::KeyEvent& key);
    void RunShortcutCommand(const char* command);
    // Runs a command given away from the editing view (a bar, a menu, a shortcut of the window)
    // after the keys the user typed into the view before it (EditingComponent::afterInput).
    void AfterTheUsersInput(std::function<void()> command);
    void OnDoubleClick(const platform::dom::ElementPtr& element);

    // toolbars
    void ArrangeControls();
    void ClearToolbars();
    void BuildToolbars(eToolbarCtl& toolbar);
    void BuildDefaultToolbars();
    bool IsWideEnough() const { return Width() > 30; }
    void ResetToolbars();
    void ShowToolbarCustomization();
    // What the toolbar control's customization actions do to the context menu and the saved state.
    void OnUserCustomizeAction(std::int32_t action);

    // document load
    void DocumentComplete();
    void NormalizeEmptyBody();
    void SetXmlMode(bool bOn);
    // The registered "DOMFilter" service, or nothing.
    CDOMFilterService* DOMFilter() const;

    void LowerDepth() {
        if (m_lCommandDepth > 0) --m_lCommandDepth;
    }

    ScrivaneEnvironment env_;

    // held objects
    std::unique_ptr<CFramework> m_fw;
    std::unique_ptr<CFeatureCollection> m_Features;
    DhtmlEditHost* DHTMLEdit1 = nullptr;
    eToolbarCtl* EditBar1 = nullptr;
    ScrivaRTFCtl* SourceViewWrap = nullptr;
    platform::ui::RichTextBox* SourceViewRTF = nullptr;
    platform::ui::ProgressBar* m_oProgressBar = nullptr;
    platform::ui::Timer* tmrInitialization = nullptr;
    platform::ui::Timer* TimerDefaultToolbar = nullptr;
    platform::ui::Timer* TimerStatus = nullptr;
    platform::com::ObjectRef object_;
    // The hosted toolbar control as the hub's menus object drives it.
    std::shared_ptr<CHostedToolbar> hostedToolbar_;
    std::size_t toolbarGoneToken_ = 0;
    // The control's window and the face through which the window hook ends the control when that
    // window is destroyed before the control was ended.
    WindowHandle m_hWnd = 0;
    std::shared_ptr<IHookedControl> hooked_;
    // The customization dialog while it is open: a second request only brings it to the front.
    frmConfigToolbar* customizeDialog_ = nullptr;

    // instance state
    bool m_bInitialized = true;
    bool m_bRaiseEvents = true;
    bool m_bFrameworkStarted = false;
    bool m_bShown = false;
    std::int16_t m_iPulseLimit = 0;
    std::int16_t m_iPulseCount = 0;
    bool m_bPageReady = false;
    bool m_bConfigApplied = false;
    bool m_bEditorReady = false;
    bool m_bReadySignalled = false;
    std::string m_strPendingDoc;
    std::string m_strReadError;
    bool m_bDocumentLoaded = false;
    bool m_bMarkUnmodifiedOnLoad = false;
    bool m_bToolbarEventPending = false;
    bool m_bInEvent = false;
    // The control's own handlers of the component's keys.
    platform::com::EventSource<platform::dom::KeyEvent&>::Token keyDownToken_ = 0, keyUpToken_ = 0;
    platform::com::EventSource<>::Token selectionToken_ = 0;
    // Held while a refresh of the command states after a change of selection waits for the
    // loop's next turn (one at a time); the posted refresh holds it weakly, so that a control
    // gone meanwhile is not touched.
    std::shared_ptr<bool> statusRefreshPosted_;
    std::int32_t m_lCommandDepth = 0;
    std::string m_strAppliedConfig;
    bool m_bPropertiesRead = false;
    bool m_bPublishViewAsSource = false;
    std::string m_strMsgLoadDhtml =
        "The editor was not able to create the DHTML Editor.  Please run the client installation or contact your "
        "system administrator.";
    std::string m_strMsgLoadSource =
        "The editor was not able to create the HTML Source View Editor.  Please run the client installation or "
        "contact your system administrator.";
    std::string m_strMsgLoadToolbar =
        "The editor was not able to create the Toolbar.  Please run the client installation or contact your system "
        "administrator.";
    bool m_bStatusWatch = false;
    bool m_bCaptureFocus = false;
    bool m_bEditorFocused = false;
    bool m_bSourceFocused = false;
    bool m_bToolbarTimerWasOn = false, m_bInitTimerWasOn = false, m_bStatusTimerWasOn = false;
    bool m_bOverrideChecked = false, m_bOverrideEnabled = false;
    bool m_bXmlMode = false;
    bool m_bReadOnlyChanged = false;
    bool m_bBodyNormalized = false;
    bool bToolbarEventRaised = false;
    bool bInPaint = false;
    bool bXmlModeSwitched = false;
    // Where the selection stands: the model has no layout, its ends (or, for a selection of
    // elements, the first and last element and their number) stand for the position on screen.
    struct SelectionSpot {
        const void* node = nullptr;
        long offset = 0;
        const void* endNode = nullptr;
        long endOffset = 0;
        std::size_t controls = 0;
        bool operator==(const SelectionSpot&) const = default;
    };
    SelectionSpot SpotOfSelection();
    // The selection's position last seen by the caret-location watch, and where it stood when a
    // change of selection last refreshed the command states.
    SelectionSpot lastSpot_, refreshedSpot_;

    // page address and cookies
    std::string m_strPageHost, m_strPageLocation, m_strCookieParam, m_strSrcPathParam;
    std::vector<std::string> pageCookies_;
    platform::com::ObjectRef xmlProcessor_;

    // stored property values
    std::string xmlInfo_, baseURL_, srcPath_, locale_, name_, config_ = "0", charSet_, title_, styleSheet_,
        bodyStyle_, wddx_;
    bool readOnly_ = false, hideAboutButton_ = false;
};

// Registers the control's ProgID, and the hosted controls it creates, with a container.
void registerScrivane(platform::ui::ControlHost& host, ScrivaneEnvironment env = {});

}  // namespace scrivane
