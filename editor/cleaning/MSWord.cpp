// MSWord.cpp - the word processor round trip: sending, taking the text back on close or on the
// toggle, the references into the word processor's temporary folder, and the toolbar state.
#include "editor/cleaning/MSWord.h"

#include <filesystem>

#include "editor/cleaning/CleanHtml.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/AutoUploadFace.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MenuCmdStateInfo.h"
#include "editor/foundation/MenuCmdStateList.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "editor/foundation/TBCreator.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/word/WordProcessor.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

namespace {

// Carries the document to the word processor and back, with m_fw, the session word_ and the open
// document's name item_ as shared state. ExecCommand sends through SendToWord or takes the text
// back through RetrieveWordDocument; a close in the word processor arrives at
// OnDocumentBeforeClose, and TakeBack serves callers that need the text in between. These ways
// back meet in ReturnDocument, which cleans the HTML and puts it into the editor. inWord_ says
// that the editor is read-only because of the round trip, and item_ is emptied before a document
// is closed, so its text is not taken twice.
constexpr const char* kCommand = "cmdmsword";
constexpr std::int32_t kNotWordCommand = 0, kWordCommandDone = 3;

std::shared_ptr<platform::word::WordSession> StartPlatformSession(CFramework& fw) {
    platform::word::StartOptions options;
    options.visible = true;
    // Events are posted to the editor's loop, so the handlers run from there and not inside the
    // word processor's call. Without a loop no dispatcher is set.
    if (platform::ui::MessageLoop* loop = fw.Loop())
        options.dispatch = [loop](std::function<void()> event) { loop->Post(std::move(event)); };
    return platform::word::StartWordProcessor(options);
}

// The round trip's session as the hub's capture sees it. It holds the session weakly: the
// feature alone decides how long the word processor lives.
class CaptureWordProcessor : public IWordProcessor {
public:
    explicit CaptureWordProcessor(std::weak_ptr<platform::word::WordSession> session) : session_(std::move(session)) {}
    std::string TemporaryFileFolder() override {
        auto session = session_.lock();
        // The session may have ended since this object was made, so each request checks it again
        // and raises an error instead of returning an empty folder.
        if (!session || !session->Alive())
            platform::com::raise(platform::com::err::CannotCreateObject);
        // The folder is asked for until a non-empty answer comes, which is then kept for later
        // calls.
        if (folder_.empty()) folder_ = session->TemporaryFileFolder();
        return folder_;
    }
    // A document still out in the word processor keeps it running.
    void Quit() override {
        auto session = session_.lock();
        if (session && session->Alive() && session->DocumentCount() == 0) session->Quit();
    }

private:
    std::weak_ptr<platform::word::WordSession> session_;
    std::string folder_;
};

}  // namespace

CMSWord::CMSWord() : factory_(StartPlatformSession) {}

void CMSWord::OfferToCapture() {
    // A factory that is already set stays. offered_ records that this feature set its own, so that
    // ReleaseReferences clears no other.
    if (!m_fw || m_fw->WordProcessorFactory) return;
    std::weak_ptr<CMSWord> self = weak_from_this();
    // weak_from_this is empty unless a shared_ptr owns the feature, which is why this runs on
    // attaching and not in the constructor.
    if (self.expired()) return;
    offered_ = true;
    // The framework keeps this function, so it holds the feature weakly: it neither prolongs the
    // feature's life nor reaches into one that is gone.
    m_fw->WordProcessorFactory = [self]() -> std::shared_ptr<IWordProcessor> {
        auto feature = self.lock();
        if (!feature || !feature->word_ || !feature->word_->Alive()) return nullptr;
        return std::make_shared<CaptureWordProcessor>(feature->word_);
    };
}

CMSWord::~CMSWord() { ReleaseReferences(); }

