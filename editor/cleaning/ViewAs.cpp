// ViewAs.cpp - the view-as feature's state, its configuration and the two switches between the
// WYSIWYG view and a source view.
#include "editor/cleaning/ViewAs.h"

#include "editor/cleaning/CleanHtml.h"
#include "editor/cleaning/HideHTML.h"
#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/StyleBlock.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmViewAsProperties.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/DhtmlEditServices.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/ViewAsStateInfo.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

namespace {

// The view commands: the flags they set and the clean command on the way into the source view.
struct ViewCommand {
    // Names are in lower case because FindViewCommand lowers its input before comparing; a capital
    // letter in a row would never match.
    const char* name;
    int quality;  // the form flag: Raw, Wysiwyg, Minimal, CleanHtml, Xhtml as the enum orders them
    // True for the body, false for the whole document. The WYSIWYG row has false, so a switch back
    // to the page stores VIEW_WHOLE as its quantity.
    bool body;
    // Empty when the view has no clean command of its own; CleanCommandFor then answers
    // "cmdclean".
    const char* clean;
};
constexpr ViewCommand kViewCommands[] = {
    {"cmdviewaswysiwyg", 1, false, ""},
    {"cmdviewasbodyraw", 0, true, "cmdcleanraw"},
    {"cmdviewaswholeraw", 0, false, "cmdcleanraw"},
    {"cmdviewasbodyminimal", 2, true, "cmdcleanminimal"},
    {"cmdviewaswholeminimal", 2, false, "cmdcleanminimal"},
    {"cmdviewasbodycleanhtml", 3, true, "cmdcleancleanhtml"},
    {"cmdviewaswholecleanhtml", 3, false, "cmdcleancleanhtml"},
    {"cmdviewasbodyxhtml", 4, true, "cmdcleanxhtml"},
    {"cmdviewaswholexhtml", 4, false, "cmdcleanxhtml"},
};

// Finds the row whatever the case of the name, or null for a name that is no view command. The
// table is constant, so the returned pointer stays valid.
const ViewCommand* FindViewCommand(const std::string& command) {
    const std::string lower = vb::LCase(command);
    for (const auto& c : kViewCommands)
        if (lower == c.name) return &c;
    return nullptr;
}

// The length of "<html><body>&nbsp;</body></html>", the least whole document.
constexpr long kMinimalDocument = 32;

}  // namespace

const std::array<const char*, 21>& CViewAs::CommandList() {
    // The size 21 is part of the type here and in the header. With fewer names than that the last
    // entries would be null, and the constructor, which copies the list into strings, would fail
    // on them.
    static const std::array<const char*, 21> list = {
        "cmdclean",      "cmdviewaswysiwyg",     "cmdviewashtml",          "cmdviewasproperties",
        "cmdfind",       "cmdfindreplace",       "cmdfindnext",            "cmdcut",
        "cmdcopy",       "cmdpaste",             "cmdpastetext",           "cmdundo",
        "cmdredo",       "cmddelete",            "cmdselectall",           "cmdviewasbodyminimal",
        "cmdviewaswholeminimal", "cmdviewasbodycleanhtml", "cmdviewaswholecleanhtml", "cmdviewasbodyxhtml",
        "cmdviewaswholexhtml"};
    return list;
}

CViewAs::CViewAs() : commands_(CommandList().begin(), CommandList().end()) {}

CViewAs::~CViewAs() { ReleaseReferences(); }

void CViewAs::AttachFramework(CFramework* framework) {
    m_fw = framework;
    // The callback holds this object's address, so the token is kept for ReleaseReferences to
    // disconnect before the object goes.
    if (m_fw) statusToken_ = m_fw->StatusChanged.connect([this] { OnStatusChanged(); });
}

void CViewAs::TerminateReferences() { ReleaseReferences(); }

// Runs from TerminateReferences and again from the destructor, so each step must bear a second
// pass: pointers are tested and the token is zeroed. The hub pointer is cleared last because the
// disconnect needs it.
void CViewAs::ReleaseReferences() {
    if (m_fw && statusToken_) Try([&] { m_fw->StatusChanged.disconnect(statusToken_); });
    statusToken_ = 0;
    source_.reset();
    clean_.reset();
    hide_.reset();
    // A dialog is unloaded before it is freed, under its own guard, so that a failing unload does
    // not stop the rest of the release.
    if (m_frmFR) Try([&] { m_frmFR->Unload(); });
    m_frmFR.reset();
    if (prefs_) Try([&] { prefs_->Unload(); });
    prefs_.reset();
    prefsLoaded_ = false;
    commands_.clear();
    m_fw = nullptr;
}

