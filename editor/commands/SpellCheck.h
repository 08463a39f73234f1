// SpellCheck.h - CSpellCheck, the feature "spellcheck": the spelling of the document checked word
// by word in the spelling dialog, and checked as the user types, with misspelled words marked and
// their suggestions in the context menu.
//
// Commands: "cmdspellcheck" (the dialog check of the document, or of the selected text first),
// "cmdspellayt" (check as you type on with lData 1, off otherwise) and "cmdspellingsuggestion" +
// a number (the suggestion of that position in the last context menu replaces the marked word).
// A language id above 1 in lData becomes the language of this and later checks; without one
// (langid 0) the document's own language (its lang attribute) is used, else the user's locale.
//
// Words are judged by one dictionary (ISpellCheckDict), chosen at the first command: the outside
// dictionary the configuration names, when the machine's allow-list lets it be made, else the
// editor's own over Hunspell. The word walk runs over the browser's text ranges of the document:
// a word whose immediate parent is an anchor, a number and a word starting with a symbol (or an
// accented letter) are never offered. Ignore All and Change All lists compare without regard to
// case and last as long as the object. Check as you type wraps each rejected word in
// <SPAN id="nvMisspelled" class="nvMisspelled">; the marks go out before every read of the
// document (DocWash) and come back as the walk passes after it (DocRestore), so they never reach
// the HTML the editor hands out. Every step on the document runs with its failures ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/commands/SpellCheckDict.h"
#include "editor/foundation/Feature.h"
#include "editor/foundation/ObjectFactory.h"
#include "editor/foundation/SpellCheckFace.h"
#include "platform/com/EventSource.h"
#include "platform/dom/Element.h"

namespace platform::dom {
class TextRange;
}

namespace scrivane {

class CEditorClasses;
class frmSpellCheck;

// One word walk: the range of the word last returned, whether the next step moves on first, and
// the word last handed to the dictionary; Spare is the walk's copy of the range to look ahead with.
// Shortcuts off, every step goes through the range's general moves: the reading the shortcuts
// inside texts must give.
struct SpellCursor {
    std::shared_ptr<platform::dom::TextRange> Range;
    std::shared_ptr<platform::dom::TextRange> Spare;
    bool Moved = false;
    std::string Word;
    bool Shortcuts = true;
};

class CSpellCheck : public IFeature, public ISpellCheckSettings {
public:
    CSpellCheck();
    ~CSpellCheck() override;

    // IFeature.
    void AttachFramework(CFramework* framework) override;
    std::int32_t ExecCommand(std::string& strCmdName, std::string& strText, std::int32_t& lData) override;
    void AddContextMenu(CContextMenu* contextMenu) override;
    std::int32_t QueryStatus(std::string& strCommand) override;
    void UpdateStatus(CTBCreator*) override {}
    void TerminateReferences() override { ReleaseReferences(); }

    // The dialog check.
    void SpellCheck();
    bool IsSpellCheckAvailable();
    std::int32_t LanguageID() const { return m_LanguageID; }
    void LanguageID(std::int32_t id) { m_LanguageID = id; }
    bool IsInternalDictionary() const { return m_InternalDictionary; }
    bool IsBackgroundSpellCheckStarted() const { return m_BackgroundStarted; }
    platform::dom::ElementPtr SelectedElement();

    // Check as you type.
    void SpellCheckInBackground(bool enabled, std::int32_t languageID);
    void RestoreHighlight();
    void HideHighlight();
    SpellingSuggestions SpellingSuggestionsForSelection();
    void ReplaceSpelling(const std::string& strWord);