void CMSWord::AttachFramework(CFramework* framework) {
    m_fw = framework;
    if (m_fw) statusToken_ = m_fw->StatusChanged.connect([this] { OnStatusChanged(); });
    OfferToCapture();
}

void CMSWord::TerminateReferences() { ReleaseReferences(); }

// Runs from TerminateReferences and again from the destructor. The second run finds the token, the
// session and m_fw already reset and does nothing more. The session's events are disconnected
// before Quit, so that quitting cannot call back into a feature being taken down.
void CMSWord::ReleaseReferences() {
    if (m_fw && statusToken_) Try([&] { m_fw->StatusChanged.disconnect(statusToken_); });
    statusToken_ = 0;
    if (m_fw && offered_) m_fw->WordProcessorFactory = nullptr;
    offered_ = false;
    item_.clear();
    if (word_) {
        word_->DocumentBeforeClose.disconnect(closeToken_);
        word_->Quitting.disconnect(quitToken_);
        Try([&] {
            if (word_->Alive() && word_->DocumentCount() == 0) word_->Quit();
        });
        word_.reset();
    }
    m_fw = nullptr;
}

std::int32_t CMSWord::ExecCommand(std::string& cmdName, std::string&, std::int32_t& data) {
    cmdName = vb::LCase(cmdName);
    if (!m_fw || !m_fw->IsStateWYSIWYG() || cmdName != kCommand) return kNotWordCommand;
    // A value below 1 means the toggle was switched off, and 1 or more that it was switched on. A
    // send that fails or is declined still returns kWordCommandDone, with the toggle put back by
    // ToggleOff.
    if (data < 1) {
        if (m_fw->HasEditor()) Try([&] { m_fw->Editor()->ReadOnly(false); });
        inWord_ = false;
        Try([&] { m_fw->RefreshCommandStatus(); });
        RetrieveWordDocument();
    } else if (m_fw->HasEditor() && SendToWord(*m_fw->Editor())) {
        Try([&] { m_fw->Editor()->ReadOnly(true); });
        // Set before the refresh, because OnStatusChanged keeps the command enabled on a read-only
        // editor just while inWord_ is true.
        inWord_ = true;
        Try([&] { m_fw->RefreshCommandStatus(); });
    } else {
        ToggleOff();
    }
    return kWordCommandDone;
}

std::int32_t CMSWord::QueryStatus(std::string& command) {
    if (command != kCommand) return COMMAND_NOTSUPPORTED;
    return m_fw && m_fw->IsStateWYSIWYG() ? COMMAND_ENABLED : COMMAND_DISABLED;
}

void CMSWord::ToggleOff() {
    if (!m_fw || !m_fw->Menus()) return;
    Try([&] {
        if (auto item = m_fw->Menus()->CommandItem(kCommand)) item->CmdToggledOn(false);
    });
}

std::string CMSWord::ToolTitle() {
    // Stays the title when there are no menus or no such item, or when reading the tooltip fails.
    // An empty tooltip gives way to the caption.
    std::string title = "MS Word";
    if (m_fw && m_fw->Menus())
        Try([&] {
            if (auto item = m_fw->Menus()->CommandItem(kCommand)) {
                title = item->CmdToolTipText();
                if (title.empty()) title = item->CmdCaption();
            }
        });
    return title;
}

void CMSWord::ShowMessage(const std::string& key, const std::string& text, std::int32_t style,
                          const std::string& title) {
    if (!m_fw || !m_fw->Prompt()) return;
    const std::string shown = m_fw->Locale() ? m_fw->Locale()->LocalizeString(key, text) : text;
    modMsgBox::ShowMessageBox(*m_fw->Prompt(), shown, style, title);
}