void CViewAs::Init(std::shared_ptr<CCleanHtml> clean) {
    clean_ = std::move(clean);
    hide_ = clean_ ? clean_->HideHtml() : nullptr;
}

void CViewAs::TakeCleanService() {
    // A service given through Init is kept. If the hub's service is not a CCleanHtml the cast
    // gives null, and the next switch asks again.
    if (clean_ || !m_fw) return;
    Try([&] { Init(std::dynamic_pointer_cast<CCleanHtml>(m_fw->ServiceClass("Clean"))); });
}

void CViewAs::RestoreDoc(std::string& text) const {
    if (hide_) hide_->RestoreDoc(text);
}

bool CViewAs::ReadOnly() const {
    bool on = false;
    if (m_fw && m_fw->HasEditor()) Try([&] { on = m_fw->Editor()->ReadOnly(); });
    return on;
}

void CViewAs::ReadConfiguration(std::string& mode, std::string& publish, bool* unicode) {
    // The defaults are written first, so an early return or a failing lookup still leaves the
    // caller a usable form: "body" with "cleanhtml" names the view "cmdviewasbodycleanhtml".
    mode = "body";
    publish = "cleanhtml";
    if (unicode) *unicode = false;
    if (!m_fw || !m_fw->Config()) return;
    Try([&] {
        CConfigStore& store = *m_fw->Config();
        // Selecting a section and reading its name back tells whether the configuration has it;
        // without a "viewas" section the defaults stand.
        store.Feature("viewas");
        if (store.Feature() != "viewas") return;
        mode = store.FeatureAttribute("mode", "body");
        publish = store.FeatureAttribute("publish", "cleanhtml");
        if (unicode) *unicode = store.FeatureSwitch("unicode", false);
    });
}

void CViewAs::ResolveViewCommand(std::string& command) {
    const std::string lower = vb::LCase(command);
    if (lower != "cmdviewashtml" && lower != "cmdviewasraw") return;
    std::string mode, publish;
    ReadConfiguration(mode, publish);
    // With mode "body" and publish "cleanhtml", "cmdviewashtml" becomes "cmdviewasbodycleanhtml"
    // and "cmdviewasraw" becomes "cmdviewasbodyraw". The configured words must join into a name of
    // the table, or the later lookups find no view.
    command = "cmdviewas" + mode + (lower == "cmdviewashtml" ? publish : std::string("raw"));
}

std::string CViewAs::CleanCommandFor(const std::string& command) {
    const ViewCommand* c = FindViewCommand(command);
    return c && *c->clean ? c->clean : "cmdclean";
}

bool CViewAs::IsViewCommand(const std::string& command) const { return FindViewCommand(command) != nullptr; }

bool CViewAs::IsSourceForm(const std::string& command) const {
    const ViewCommand* c = FindViewCommand(command);
    return c && c->quality != Wysiwyg;
}

void CViewAs::SetViewFlags(const std::string& command) {
    // Clearing first leaves exactly one form flag and one of Body and Whole after a known command.
    // An unknown name leaves all of them false: StoreViewQuality then writes nothing, while
    // StoreViewQuantity writes VIEW_WHOLE.
    flags_.fill(false);
    const ViewCommand* c = FindViewCommand(command);
    if (!c) return;
    // The table's quality number is used directly as an index, so the order of the Flag enum and
    // the numbers in the table must change together.
    flags_[c->quality] = true;
    flags_[c->body ? Body : Whole] = true;
}

void CViewAs::StoreViewQuality() {
    if (!m_fw) return;
    // The hub's numbers are not the flag indexes: Minimal, CleanHtml and Xhtml are flags 2, 3 and
    // 4 but are stored as 3, 4 and 5.
    if (flags_[Wysiwyg]) m_fw->ViewQuality(VIEW_WYSIWYG);
    else if (flags_[Minimal]) m_fw->ViewQuality(3);
    else if (flags_[CleanHtml]) m_fw->ViewQuality(4);
    else if (flags_[Xhtml]) m_fw->ViewQuality(5);
    else if (flags_[Raw]) m_fw->ViewQuality(VIEW_RAW);
}

