// SpellCheck.cpp - the spell check feature's life cycle, settings, commands and states, the
// choice of its dictionary and its messages.
#include "editor/commands/SpellCheck.h"

#include "editor/commands/HunspellDict.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/Registry.h"
#include "platform/win32/UserLocale.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

namespace vb = platform::vb;
namespace dom = platform::dom;
using platform::com::Variant;
using steps::Try;

namespace {
// Must stay in lower case, because ExecCommand looks for it in the lower-cased command name.
// AddContextMenu builds its commands from the same text with a number counted from 1 behind it.
constexpr const char* kSuggestionCommand = "cmdspellingsuggestion";
}

// The names whose buttons OnStatusChanged refreshes; the numbered suggestion commands are not
// among them.
CSpellCheck::CSpellCheck() : m_CommandNames{"cmdspellayt", "cmdspellcheck"} {}

// TerminateReferences may have run the same release before; the second run then finds a null
// framework and empty members.
CSpellCheck::~CSpellCheck() { ReleaseReferences(); }

void CSpellCheck::AttachFramework(CFramework* framework) {
    m_fw = framework;
    if (!m_fw) return;
    // These four events share one signature, so each token can be kept beside its source in one
    // list. DocWashString and StatusChanged have other signatures and keep their tokens apart. The
    // handlers capture this, so every token is needed again in ReleaseReferences.
    m_hubTokens = {
        {&m_fw->DocWash, m_fw->DocWash.connect([this](const std::string&) { OnDocWash(); })},
        {&m_fw->DocRestore, m_fw->DocRestore.connect([this](const std::string&) { OnDocRestore(); })},
        {&m_fw->TimersOff, m_fw->TimersOff.connect([this](const std::string&) { OnTimersOff(); })},
        {&m_fw->TimersOn, m_fw->TimersOn.connect([this](const std::string&) { OnTimersOn(); })},
    };
    m_washStringToken = m_fw->DocWashString.connect([this](const std::string&, std::string& html) { OnDocWashString(html); });
    m_statusToken = m_fw->StatusChanged.connect([this] { OnStatusChanged(); });
}

// The order matters: the handlers are disconnected while m_fw is still set, as they call into this
// object and the tokens mean nothing without their source. A token of 0 was never connected. Each
// hub disconnects in its own Try, so one failure does not keep the others connected.
void CSpellCheck::ReleaseReferences() {
    if (m_fw) {
        for (auto& hub : m_hubTokens) Try([&] { hub.first->disconnect(hub.second); });
        if (m_washStringToken) m_fw->DocWashString.disconnect(m_washStringToken);
        if (m_statusToken) m_fw->StatusChanged.disconnect(m_statusToken);
    }
    m_hubTokens.clear();
    m_washStringToken = m_statusToken = 0;
    m_fw = nullptr;
    m_Dictionary.reset();
    if (m_frmSC) {
        // A failing Unload is ignored, so the form is destroyed by the reset either way.
        Try([&] { m_frmSC->Unload(platform::ui::unloadmode::FormOwner); });
        m_frmSC.reset();
    }
    m_CommandNames.clear();
    m_IgnoreAllWords.reset();
    m_ChangeAllWords.reset();
    m_MenuSuggestions.clear();
    // The cursors share ownership of text ranges in the document; emptying them lets those ranges
    // go.
    m_DialogCursor = {};
    m_BackgroundCursor = {};
    m_SecondPassEnd.reset();
    m_BackgroundStarted = m_HighlightActive = m_DialogRunning = false;
}

bool CSpellCheck::HasEditor() const { return m_fw && m_fw->HasEditor() && !m_fw->Terminated(); }
bool CSpellCheck::Wysiwyg() const { return m_fw && m_fw->IsStateWYSIWYG(); }
// Answers false without an editor and also when the property cannot be read.
bool CSpellCheck::ReadOnly() const {
    bool readOnly = false;
    if (HasEditor()) Try([&] { readOnly = m_fw->Editor()->ReadOnly(); });
    return readOnly;
}