bool CMSWord::ConfirmCustomTags(CDhtmlEdit& editor) {
    // Starts as true, so a missing filter, a missing prompt or a failing call lets the send go on.
    // An answer other than Yes is what stops it.
    bool go = true;
    Try([&] {
        auto filter = std::dynamic_pointer_cast<CDOMFilterService>(m_fw->ServiceClass("DOMFilter"));
        if (!filter || !filter->CustomTags()) return;
        // The editing document holds its custom tags protected already: ask whether it holds any.
        if (!filter->CustomTags()->HasProtectedTags(editor.RawDocument())) return;
        const std::string text =
            "This content contains tags that Microsoft Word may not recognize.  MS Word may corrupt the content, "
            "introduce invalid tags, or may not display it at all.\r\nDo you want to continue?";
        const std::string shown = m_fw->Locale() ? m_fw->Locale()->LocalizeString("sWordXmlWarn", text) : text;
        if (!m_fw->Prompt()) return;
        go = modMsgBox::ShowMessageBox(*m_fw->Prompt(), shown, platform::ui::mb::YesNo, ToolTitle()) ==
             platform::ui::button::Yes;
    });
    return go;
}

std::string CMSWord::PrepareText(std::string text, const std::string& base, bool& added) {
    added = false;
    const long decl = vb::InStr(1, text, "<?xml", vb::CompareMode::Text);
    if (decl > 0) {
        // Positions count from 1. In <?xml version="1.0"?><html> the "?>" is found at 20, so the
        // text from 22 on, <html>, is kept. Anything before the declaration goes with it.
        const long end = vb::InStr(decl, text, "?>");
        if (end > 0) text = vb::Mid(text, end + 2);
    }
    if (modParseHtml::FindStartTag(1, text, "base") == 0) {
        const long head = modParseHtml::FindStartTag(1, text, "head");
        if (head > 0) {
            const long end = modParseHtml::FindTagEnd(head, text);
            if (end > 0) {
                // For <html><head><title> the head tag runs from 7 to 12, and the BASE element
                // goes between 12 and 13. A text without a head gets none, and `added` stays
                // false.
                text = vb::Left(text, end) + "<BASE HREF=\"" + base + "\">" + vb::Mid(text, end + 1);
                added = true;
            }
        }
    }
    return text;
}

bool CMSWord::StartSession() {
    // A live session is used again with its events still connected. One that has ended is dropped
    // and a new one started.
    if (word_ && word_->Alive()) return true;
    word_.reset();
    // The person edits the document in the word processor's window: where none can be shown the
    // document stays here, and the editor says why.
    if (platformFactory_ && !platform::word::DisplayAvailable()) {
        ShowMessage("sWordNoWindow",
                    "The word processor cannot show its window here: there is no display to show it on. The "
                    "document stays in the editor.",
                    platform::ui::mb::OK | platform::ui::mb::IconExclamation, ToolTitle());
        return false;
    }
    try {
        word_ = factory_(*m_fw);
    } catch (...) {
        word_.reset();
    }
    bool usable = false;
    if (word_) {
        // A version that cannot be read is a word processor that cannot be driven.
        Try([&] { usable = vb::Val(word_->Version()) > 0; });
    }
    if (!usable) {
        // A word processor that did start but cannot be used is told to quit, so that it is not
        // left running.
        if (word_) Try([&] { word_->Quit(); });
        word_.reset();
        ShowMessage("loadMSW", "Microsoft Word 2000 or later required.", platform::ui::mb::OK, "");
        return false;
    }
    // Connected once the session is known to be usable. The handlers capture `this`, so the tokens
    // must be kept for ReleaseReferences to disconnect them before the feature goes.
    closeToken_ = word_->DocumentBeforeClose.connect(
        [this](const std::string& doc, const std::string& html) { OnDocumentBeforeClose(doc, html); });
    quitToken_ = word_->Quitting.connect([this] { OnQuit(); });
    return true;
}

