// MSWord.h - CMSWord, the feature "msword": the word processor round trip of the document.
//
// Its one command "cmdmsword" is a toolbar toggle. Switched on, the published whole document
// (with a BASE element added when it has none, so relative references resolve there) becomes a
// web document in the word processor and the editor turns read-only; a second send while that
// document is open writes into the same document. When the document closes in the word
// processor, or the toggle is switched off, its HTML comes back: word-processor markup removed
// through the Clean service, references into the word processor's temporary folder made
// absolute, the added BASE element taken out, and the editor editable again. The word processor
// quitting while the document is out leaves the feature idle.
//
// The word processor is platform/word's session, started on the first send; its events reach
// the editor's window thread through the hub's message loop. The hub's picture capture asks the
// same session for its temporary-file folder (the pictures of a round-tripped document lie in
// that session's folder, and another instance of the word processor has a folder of its own):
// without a live session the capture has no word processor and goes on without its first pass.
// Every call into it is guarded: a failing call is passed over. The explicit stops are a word
// processor that cannot be started (the message "Microsoft Word 2000 or later required.") and,
// for the platform's word processor, no display to show its window on (the editor says so); the
// toggle is switched off again in both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/foundation/Feature.h"

namespace platform::word {
class WordSession;
}

namespace scrivane {

class CDhtmlEdit;
class CEditorClasses;

class CMSWord : public IFeature, public std::enable_shared_from_this<CMSWord> {
public:
    using SessionFactory = std::function<std::shared_ptr<platform::word::WordSession>(CFramework&)>;

    CMSWord();
    ~CMSWord() override;

    void AttachFramework(CFramework* framework) override;
    std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) override;
    std::int32_t QueryStatus(std::string& command) override;
    void TerminateReferences() override;

    // Takes the document back from the word processor (the toggle switched off).
    void RetrieveWordDocument();
    // While the document is out in the word processor, the text it holds there is put into the
    // editor (for a save, or before the editor closes); with `close` the document is closed there
    // and the editor is editable again. True when nothing is out or the text came back; false when
    // the word processor did not give it (the editor's text is then the one sent).
    bool TakeBack(bool close);
    // How the word processor is started (the platform's by default, with its window, and only
    // where a display can show it); for tests.
    void Factory(SessionFactory factory) {
        factory_ = std::move(factory);
        platformFactory_ = false;
    }
    const std::shared_ptr<platform::word::WordSession>& Session() const { return word_; }
    // The name of the document out in the word processor; "" when none.
    const std::string& ProjectItem() const { return item_; }
    bool InWord() const { return inWord_; }

    // The editor's text as it goes out: the XML declaration dropped, a BASE element added after
    // the head's start tag when there is none (`added` tells).
    static std::string PrepareText(std::string text, const std::string& base, bool& added);
    // References of the attribute whose value begins ".." made absolute where the file lies in
    // `folder` (by its name or its relative path) or relative to the current folder.
    static void ResolveWordLinkAttribute(std::string& text, const std::string& attribute, const std::string& folder);

private:
    bool SendToWord(CDhtmlEdit& editor);
    bool ConfirmCustomTags(CDhtmlEdit& editor);
    bool StartSession();
    void ReturnDocument(CDhtmlEdit& editor, std::string text);
    void OnDocumentBeforeClose(const std::string& document, const std::string& html);
    void OnQuit();
    void OnStatusChanged();
    bool ProjectItemAlive();
    void ToggleOff();
    void ShowMessage(const std::string& key, const std::string& text, std::int32_t style, const std::string& title);
    std::string ToolTitle();
    void ReleaseReferences();
    void OfferToCapture();

    CFramework* m_fw = nullptr;
    bool offered_ = false;
    std::size_t statusToken_ = 0;
    std::shared_ptr<platform::word::WordSession> word_;
    std::size_t closeToken_ = 0, quitToken_ = 0;
    SessionFactory factory_;
    bool platformFactory_ = true;
    std::string item_;
    bool baseAdded_ = false;
    bool inWord_ = false;
    // Set while the toggle takes the text back itself, so the closing event does not again.
    bool retrieving_ = false;
};

// Plugs the feature in under "msword".
void registerMSWord(CEditorClasses& classes);

}  // namespace scrivane