void CSpellCheck::ReadConfig() {
    CConfigStore* config = m_fw ? m_fw->Config() : nullptr;
    if (!config) return;
    config->Feature("features/spellcheck");
    // Only remembered here: the first OnDocRestore runs "cmdspellayt" with 1 and clears it, since
    // a page must be present before it can be walked.
    m_AutoStartPending = vb::CBool(Variant(config->OptionAttribute("autostart", "false", "spellayt")));
    m_ScanDelay = vb::CInt(Variant(config->OptionAttribute("delay", "20", "spellayt")));
    // A delay of 0 counts as not given. With 20, ScanInterval makes the pace after a word (20 + 3)
    // / 4 = 5.75, rounded to 6.
    if (m_ScanDelay == 0) m_ScanDelay = 20;
    m_LanguageID = vb::CLng(Variant(config->FeatureAttribute("langid", "0")));
}

std::int32_t CSpellCheck::QueryStatus(std::string& strCommand) {
    if (strCommand != "cmdspellayt" && strCommand != "cmdspellcheck") return COMMAND_NOTSUPPORTED;
    return Wysiwyg() ? COMMAND_ENABLED : COMMAND_DISABLED;
}

// lData has two meanings: 1 switches check as you type on, and anything above 1 is a language id
// that stays in m_LanguageID. So "cmdspellayt" with 1033 stores the language and then takes the
// else branch, which takes the marks out. Outside the WYSIWYG state nothing is done and the answer
// is 0.
std::int32_t CSpellCheck::ExecCommand(std::string& strCmdName, std::string&, std::int32_t& lData) {
    const std::string name = vb::LCase(strCmdName);
    if (!Wysiwyg()) return 0;
    if (name == "cmdspellcheck") {
        if (lData > 1) m_LanguageID = lData;
        ChooseDictionary();
        SpellCheck();
        return COMMAND_ENABLED;
    }
    if (name == "cmdspellayt") {
        if (lData > 1) m_LanguageID = lData;
        ChooseDictionary();
        if (lData == 1) SpellCheckInBackground(true, m_LanguageID);
        else HideHighlight();
        return COMMAND_ENABLED;
    }
    if (const auto at = name.find(kSuggestionCommand); at != std::string::npos) {
        ChooseDictionary();
        // The number counts from 1: "cmdspellingsuggestion2" gives 2 and takes
        // m_MenuSuggestions[1]. A missing number reads as 0 and is refused, as are fractions and
        // positions past the end of the list that the last AddContextMenu left.
        const double n = vb::Val(name.substr(std::string(kSuggestionCommand).size()));
        if (n >= 1 && n <= static_cast<double>(m_MenuSuggestions.size()) && n == static_cast<long>(n))
            ReplaceSpelling(m_MenuSuggestions[static_cast<std::size_t>(n) - 1]);
        return 0;
    }
    return 0;
}

// ---- the dictionary