bool CMSWord::SendToWord(CDhtmlEdit& editor) {
    // Belongs to the text sent last. PrepareText sets it again below, and ReturnDocument relies on
    // it to know whether a BASE element has to come out.
    baseAdded_ = false;
    std::string base = editor.BaseURL();
    if (base.empty()) {
        base = "[ScrivanePath]";
        m_fw->QualifyPath(base);
    }
    // The question and the read come before StartSession, so a declined or unreadable document
    // does not start the word processor.
    if (!ConfirmCustomTags(editor)) return false;
    std::string text;
    // A read that fails would send another text, which would come back over the document.
    bool read = false;
    Try([&] { read = editor.RetrieveWholePub(text); });
    if (!read) {
        ShowMessage("sWordReadErr", "The document could not be read from the editor; it was not sent.",
                    platform::ui::mb::OK, ToolTitle());
        return false;
    }
    text = PrepareText(std::move(text), base, baseAdded_);
    if (!StartSession()) return false;
    bool sent = false;
    // ProjectItemAlive empties item_ when the document is no longer open, and the other branch
    // then creates a new one and stores its name.
    if (ProjectItemAlive()) {
        Try([&] {
            word_->SetDocumentHtml(item_, text);
            sent = true;
        });
    } else {
        Try([&] {
            item_ = word_->NewWebDocument(text);
            sent = true;
        });
    }
    if (!sent) return false;
    // Bringing the window forward is optional: the text is already there, so a failure here does
    // not turn the send into a failed one.
    Try([&] { word_->Activate(item_); });
    m_fw->SkipFocusRestore = true;
    return true;
}

bool CMSWord::ProjectItemAlive() {
    if (item_.empty() || !word_) return false;
    bool alive = false;
    // A failing query counts as a closed document. The name is forgotten as well, so callers must
    // copy item_ beforehand if they need it after a false answer.
    if (!Try([&] { alive = word_->IsOpen(item_); }) || !alive) item_.clear();
    return alive;
}

void CMSWord::ResolveWordLinkAttribute(std::string& text, const std::string& attribute, const std::string& folderIn) {
    namespace fs = std::filesystem;
    // With the slash appended and backslashes turned, "C:\Temp" becomes "C:/Temp/", ready to have
    // a file name joined to it.
    std::string folder = folderIn + "/";
    long count = 0;
    modStringFunctions::ReplaceAll(folder, "\\", "/", false, count);
    const std::string pattern = attribute + "=\"..";
    for (long at = vb::InStr(1, text, pattern); at > 0; at = vb::InStr(at + vb::Len(pattern), text, pattern)) {
        // The attribute is read from the nearest "<" before the match, which is taken as the start
        // of its tag.
        const long open = vb::InStrRev(text, "<", at);
        if (open <= 0) return;
        std::string value = modParseHtml::GetAttribute(text, attribute, open);
        if (value.empty() || vb::Left(value, 2) != "..") continue;
        const std::string old = value;
        modStringFunctions::ReplaceAll(value, "\\", "/", false, count);
        // "../x/image001.png" splits into the part "../x/" and the name "image001.png". In the
        // folder "C:/Temp/" the file is looked for as "C:/Temp/image001.png", then as
        // "C:/Temp/../x/image001.png", and last as the value itself, relative to the current
        // folder.
        const long slash = vb::InStrRev(value, "/");
        const std::string part = slash > 0 ? vb::Left(value, slash) : std::string();
        const std::string name = slash > 0 ? vb::Mid(value, slash + 1) : value;
        std::string resolved;
        if (modFileFunctions::FileExists(folder + name)) resolved = folder + name;
        else if (modFileFunctions::FileExists(folder + part + name)) resolved = folder + part + name;
        else resolved = value;
        // A reference whose file is found in none of the three places stays as it was.
        if (modFileFunctions::FileExists(resolved)) {
            std::error_code ec;
            const fs::path absolute = fs::weakly_canonical(fs::absolute(resolved, ec), ec);
            // The path calls report through the error code instead of throwing. On an error the
            // path found above is used without being made canonical.
            if (!ec) resolved = absolute.string();
            // Replaces the value wherever it occurs in the text, so further references to the same
            // file are resolved along with this one.
            modStringFunctions::ReplaceAll(text, old, resolved, false, count, vb::CompareMode::Text);
        }
    }
}