void CViewAs::StoreViewQuantity() {
    if (m_fw) m_fw->ViewQuantity(flags_[Body] ? VIEW_BODY : VIEW_WHOLE);
}

bool CViewAs::AttachSourceView() {
    if (!m_fw || !m_fw->HasEditor()) return false;
    auto control = m_fw->SourceView();
    if (!control) return false;
    // The wrapper is made anew only when the hub hands out another control; otherwise the bound
    // one and its two callbacks are kept across switches.
    if (!source_ || source_->Control() != control)
        source_ = std::make_unique<SourceBox>(
            control, [this] { MarkSourceChanged(); },
            [this](std::int16_t key, std::int16_t shift) { HandleSourceKeyUp(key, shift); });
    // The box takes the editor's top and left once, on the first binding, and stays hidden until
    // ShowSource has filled it.
    if (!placed_) {
        placed_ = true;
        CDhtmlEdit* editor = m_fw->Editor();
        Try([&] { source_->Top(editor->EditorTop()); });
        Try([&] { source_->Left(editor->EditorLeft()); });
        Try([&] { source_->Visible(false); });
    }
    return true;
}

void CViewAs::LoadPreferences() {
    if (prefsLoaded_ || !m_fw) return;
    Try([&] {
        prefs_ = std::make_unique<frmViewAsProperties>(m_fw->Loop());
        m_fw->LoadForm(*prefs_);
        prefs_->Init(this);
        // Set only after the form was made, loaded and initialised, so a failure in between lets
        // the next switch try again with a new form.
        prefsLoaded_ = true;
    });
}

void CViewAs::ApplySourceFormat() {
    if (!prefs_) return;
    if (source_) Try([&] { source_->Untracked([&] { prefs_->ApplySourceFormat(); }); });
    else Try([&] { prefs_->ApplySourceFormat(); });
}

void CViewAs::ShowSource(const std::string& command) {
    TakeCleanService();
    AttachSourceView();
    LoadPreferences();
    SetViewFlags(command);
    const std::string cleanCommand = CleanCommandFor(command);
    if (!source_ || !m_fw || !m_fw->HasEditor()) return;
    CDhtmlEdit* editor = m_fw->Editor();

    std::string text;
    // The hub still describes the view being left, since its state is written at the end. From the
    // page the text is read out of the editor; from another source view it is taken from the box,
    // so that the form changes without a trip through the page.
    if (m_fw->IsStateWYSIWYG()) {
        Try([&] { editor->SaveUndoSnapshot(); });
        Try([&] {
            std::string data;
            m_fw->RaiseFeatureEvent("standard", "DocWash", data);
        });
        Try([&] { text = editor->ReadDocumentHtml(); });
        // The old place is dropped first, so a failing lookup leaves no caret from an earlier
        // switch for ShowWysiwyg to use.
        pageCaret_.reset();
        Try([&] {
            if (auto doc = editor->HtmlDocument()) pageCaret_ = PlaceOfCaret(*doc);
        });
    } else {
        text = source_->Text();
        // IsStateBody speaks of the old view and flags_ of the new one: going from body to whole,
        // the text lacks its head and foot and gets them back here.
        if (m_fw->IsStateBody() && flags_[Whole]) RestoreDoc(text);
    }
    // Leaving here keeps the page visible and the hub's state unwritten, because the editor is
    // hidden only further down.
    if (text.empty() || editor->domError) return;

    if (clean_) Try([&] { clean_->ExecCleanCommand(text, cleanCommand); });
    // The splitter takes the body out of the document and keeps the rest, which RestoreDoc needs
    // on the way back.
    if (flags_[Body] && hide_) {
        Try([&] {
            hide_->RemoveContentAboveBodyAndFoot(text, true);
            hide_->ParseBodyFromDoc(text, true);
        });
    } else if (editor->IsXmlDocument()) {
        if (auto xml = std::dynamic_pointer_cast<IXmlService>(m_fw->ServiceClass("CXMLService")))
            Try([&] { xml->XhtmlToXml(text); });
    }

    Try([&] { editor->EditorVisible(false); });
    sourceChanged_ = false;

    bool unicode = false;
    std::string mode, publish;
    ReadConfiguration(mode, publish, &unicode);
    Try([&] { source_->Visible(false); });
    if (auto filter = std::dynamic_pointer_cast<CDOMFilterService>(m_fw->ServiceClass("DOMFilter")))
        Try([&] {
            if (unicode) filter->CharRefToUnicode(text);
            else filter->FilterUnicodeChars(text, false);
        });
    if (modHtml::IsEmptyBlock(text)) text.clear();
    Try([&] { source_->Text(text); });
    ApplySourceFormat();
    Try([&] {
        source_->Visible(true);
        source_->SetFocus();
    });

    // Stored only now because the steps above ask the hub which view is being left. The command
    // status is refreshed afterwards, so that it is worked out from the new view.
    StoreViewQuantity();
    StoreViewQuality();
    Try([&] { m_fw->RefreshCommandStatus(); });
    // Filling, formatting or showing the box can reach MarkSourceChanged, so the mark is cleared
    // once more; left set, it would make ShowWysiwyg rebuild the page from untouched source.
    sourceChanged_ = false;
}