void CSpellCheck::ChooseDictionary() {
    // The choice is made once and holds until ReleaseReferences; later commands return here, so a
    // changed configuration is not read again.
    if (m_Dictionary || !m_fw) return;
    m_InternalDictionary = true;
    CConfigStore* config = m_fw->Config();
    std::string second;
    if (config) {
        config->Feature("features/spellcheck");
        const bool suggest = config->OptionSwitch("enabled", true, "spellingsuggestion");
        const std::string max = config->OptionAttribute("max", "4", "spellingsuggestion");
        // With suggestions switched off or a maximum that is no number this is 0, and
        // AddContextMenu then lists no suggestions.
        m_MaxSuggestions = suggest && vb::IsNumeric(Variant(max)) ? vb::CLng(Variant(max)) : 0;
        m_DictionaryProgID = config->FeatureAttribute("dictionary", "", true);
        second = config->FeatureAttribute("dictionary2", "", true);
    }
    auto internal = [&]() -> std::shared_ptr<ISpellCheckDict> {
        // A file given through UserWordFile wins, then the settings root of the hub's user
        // settings, then the default root. The user's locale is only the starting language;
        // ApplyLanguage sets the one to check in.
        std::filesystem::path file = m_UserWordFile ? *m_UserWordFile
                                     : scrivane::UserWordFile(m_fw->Settings() ? m_fw->Settings()->root()
                                                                     : platform::win32::defaultSettingsRoot());
        return std::make_shared<CHunspellDict>(std::move(file), platform::win32::userDefaultLCID());
    };
    // An outside dictionary: made only when the machine's allow-list names its ProgID; one that
    // does not implement the dictionary face raises 13.
    auto outside = [&](const std::string& progID) -> std::shared_ptr<ISpellCheckDict> {
        std::string valueName = "ProgId";
        const CObjectFactory factory = m_Factory                ? *m_Factory
                                       : m_fw->Settings() ? CObjectFactory(m_fw->Settings()->root())
                                                          : CObjectFactory();
        platform::com::ObjectRef made = factory.Create(progID, "", valueName, "spellcheck\\dictionaries");
        if (!made) return nullptr;
        // A null answer means the object was not made, and the caller keeps or takes the editor's
        // own dictionary. An object of the wrong kind is raised out of ChooseDictionary instead.
        auto dict = std::dynamic_pointer_cast<ISpellCheckDict>(made);
        if (!dict) platform::com::raise(platform::com::err::TypeMismatch);
        return dict;
    };
    // Without a configured name the editor's own dictionary comes first, and "dictionary2" is
    // tried only if that one is not valid. If the second cannot be made either, the invalid one
    // stays, so m_Dictionary is set but reports itself unavailable. With a configured name
    // "dictionary2" is not tried.
    if (m_DictionaryProgID.empty()) {
        m_Dictionary = internal();
        if (!m_Dictionary->IsValid()) {
            m_DictionaryProgID = second;
            if (!second.empty())
                if (auto dict = outside(second)) {
                    m_Dictionary = dict;
                    m_InternalDictionary = false;
                }
        }
    } else if (auto dict = outside(m_DictionaryProgID)) {
        m_Dictionary = dict;
        m_InternalDictionary = false;
    } else {
        m_Dictionary = internal();
    }
    // A first answer only: ApplyLanguage asks again once the language is known.
    m_SpellCheckAvailable = IsSpellCheckAvailable();
}

bool CSpellCheck::IsSpellCheckAvailable() {
    bool valid = false;
    if (m_Dictionary) Try([&] { valid = m_Dictionary->IsValid(); });
    return valid;
}

// The language picks the dictionary, so whether spelling can be checked is known only once the
// language is given: a language without a dictionary is reported, never checked as all correct.
bool CSpellCheck::ApplyLanguage(std::int32_t languageID) {
    if (!m_Dictionary) return false;
    // 0 and 1 are no language ids (1 is the "on" value of lData). The document's language is used
    // for this call but not stored in m_LanguageID, so the background walk, which comes here at
    // each restart, follows the language of a newly loaded page.
    const std::int32_t id = languageID > 1 ? languageID : DocumentLanguageID();
    Try([&] { m_Dictionary->LanguageID(id); });
    m_SpellCheckAvailable = IsSpellCheckAvailable();
    return m_SpellCheckAvailable;
}

std::int32_t CSpellCheck::DocumentLanguageID() {
    std::string tag;
    if (HasEditor()) Try([&] {
            auto doc = m_fw->Editor()->HtmlDocument();
            if (!doc) return;
            for (dom::Element* e : {doc->documentElement(), doc->body()}) {
                // The first tag found wins: the root element before the body, and "lang" before
                // "xml:lang" on each.
                if (!e || !tag.empty()) continue;
                tag = e->attribute("lang");
                if (tag.empty()) tag = e->attribute("xml:lang");
            }
        });
    tag = vb::Trim(tag);
    if (!tag.empty()) {
        const std::int32_t lcid = platform::win32::lcidFromLocaleName(tag);
        // The locale found is trusted only if its language is the tag's own: "de-AT" is cut to
        // "de", and the lcid must lead back to "de". A tag "no" may also come back as "nb".
        // Anything else falls through to the user's locale.
        const std::string lang = vb::LCase(tag.substr(0, tag.find_first_of("-_")));
        const std::string known = platform::win32::languageOfLcid(lcid);
        if (known == lang || (lang == "no" && known == "nb")) return lcid;
    }
    return platform::win32::userDefaultLCID();
}