void CMSWord::ReturnDocument(CDhtmlEdit& editor, std::string text) {
    auto clean = std::dynamic_pointer_cast<CCleanHtml>(m_fw->ServiceClass("Clean"));
    // Each step is guarded on its own, so a failure in cleaning or resolving still lets the text
    // reach the editor.
    if (clean) Try([&] { clean->RemoveWord2000Content(text, true); });
    if (word_) {
        std::string folder;
        // The folder comes from the running session, so callers return the text before they close
        // the document or quit.
        if (Try([&] { folder = word_->TemporaryFileFolder(); }))
            Try([&] {
                ResolveWordLinkAttribute(text, "src", folder);
                ResolveWordLinkAttribute(text, "href", folder);
            });
    }
    if (baseAdded_) {
        const long at = modParseHtml::FindStartTag(1, text, "base");
        if (at > 0) {
            const long end = modParseHtml::FindTagEnd(at, text);
            if (end > 0) text = vb::Left(text, at - 1) + vb::Mid(text, end + 1);
        }
        // Cleared so that a later return does not take out a BASE element that belongs to the
        // document itself.
        baseAdded_ = false;
    }
    Try([&] { editor.InsertWholeHTML(text, WholeDocument::Edit); });
    Try([&] { editor.CheckHtml(); });
}

void CMSWord::OnDocumentBeforeClose(const std::string& document, const std::string& html) {
    if (!m_fw) return;
    if (m_fw->HasEditor()) Try([&] { m_fw->Editor()->ReadOnly(false); });
    inWord_ = false;
    Try([&] { m_fw->RefreshCommandStatus(); });
    if (!m_fw->HasEditor()) return;
    // When events are posted to the loop, this one can arrive after retrieving_ is false again.
    // The emptied item_ then still keeps the text from being returned a second time.
    if (!retrieving_ && !item_.empty() && document == item_) {
        item_.clear();
        ReturnDocument(*m_fw->Editor(), html);
    }
    ToggleOff();
}

void CMSWord::RetrieveWordDocument() {
    if (!word_ || !m_fw) return;
    if (m_fw->HasEditor()) Try([&] { m_fw->Editor()->ReadOnly(false); });
    Try([&] { m_fw->RefreshCommandStatus(); });
    if (ProjectItemAlive()) {
        // The text is taken here, before the close, so the editor has it when the toggle returns.
        std::string html;
        const bool read = Try([&] { html = word_->DocumentHtml(item_); });
        // Close needs the name after item_ has been emptied, hence the copy.
        const std::string doc = item_;
        item_.clear();
        if (read && m_fw->HasEditor()) ReturnDocument(*m_fw->Editor(), html);
        retrieving_ = true;
        Try([&] { word_->Close(doc); });
        retrieving_ = false;
    }
    Try([&] {
        // Documents still open in the session keep the word processor running.
        if (word_ && word_->Alive() && word_->DocumentCount() == 0) word_->Quit();
    });
}