void CViewAs::ShowWysiwyg(const std::string& command) {
    if (!m_fw || m_fw->IsStateWYSIWYG() || !m_fw->HasEditor() || !m_fw->SourceView()) return;
    TakeCleanService();
    AttachSourceView();
    if (!source_) return;
    CDhtmlEdit* editor = m_fw->Editor();
    SetViewFlags(command);
    std::string mode, publish;
    ReadConfiguration(mode, publish);
    // The clean command comes from the configured form, because the WYSIWYG command has none. Mode
    // "body" with publish "cleanhtml" gives "cmdcleancleanhtml".
    const std::string cleanCommand = CleanCommandFor("cmdviewas" + mode + publish);

    std::string text = source_->Text();
    if (auto block = std::dynamic_pointer_cast<CStyleBlock>(m_fw->ServiceClass("CStyleBlock")))
        Try([&] {
            if (block->StyleBlockEnabled()) text = block->CopyStyleBlockInHead(text);
        });

    // An unedited source skips the whole rebuild: the page kept in the hidden editor is simply
    // shown again.
    if (sourceChanged_) {
        TextPlace inSource;
        Try([&] {
            // Read from the box again because text may already carry an inserted style block,
            // which would shift the caret's offset.
            const std::string typed = source_->Text();
            // The caret becomes an offset into the string by taking the size of the text to its
            // left.
            const std::size_t caret = vb::Left(typed, source_->SelStart()).size();
            if (auto doc = editor->HtmlDocument()) inSource = PlaceInSource(*doc, typed, caret);
        });
        bool whole = false;
        if (auto xml = std::dynamic_pointer_cast<IXmlService>(m_fw->ServiceClass("CXMLService"))) {
            // An XML document edited into text that is not XML would be saved broken: the page
            // keeps its last form and the source view stays with the user's text.
            std::string problem;
            if (editor->IsXmlDocument()) Try([&] { problem = xml->SourceError(text); });
            if (!problem.empty()) {
                ReportSourceError(problem);
                return;
            }
            Try([&] {
                const std::string before = text;
                xml->XmlToXhtml(text);
                // A changed text means that the conversion took place, and only then does the
                // service's answer replace the editor's XML mark.
                whole = text != before;
                if (whole) editor->IsXmlDocument(xml->IsXmlDocument());
            });
        }
        if (!whole) {
            const long at = vb::InStr(1, text, "<html", vb::CompareMode::Text);
            // InStr counts from 1 and gives 0 for no match. The tag's name is compared as well,
            // since "<html" could also begin a longer name.
            if (at > 0 && vb::LCase(modParseHtml::GetTagToken(at, text)) == "html") {
                whole = true;
                editor->IsXmlDocument(false);
            }
        }
        // Splitting a whole document hands its head and foot to the splitter, so a later
        // RestoreDoc joins the typed pieces and not those of the old page. In the whole view they
        // are joined again at once.
        if (whole && hide_) {
            Try([&] {
                hide_->RemoveContentAboveBodyAndFoot(text, true);
                hide_->ParseBodyFromDoc(text, true);
                if (m_fw->IsStateWhole()) hide_->RestoreDoc(text);
            });
        }
        // The least document stands for an empty page. Any other whole document typed into the
        // body view is joined again from its own pieces, whatever the length of its body: a short
        // body would otherwise lose the head that was typed.
        if (vb::Len(text) < kMinimalDocument && vb::LCase(vb::Left(text, 13)) == "<html></html>")
            text = "<html><body>&nbsp;</body></html>";
        else if (m_fw->IsStateBody() && (whole || vb::Len(text) >= kMinimalDocument))
            RestoreDoc(text);
        if (clean_) {
            // Starts as true so that an exception swallowed by Try does not stop the switch; only
            // a clean command that answers false does, and the source view then stays.
            bool cleaned = true;
            Try([&] { cleaned = clean_->ExecCleanCommand(text, cleanCommand); });
            if (!cleaned) return;
        }
        if (whole) Try([&] { editor->LoadWholeDocument(text, true, WholeDocument::Edit); });
        else Try([&] { editor->InsertBodyHTML(text); });
        if (editor->domError) return;
        // Comes after the load because the caret is looked up in the rebuilt page.
        PlaceCaretAfterSourceEdit(inSource);
    }

    Try([&] {
        std::string data;
        m_fw->RaiseFeatureEvent("standard", "DocRestore", data);
    });
    if (editor->domError) return;
    // The page is shown before the box is hidden, and the hub's state follows last, so the earlier
    // returns leave the source view in force.
    Try([&] { editor->EditorVisible(true); });
    Try([&] { source_->Visible(false); });
    StoreViewQuantity();
    StoreViewQuality();
    Try([&] { m_fw->RefreshCommandStatus(); });
}