    // Internal members.
    void ReadConfig() override;
    static constexpr const char* MarkStyleName = "SPAN.nvMisspelled";
    ISpellCheckDict* Dictionary() const { return m_Dictionary.get(); }
    frmSpellCheck* Dialog() const { return m_frmSC.get(); }
    std::int32_t MaxSuggestions() const { return m_MaxSuggestions; }
    std::int16_t ScanDelay() const { return m_ScanDelay; }
    bool TimersSuspended() const { return m_TimersSuspended; }
    // Where outside dictionaries are looked up and made; by default the allow-list below the
    // settings root of the hub's user settings.
    void ObjectFactory(CObjectFactory factory) { m_Factory = std::move(factory); }
    // The user's own word list of the editor's dictionary; by default below the settings root of
    // the hub's user settings.
    void UserWordFile(std::filesystem::path file) { m_UserWordFile = std::move(file); }
    // The timer's pace after a word: (ScanDelay + 3) / 4, halves to even; 0 where 16 bits overflow.
    static std::int32_t ScanInterval(std::int16_t scanDelay);
    static bool StartsWithSymbol(const std::string& text);
    // The walk's next word after the cursor's range (the range left holding it), passing over what
    // is no word to check (symbols, numbers, links, text that cannot be edited); "" at the end.
    static std::string NextWord(SpellCursor& cursor);
    // The address of the mark's picture as the editing page can load it: a local picture (a file
    // URL or a path) as a data URL, any other address as it is, and so a picture that cannot be read.
    static std::string MarkPictureUrl(const std::string& url);

private:
    void ReleaseReferences();
    void ChooseDictionary();
    // Hands the language to the dictionary and answers whether it can check in it.
    bool ApplyLanguage(std::int32_t languageID);
    std::int32_t DocumentLanguageID();
    void ShowUnavailableMessage();
    std::int32_t Message(const std::string& key, const std::string& text, std::int32_t style);
    std::string Localize(const std::string& key, const std::string& text) const;
    void EnsureDialog();
    bool HasEditor() const;
    bool Wysiwyg() const;
    bool ReadOnly() const;

    // The word walk.
    // From the top: at TopLeftRange(fromWindow); otherwise at the selection's word.
    void StartCursor(SpellCursor& cursor, bool fromTop, bool fromWindow = false);
    bool IsWordAccepted(SpellCursor& cursor, const std::string& word);
    void ReplaceWord(SpellCursor& cursor, const std::string& text);
    std::shared_ptr<platform::dom::TextRange> TopLeftRange(bool window);

    // The dialog.
    void FindNextMisspelling();
    void FillSuggestions();
    bool IsWordEdited() const;
    void RefreshDialogButtons();
    void OnIgnore();
    void OnIgnoreAll();
    void OnChange();
    void OnChangeAll();

    // Check as you type.
    void OnTimer();
    void MarkBackgroundWord(bool misspelled);
    static bool IsMisspelledMark(const platform::dom::Element* element);
    void RemoveMark(platform::dom::ElementPtr element);
    // The marks of checking as one types on every occurrence of the word (without regard to case).
    void UnmarkWord(const std::string& word);
    // Runs a change of the marks or their sheet (the editor present), caught as a step.
    void OwnMarkup(const std::function<void()>& change);
    void AddMarkStyle();
    void DisableMarkStyle();
    void OnDocWash();
    void OnDocRestore();
    void OnDocWashString(std::string& html);
    void OnTimersOff();
    void OnTimersOn();
    void OnStatusChanged();
    void SetTimer(std::int32_t interval, bool enabled);

    CFramework* m_fw = nullptr;
    std::unique_ptr<frmSpellCheck> m_frmSC;
    std::shared_ptr<ISpellCheckDict> m_Dictionary;
    bool m_TimersSuspended = false;
    bool m_DialogRunning = false;
    bool m_SelectionOnly = false;
    bool m_InternalDictionary = false;
    bool m_SpellCheckAvailable = false;
    std::int32_t m_LanguageID = 0;
    SpellCursor m_DialogCursor;
    SpellCursor m_BackgroundCursor;
    std::int32_t m_SavedTimerInterval = 0;
    // Keyed by the word in lower case (so that the keys compare without regard to case).
    std::optional<std::map<std::string, bool>> m_IgnoreAllWords;
    std::optional<std::map<std::string, std::string>> m_ChangeAllWords;
    std::vector<std::string> m_MenuSuggestions;
    bool m_HighlightActive = false, m_BackgroundStarted = false, m_RestartScan = false;
    std::string m_DictionaryProgID;
    bool m_AutoStartPending = false;
    std::int32_t m_MaxSuggestions = 0;
    std::vector<std::string> m_CommandNames;
    std::int16_t m_ToggleShown = -1;
    std::int16_t m_ScanDelay = 20;
    bool m_WholeDocument = false;
    bool m_SecondPass = false;
    std::shared_ptr<platform::dom::TextRange> m_SecondPassEnd;
    bool m_TickBusy = false;

    std::optional<CObjectFactory> m_Factory;
    std::optional<std::filesystem::path> m_UserWordFile;
    std::vector<std::pair<platform::com::EventSource<const std::string&>*, platform::com::EventSource<const std::string&>::Token>> m_hubTokens;
    platform::com::EventSource<const std::string&, std::string&>::Token m_washStringToken = 0;
    platform::com::EventSource<>::Token m_statusToken = 0;
};

// Plugs in the feature "spellcheck".
void registerSpellCheck(CEditorClasses& classes);

}  // namespace scrivane