bool CMSWord::TakeBack(bool close) {
    if (!inWord_) return true;
    // These failures leave inWord_ and the read-only state as they are, so the caller can decide
    // what to do with the text still in the editor.
    if (!m_fw || !m_fw->HasEditor() || !word_ || !ProjectItemAlive()) return false;
    std::string html;
    if (!Try([&] { html = word_->DocumentHtml(item_); })) return false;
    // Text changed in the word processor is a change of the document, not yet saved.
    std::string before;
    Try([&] { before = m_fw->Editor()->RawDocument(); });
    // The destructor runs on both returns below, after ReturnDocument has written the text, and
    // marks the document modified if it differs from the copy taken before. Its calls are guarded
    // because an exception must not leave a destructor.
    struct Changed {
        CDhtmlEdit& editor;
        const std::string& before;
        ~Changed() {
            Try([&] {
                if (editor.RawDocument() != before) editor.MarkModified();
            });
        }
    } changed{*m_fw->Editor(), before};
    if (close) {
        // As the toggle switched off: the text back, the document closed there, the editor editable.
        inWord_ = false;
        const std::string doc = item_;
        item_.clear();
        Try([&] { m_fw->Editor()->ReadOnly(false); });
        ReturnDocument(*m_fw->Editor(), html);
        retrieving_ = true;
        Try([&] { word_->Close(doc); });
        retrieving_ = false;
        ToggleOff();
        Try([&] { m_fw->RefreshCommandStatus(); });
        Try([&] {
            if (word_ && word_->Alive() && word_->DocumentCount() == 0) word_->Quit();
        });
        return true;
    }
    // The document stays out: the editor, still read-only, holds what the word processor holds.
    CDhtmlEdit& editor = *m_fw->Editor();
    const bool readOnly = editor.ReadOnly();
    Try([&] { editor.ReadOnly(false); });
    // ReturnDocument clears the flag, but the document still open in the word processor keeps its
    // added BASE element. Putting the flag back lets the next return remove it again.
    const bool added = baseAdded_;
    ReturnDocument(editor, html);
    baseAdded_ = added;
    Try([&] { editor.ReadOnly(readOnly); });
    return true;
}

void CMSWord::OnQuit() {
    // No text is fetched here, so the editor keeps what it held before the word processor quit.
    item_.clear();
    if (inWord_ && m_fw) {
        // The document went with the word processor: the editor is editable again.
        if (m_fw->HasEditor()) Try([&] { m_fw->Editor()->ReadOnly(false); });
        inWord_ = false;
        ToggleOff();
        Try([&] { m_fw->RefreshCommandStatus(); });
    }
    if (word_) {
        word_->DocumentBeforeClose.disconnect(closeToken_);
        word_->Quitting.disconnect(quitToken_);
    }
    // The session may be raising this very event: it is dropped once the event is over.
    if (m_fw && m_fw->Loop()) {
        // Moving empties word_ at once, so the rest of the feature sees no session, while the
        // posted function holds the last step of its life until the loop has run it.
        auto keep = std::move(word_);
        m_fw->Loop()->Post([keep] {});
    } else {
        word_.reset();
    }
}

void CMSWord::OnStatusChanged() {
    if (!m_fw || !m_fw->HasEditor() || !m_fw->Menus()) return;
    CDhtmlEdit* editor = m_fw->Editor();
    const bool xml = editor->IsXmlDocument();
    CTBCreator& menus = *m_fw->Menus();
    if (!menus.AllCmdStateInfo().Exists(kCommand)) return;
    CMenuCmdStateInfo& state = *menus.AllCmdStateInfo().Item(kCommand);
    if (xml) {
        state.Disable();
        Try([&] {
            if (auto item = menus.CommandItem(kCommand)) item->CmdGray(true);
        });
        return;
    }
    // A read-only editor normally disables the command. While the document is out, the read-only
    // state comes from the feature itself, and the command must stay enabled so that it can be
    // switched off.
    if (m_fw->IsStateWYSIWYG() && (!editor->ReadOnly() || inWord_)) state.Enable();
    else state.Disable();
    // The button shows as pressed just while a document name is held and its session is alive.
    const bool alive = !item_.empty() && word_ && word_->Alive();
    Try([&] {
        if (auto item = menus.CommandItem(kCommand)) item->CmdToggledOn(alive);
    });
}

void registerMSWord(CEditorClasses& classes) {
    // Created with make_shared, which gives OfferToCapture the weak reference it needs.
    classes.AddFeature("msword", [] { return std::make_shared<CMSWord>(); });
}

}  // namespace scrivane