void CViewAs::PlaceCaretAfterSourceEdit(const TextPlace& inSource) {
    Try([&] {
        auto doc = m_fw->Editor()->HtmlDocument();
        if (!doc) return;
        if (pageCaret_ && TextBeforeUnchanged(*doc, *pageCaret_)) PutCaretAt(*doc, *pageCaret_);
        else PutCaretAt(*doc, inSource);
    });
}

void CViewAs::ReportSourceError(const std::string& problem) {
    if (!m_fw->Prompt()) return;
    Try([&] {
        // Without a locale the English texts are used as they are.
        CLocale* locale = m_fw->Locale();
        const std::string lead = "The HTML source is not well-formed XML. The page stays as it was and the source "
                                 "keeps your text, so that you can correct it.";
        const std::string msg = (locale ? locale->LocalizeString("xmlSourceError", lead) : lead) + "\r\n\r\n" + problem;
        const std::string title = locale ? locale->LocalizeString("xmlSourceTitle", "HTML Source") : std::string("HTML Source");
        modMsgBox::ShowMessageBox(*m_fw->Prompt(), msg, 48, title);
    });
}

void CViewAs::CleanSource(bool showMessage) {
    if (!m_fw || !source_) return;
    std::string mode, publish;
    ReadConfiguration(mode, publish);
    std::string text = source_->Text();
    if (m_fw->HasEditor()) Try([&] { m_fw->Editor()->SaveUndoSnapshot(); });
    if (clean_) {
        Try([&] {
            // Publish "cleanhtml" gives "cmdcleancleanhtml". When the command answers false the
            // box keeps its text, as nothing is written back.
            if (!clean_->ExecCleanCommand(text, "cmdclean" + publish)) return;
            if (mode == "body" && hide_) hide_->RemoveContentAboveBodyAndFoot(text, false);
            source_->Text(text);
        });
    }
    if (!showMessage) return;
    // The message is shown by default; only a "clean" section with its "showdonemsg" switch off
    // keeps it away.
    bool show = true;
    Try([&] {
        CConfigStore& store = *m_fw->Config();
        store.Feature("clean");
        if (store.Feature() == "clean") show = store.FeatureSwitch("showdonemsg", true);
    });
    if (!show || !m_fw->Prompt()) return;
    Try([&] {
        CLocale* locale = m_fw->Locale();
        const std::string msg = locale ? locale->LocalizeString("clnDone", "The cleaning of the HTML source is complete.")
                                       : std::string("The cleaning of the HTML source is complete.");
        const std::string title = locale ? locale->LocalizeString("clnSource", "HTML Source Cleaning")
                                         : std::string("HTML Source Cleaning");
        modMsgBox::ShowMessageBox(*m_fw->Prompt(), msg, 64, title);
    });
}

void registerViewAs(CEditorClasses& classes) {
    // The factory makes a new CViewAs on each call and hands it over in a shared pointer.
    classes.AddFeature("viewas", [] { return std::make_shared<CViewAs>(); });
}

}  // namespace scrivane