// ---- messages

std::string CSpellCheck::Localize(const std::string& key, const std::string& text) const {
    return Localized(m_fw ? m_fw->Locale() : nullptr, key, text);
}

std::int32_t CSpellCheck::Message(const std::string& key, const std::string& text, std::int32_t style) {
    platform::ui::Prompt* prompt = m_fw ? m_fw->Prompt() : nullptr;
    // 0 means that no message was shown.
    if (!prompt) return 0;
    return modMsgBox::ShowMessageBox(*prompt, Localize(key, text), style, Localize("splCS", "Check Spelling"));
}

void CSpellCheck::ShowUnavailableMessage() {
    platform::ui::Prompt* prompt = m_fw ? m_fw->Prompt() : nullptr;
    if (!prompt) return;
    std::string text = Localize("splNot", "Unable to check spelling.") + "\r\n\r\n";
    text += m_InternalDictionary
                ? Localize("splReq", "No spelling dictionary is installed for the language of this document.")
                : Localize("splReqAlt", "Unable to create special dictionary for this Scrivane installation.");
    modMsgBox::ShowMessageBox(*prompt, text, 48, Localize("splCS", "Check Spelling"));
}

void CSpellCheck::EnsureDialog() {
    // The form is made once, and check as you type needs it too, because its timer lives there.
    // Without a message loop there is no form, and SetTimer then does nothing.
    if (m_frmSC || !m_fw || !m_fw->Loop()) return;
    m_frmSC = std::make_unique<frmSpellCheck>(*m_fw->Loop());
    frmSpellCheck& f = *m_frmSC;
    // Each change the dialog makes is an undo step of its own, though its command runs on while it
    // shows.
    auto asStep = [this](void (CSpellCheck::*change)()) {
        // The member pointer is captured by value, since the handler outlives this call.
        return [this, change] {
            if (HasEditor()) m_fw->Editor()->AsUndoStep([&] { (this->*change)(); });
            else (this->*change)();
        };
    };
    f.cmdChangeClick.connect(asStep(&CSpellCheck::OnChange));
    f.cmdChangeAllClick.connect(asStep(&CSpellCheck::OnChangeAll));
    f.cmdIgnoreClick.connect([this] { OnIgnore(); });
    f.cmdIgnoreAllClick.connect([this] { OnIgnoreAll(); });
    f.UpdateButtons.connect([this] { RefreshDialogButtons(); });
    f.tmrBackgroundTimer.connect([this] { OnTimer(); });
    // Its timer runs only while the form is loaded.
    f.Load();
}

void CSpellCheck::OnStatusChanged() {
    CTBCreator* menus = m_fw ? m_fw->Menus() : nullptr;
    if (!menus) return;
    const bool enabled = Wysiwyg() && !ReadOnly();
    for (const auto& name : m_CommandNames)
        Try([&] {
            if (menus->AllCmdStateInfo().Exists(name)) menus->RequestStatus(name, enabled);
        });
    // Without a registered toggle command the walk is not restarted from here either.
    if (!menus->AllCmdStateInfo().Exists("cmdspellayt")) return;
    auto toggle = [&](bool on) {
        Try([&] {
            if (auto item = menus->CommandItem("cmdspellayt")) item->CmdToggledOn(on);
        });
    };
    if (m_BackgroundStarted) {
        // m_ToggleShown starts at -1, which is neither state, so the first call sets the button
        // whichever way the check stands. After that the button is touched only on a change.
        if (m_ToggleShown != 1) {
            m_ToggleShown = 1;
            toggle(true);
        }
        // Runs on every status change while the check is on, not just when the button changes: it
        // starts the walk again from the top, so edited text is judged anew.
        RestoreHighlight();
    } else if (m_ToggleShown != 0) {
        m_ToggleShown = 0;
        toggle(false);
    }
}

// Each call of the factory makes a feature of its own, so dictionaries and the Ignore All and
// Change All lists are not shared between objects.
void registerSpellCheck(CEditorClasses& classes) {
    classes.AddFeature("spellcheck", [] { return std::make_shared<CSpellCheck>(); });
}

}  // namespace scrivane
