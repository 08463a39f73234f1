// Scrivane_properties.cpp - the property members of the script interface: what each get answers,
// what each set stores and applies, the per-user override and the container's notification.
#include "editor/control/Scrivane.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/MediaFeatureFace.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/StyleDeclaration.h"

namespace scrivane {

using steps::Try;

namespace {

// The text of the boolean override: the stored value as "True"/"False", replaced by a per-user
// value; false when the result does not read as a Boolean.
bool ReadOverrideBoolean(const std::string& text, bool& value) {
    // The match is exact and case-sensitive: these spellings and the numbers -1 and 1 read as
    // true, while "TRUE" or " 1" do not.
    if (text == "True" || text == "true" || text == "-1" || text == "1") {
        value = true;
        return true;
    }
    if (text == "False" || text == "false" || text == "0") {
        value = false;
        return true;
    }
    // Any other text leaves value untouched, so the field a setter passes in keeps what was
    // assigned to it before the call.
    return false;
}

// Answers the first title element of the document. When there is none, an empty one is created and
// appended to the head, so reading through this function can change the document; without a head
// the answer is null and callers must test for it.
platform::dom::ElementPtr TitleElement(platform::dom::Document& doc) {
    auto titles = doc.getElementsByTagName("title");
    if (!titles.empty()) return titles.front();
    platform::dom::Element* head = doc.head();
    if (!head) return nullptr;
    auto title = doc.createElement("title");
    head->appendChild(title);
    return title;
}
}  // namespace

// Empty text is ignored, so this setter cannot be used to wipe stored definitions. Other text
// either goes out at once as the command "cmddefinetags" or waits in xmlInfo_ for
// PrepareXmlService.
void Scrivane::XmlInfo(const std::string& v) {
    if (v.empty()) return;
    // Paired with LowerDepth at the end. The return for empty text stands before it, so the count
    // stays balanced.
    ++m_lCommandDepth;
    SetXmlMode(true);
    if (m_Features && m_Features->FeatureExists("customtag") && m_bRaiseEvents && m_fw) {
        // Handed to the custom-tag feature, which loads the definitions; then it reads as empty.
        std::string text = v;
        Try([&] { ApplyPropertyOverride("XmlInfo", text); });
        Try([&] { m_fw->RaiseExecCommand("cmddefinetags", text, 0); });
        // Clearing the stored text keeps PrepareXmlService from handing the same definitions over
        // a second time.
        xmlInfo_.clear();
    } else {
        // Kept until the feature is loaded and page events are allowed.
        xmlInfo_ = v;
        Try([&] { ApplyPropertyOverride("XmlInfo", xmlInfo_); });
    }
    LowerDepth();
}

// InitializationTick calls this after it has allowed page events and before it raises "ready", so
// definitions that were held back can now take the direct path in XmlInfo and are in place when
// the page hears of it.
void Scrivane::PrepareXmlService() {
    if (!m_fw) return;
    // A failing step ends it; the caller goes on.
    Try([&] {
        IXmlService* xml = m_fw->SurfaceFace().XMLService();
        if (!xml) return;
        // The base location is set before the definitions are handed over.
        if (CDhtmlEdit* editor = m_fw->Editor()) xml->BaseLocation(editor->BaseURL());
        if (!xmlInfo_.empty()) {
            // A copy, because the setter clears or overwrites xmlInfo_ while its reference
            // argument is still in use.
            const std::string stored = xmlInfo_;
            XmlInfo(stored);
        }
    });
}

std::string Scrivane::version() const { return "3,1,0,13"; }

// The editor's live address wins over the stored one. The stored value answers when there is no
// hub or editor, when asking fails, or when the live address is empty.
std::string Scrivane::BaseURL() {
    if (!m_bInitialized) return {};
    std::string answer = baseURL_;
    Try([&] {
        if (m_fw)
            if (CDhtmlEdit* editor = m_fw->Editor()) {
                const std::string live = editor->BaseURL();
                if (!live.empty()) answer = live;
            }
    });
    return answer;
}

// The value is stored and overridden first, so the editor receives the per-user address if there
// is one. Without an editing component the value is only kept.
void Scrivane::BaseURL(const std::string& v) {
    if (!m_bInitialized) return;
    baseURL_ = v;
    Try([&] { ApplyPropertyOverride("BaseURL", baseURL_); });
    Try([&] {
        if (m_fw && DHTMLEdit1)
            if (CDhtmlEdit* editor = m_fw->Editor()) editor->BaseURL(baseURL_);
    });
}

// Menus and Toolbars answer the same object of the hub. Menus also asks for a live control; both
// answer null once ShutdownEditor has released the hub.
CTBCreator* Scrivane::Menus() { return m_bInitialized && m_fw ? m_fw->Menus() : nullptr; }
CTBCreator* Scrivane::Toolbars() { return m_fw ? m_fw->Menus() : nullptr; }

// No per-user override is consulted here. The slashes are converted before the hub gets the path,
// so the field and the hub hold the same form.
void Scrivane::SrcPath(const std::string& v) {
    if (!m_bInitialized) return;
    srcPath_ = v;
    modFileFunctions::ToForwardSlashes(srcPath_);
    if (m_fw) m_fw->SrcPath(srcPath_);
    PropertyChanged("SrcPath");
}

// The container is notified before the locale is loaded again, and the toolbar font is adapted
// only after Init has run with the new value.
void Scrivane::Locale(const std::string& v) {
    if (!m_bInitialized) return;
    locale_ = v;
    Try([&] { ApplyPropertyOverride("Locale", locale_); });
    PropertyChanged("Locale");
    // ReloadLocale.
    Try([&] {
        if (!m_fw) return;
        m_fw->Locale()->Init(locale_);
        if (EditBar1) m_fw->Locale()->LocalizeFont(*EditBar1);
    });
}

// Only stores the value; the toolbars are left to DefaultToolbarTick.
void Scrivane::Config(const std::string& v) {
    if (!m_bInitialized) return;
    config_ = v;
    Try([&] { ApplyPropertyOverride("Config", config_); });
    // With the pending flag cleared, the next tick skips the branch that merely announces toolbars
    // and takes the one that applies config_ if no configuration has been applied yet. A timer
    // that is already running is left alone.
    if (TimerDefaultToolbar && !TimerDefaultToolbar->Enabled()) {
        m_bToolbarEventPending = false;
        TimerDefaultToolbar->Enabled(true);
    }
}

std::string Scrivane::CharSet() {
    // The document model carries no character set of its own: the stored value is the answer.
    return charSet_;
}

// The value is stored and overridden even without a hub; only the notification needs one. Empty
// text changes nothing.
void Scrivane::CharSet(const std::string& v) {
    if (v.empty()) return;
    charSet_ = v;
    Try([&] { ApplyPropertyOverride("CharSet", charSet_); });
    if (!m_bInitialized || !m_fw) return;
    PropertyChanged("CharSet");
}

std::string Scrivane::Title() {
    try {
        if (!m_bInitialized || !m_fw || !m_fw->Editor()) return {};
        auto doc = m_fw->Editor()->HtmlDocument();
        if (!doc) return {};
        // Each successful read refreshes title_ from the document, so an edit made there replaces
        // the value last set.
        title_ = doc->title();
        return title_;
    } catch (...) {
        return {};
    }
}

// One try covers all steps, so a failing override skips both the document and the notification,
// although title_ already holds the new text.
void Scrivane::Title(const std::string& v) {
    try {
        if (!m_bInitialized || !m_fw || !m_fw->Editor()) return;
        auto doc = m_fw->Editor()->HtmlDocument();
        if (!doc) return;
        title_ = v;
        ApplyPropertyOverride("Title", title_);
        if (auto title = TitleElement(*doc)) title->setInnerText(title_);
        PropertyChanged("Title");
    } catch (...) {
        platform::com::passOver("the document keeps its title");
    }
}

// The sheet is kept even when the control has no hub yet; everything after the guard needs one.
void Scrivane::StyleSheet(const std::string& v) {
    styleSheet_ = v;
    Try([&] { ApplyPropertyOverride("StyleSheet", styleSheet_); });
    if (!m_bInitialized || !m_fw) return;
    PropertyChanged("StyleSheet");
    Try([&] {
        if (!m_fw->HasEditor()) return;
        CDhtmlEdit* editor = m_fw->Editor();
        // Empty text goes back to the configured sheet. Otherwise the existing sheets are disabled
        // before the new one is linked; the other order would disable the new one too.
        if (styleSheet_.empty()) {
            editor->ApplyConfiguredStyleSheet();
        } else {
            editor->DisableAllStyleSheets();
            editor->LinkStyleSheet(styleSheet_);
        }
        editor->StyleSheetsChanged(true);
    });
    // A return inside the step above leaves only that step, so this event is raised even when
    // there is no editor.
    std::string none;
    Try([&] { m_fw->RaiseFeatureEvent("Standard", "DocRestore", none); });
}

// The body's live style replaces the stored one even when it is empty, unlike BaseURL, where an
// empty live value is passed over.
std::string Scrivane::BodyStyle() {
    std::string answer = bodyStyle_;
    Try([&] {
        if (m_bInitialized && m_fw && m_fw->Editor())
            if (auto doc = m_fw->Editor()->HtmlDocument())
                if (doc->body()) answer = doc->body()->style().cssText();
    });
    return answer;
}

// The text replaces the body's whole inline style; it is not merged with what is there.
void Scrivane::BodyStyle(const std::string& v) {
    bodyStyle_ = v;
    Try([&] { ApplyPropertyOverride("BodyStyle", bodyStyle_); });
    if (!m_bInitialized || !m_fw) return;
    PropertyChanged("BodyStyle");
    Try([&] {
        if (m_fw->Editor())
            if (auto doc = m_fw->Editor()->HtmlDocument())
                if (doc->body()) doc->body()->style().setCssText(bodyStyle_);
    });
}

// Without an editor the answer is false, whatever readOnly_ holds.
bool Scrivane::ReadOnly() {
    try {
        if (!m_bInitialized || !m_fw || !m_fw->HasEditor()) return false;
        readOnly_ = m_fw->Editor()->ReadOnly();
        return readOnly_;
    } catch (...) {
        return false;
    }
}

void Scrivane::ReadOnly(bool v) {
    try {
        if (!m_bInitialized || !m_fw || !m_fw->HasEditor()) return;
        m_bReadOnlyChanged = true;
        readOnly_ = v;
        // The override works on text, so the flag goes out as a word and is read back. Setting
        // true gives "True"; if the per-user value is "0", readOnly_ ends as false and the editor
        // is unlocked.
        std::string text = v ? "True" : "False";
        ApplyPropertyOverride("ReadOnly", text);
        // Unreadable text ends the setter here: the editor, the source view and the container are
        // not told.
        if (!ReadOverrideBoolean(text, readOnly_)) return;
        m_fw->Editor()->ReadOnly(readOnly_);
        if (m_bPropertiesRead && SourceViewWrap) SourceViewWrap->Locked(readOnly_);
        if (!m_bPropertiesRead && SourceViewRTF) SourceViewRTF->Locked(readOnly_);
        PropertyChanged("ReadOnly");
        m_fw->RefreshCommandStatus();
    } catch (...) {
        platform::com::passOver("the editor keeps its read-only state");
    }
}

void Scrivane::WDDX(const std::string& v) {
    wddx_ = v;
    Try([&] { ApplyPropertyOverride("WDDX", wddx_); });
    if (!m_bInitialized) return;
    PropertyChanged("WDDX");
    // The packet's lists feed the media dialogs; a packet the reader cannot take changes nothing more.
    Try([&] {
        // Without a hub the shared instance supplies the reader, so a packet can be read before
        // the framework exists.
        const CEditorClasses& classes = m_fw ? m_fw->Classes() : CEditorClasses::Instance();
        if (classes.WDDXReader) classes.WDDXReader(wddx_);
    });
}

platform::com::ObjectRef Scrivane::MediaFile() {
    try {
        if (!m_bInitialized || !m_fw) return nullptr;
        // Only the media feature keeps a media file: without it there is nothing to answer.
        if (m_Features)
            if (auto media = std::dynamic_pointer_cast<IMediaFeature>(m_Features->Item("mediafiles")))
                return media->MediaFileObject();
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

// The facade is built on first use and kept. It is bound to the hub, which is why ShutdownEditor
// drops it before releasing the hub.
platform::com::ObjectRef Scrivane::XMLProcessor() {
    try {
        if (!m_bInitialized || !m_fw || !DHTMLEdit1) return nullptr;
        // A facade that cannot be bound is dropped; the next call tries again.
        if (!xmlProcessor_ && m_fw->Classes().XMLProcessor) xmlProcessor_ = m_fw->Classes().XMLProcessor(*m_fw);
        return xmlProcessor_;
    } catch (...) {
        return nullptr;
    }
}

void Scrivane::HideAboutButton(bool v) {
    try {
        if (!m_bInitialized || !m_fw) return;
        hideAboutButton_ = v;
        // The same round trip through text as in ReadOnly: the per-user value decides, and
        // unreadable text stops before the menus are touched.
        std::string text = v ? "True" : "False";
        ApplyPropertyOverride("HideAboutButton", text);
        if (!ReadOverrideBoolean(text, hideAboutButton_)) return;
        PropertyChanged("HideAboutButton");
        if (CTBCreator* menus = m_fw->Menus()) {
            if (hideAboutButton_)
                menus->HideAbout();
            else
                menus->ShowAbout();
        }
    } catch (...) {
        platform::com::passOver("the about button keeps its state");
    }
}

}  // namespace scrivane
