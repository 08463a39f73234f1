// SpellCheckBackground.cpp - check as you type: the timer's walk, the marks and their style, the
// framework events that take the marks out and put them back, and the context menu's suggestions.
#include "editor/commands/SpellCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "editor/commands/DhtmlSel.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/Ascii.h"
#include "platform/dom/Document.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/fso/WholeFile.h"
#include "platform/mail/MimeText.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
namespace dom = platform::dom;
using steps::Try;

namespace {
constexpr const char* kMarkStart = "<SPAN id=\"nvMisspelled\" class=\"nvMisspelled\">";
constexpr const char* kMarkEnd = "</SPAN>";
constexpr const char* kMarkId = "nvMisspelled";

// An empty mark: the element that reading kMarkStart and kMarkEnd gives.
dom::ElementPtr NewMark(dom::Document& doc) {
    // The attributes are made once and copied: a walk marks thousands of words.
    static const dom::AttrList kAttributes = [] {
        dom::AttrList attributes;
        attributes.push_back({"id", kMarkId, dom::AttrQuoting::Quoted});
        attributes.push_back({"class", kMarkId, dom::AttrQuoting::Quoted});
        return attributes;
    }();
    auto mark = doc.createElement("SPAN");
    mark->setAttributes(kAttributes);
    return mark;
}

// Marks a word that lies inside one text (not all of it) with a mark holding a copy of the word, put
// in as a paste puts in the nodes it reads: the cheapest way for the word in ten that a walk marks.
bool MarkInOneText(dom::TextRange& range) {
    dom::Range& r = range.range();
    if (r.collapsed() || r.start.node != r.end.node || !r.start.node->isText()) return false;
    auto& text = static_cast<dom::Text&>(*r.start.node);
    const std::size_t from = r.start.offset, to = r.end.offset;
    if (from == 0 && to >= text.length()) return false;
    auto& doc = range.document();
    auto mark = NewMark(doc);
    mark->appendChild(doc.createTextNode(text.data().substr(from, to - from)));
    dom::Document::Batch batch(doc);
    if (from == 0 || to >= text.length() || !text.parentNode()) {
        range.pasteNodes({mark});
        return true;
    }
    // With text left on both sides of the word, not all of it blanks, the paste cuts the word out,
    // splits the text there and puts the mark between, and asks nothing of blocks or placeholders:
    // those steps are taken here as it takes them.
    text.deleteData(from, to - from);
    r.collapse(true);
    if (text.data().find_first_not_of(" \t\n\r\xC2\xA0") == std::string::npos) {
        dom::insertFragment(r, {mark});
        return true;
    }
    const dom::NodePtr rest = text.splitText(from);
    text.parentNode()->insertBefore(mark, rest.get());
    r.start = r.end = dom::pointAfter(*mark);
    return true;
}

// Marks a word by moving its own nodes into marks, so that taking the marks out gives back the
// writer's markup as it was: one mark around the word where the inline elements it starts or ends
// in lie wholly inside it, else one mark around each of its texts. (Markup read from the word and
// pasted back would take in the elements it starts or ends in, and leave their copies behind once
// the mark goes; it would also mend text the writer kept, a nul or broken UTF-8.) Nothing is read
// or written as markup. The range is left after the word; false, nothing changed, where it holds no
// text.
bool MarkWord(dom::TextRange& range) {
    if (range.range().collapsed()) return false;
    dom::Range word = range.range();
    const auto texts = dom::splitTextsInRange(word);
    if (texts.empty()) return false;
    auto makeMark = [&] { return NewMark(range.document()); };
    // Out to the edges of the elements the word covers from its start or to its end.
    dom::Node* common = word.commonAncestor();
    if (common && common->isText()) common = common->parentNode();
    dom::BoundaryPoint from{texts.front(), 0}, to{texts.back(), texts.back()->length()};
    while (from.node.get() != common && from.offset == 0 && from.node->parentNode()) from = dom::pointBefore(*from.node);
    while (to.node.get() != common && to.offset == to.node->nodeLength() && to.node->parentNode())
        to = dom::pointAfter(*to.node);
    bool whole = common && common->isElement() && from.node.get() == common && to.node.get() == common;
    for (std::size_t i = from.offset; whole && i < to.offset; ++i) {
        const dom::Node& child = *common->childNodes()[i];
        whole = child.isText() || (child.isElement() && !dom::info::isBlock(child.nodeName()));
    }
    if (whole) {
        auto mark = makeMark();
        dom::Node* first = common->childNodes()[from.offset].get();
        std::vector<dom::NodePtr> inside(common->childNodes().begin() + from.offset, common->childNodes().begin() + to.offset);
        common->insertBefore(mark, first);
        for (auto& node : inside) mark->appendChild(node);
    } else {
        for (const auto& text : texts) {
            auto mark = makeMark();
            text->parentNode()->insertBefore(mark, text.get());
            mark->appendChild(text);
        }
    }
    range.range().start = range.range().end = {texts.back(), texts.back()->length()};
    return true;
}

// Whether the element's markup may be `word` and blanks, told without writing it where its texts
// alone hold more visible ASCII characters than the word: each is written as one or more visible
// characters, so the markup of a paragraph is not written for each misspelt word in it.
bool MarkupMayBe(const dom::Element& element, const std::string& word) {
    std::size_t visible = 0;
    for (const auto& child : element.childNodes()) {
        if (!child->isText()) continue;
        for (const char c : static_cast<const dom::Text&>(*child).data())
            if (c > ' ' && c < 0x7F && ++visible > word.size()) return false;
    }
    return true;
}

// Whether the range's markup holds a mark (`marked`) and the word (`holds`), where the range lies
// inside one text (not all of it) whose part is ASCII with nothing to escape: its markup is then
// that text, read in place. False where the markup must be written to tell.
bool ReadPlainWord(const dom::TextRange& range, const std::string& word, bool& marked, bool& holds) {
    const dom::Range& r = range.range();
    if (r.collapsed() || r.start.node != r.end.node || !r.start.node->isText() || !platform::com::isAscii(word)) return false;
    const std::string& data = static_cast<const dom::Text&>(*r.start.node).data();
    if (r.start.offset == 0 && r.end.offset >= data.size()) return false;
    const std::string_view part = std::string_view(data).substr(r.start.offset, r.end.offset - r.start.offset);
    // (One pass over the bytes: ASCII, none of them written escaped.)
    for (const char c : part)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '&' || c == '<' || c == '>') return false;
    // For ASCII text the ASCII lower case is what LCase gives. The range that holds just the word
    // (the walk's) holds it, and holds a mark's name only if the word is that long.
    constexpr std::string_view kName = "nvmisspelled";
    if (part == word && part.size() < kName.size()) {
        marked = false;
        holds = true;
        return true;
    }
    const std::string lowered = dom::info::lowerName(part);
    marked = lowered.find("nvmisspelled") != std::string::npos;
    holds = lowered.find(dom::info::lowerName(word)) != std::string::npos;
    return true;
}

}  // namespace

std::string CSpellCheck::MarkPictureUrl(const std::string& url) {
    // The editing page is not a file of its own (its address is about:blank), so it may not load
    // a local file: a local picture goes into the rule itself. Addresses on the web stay as they are.
    std::string path = url;
    if (vb::LCase(vb::Left(path, 7)) == "file://") path = path.substr(7);
    else if (path.find("://") != std::string::npos || vb::LCase(vb::Left(path, 5)) == "data:") return url;
    static const std::map<std::string, std::string> kTypes = {
        {".gif", "image/gif"}, {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".svg", "image/svg+xml"}};
    const auto type = kTypes.find(vb::LCase(std::filesystem::path(path).extension().string()));
    // A mark's picture is a few bytes; anything large is not embedded in every page's rule.
    constexpr std::uint64_t kLargest = 64 * 1024;
    std::string bytes, error;
    if (type == kTypes.end() || !platform::fso::ReadWholeFile(path, bytes, error, kLargest)) return url;
    return "data:" + type->second + ";base64," + platform::mail::base64(bytes);
}

std::int32_t CSpellCheck::ScanInterval(std::int16_t scanDelay) {
    // The sum must fit in 16 bits; where it does not the pace is not set.
    if (scanDelay > 32764) return 0;
    const double pace = std::nearbyint((scanDelay + 3) / 4.0);
    return pace > 0 ? static_cast<std::int32_t>(pace) : 0;
}

void CSpellCheck::SetTimer(std::int32_t interval, bool enabled) {
    if (!m_frmSC) return;
    m_frmSC->tmrBackground.Interval(interval);
    m_frmSC->tmrBackground.Enabled(enabled);
}

void CSpellCheck::SpellCheckInBackground(bool enabled, std::int32_t languageID) {
    if (!HasEditor()) return;
    EnsureDialog();
    if (!enabled) HideHighlight();
    m_BackgroundStarted = false;
    if (enabled && !ApplyLanguage(languageID)) {
        ShowUnavailableMessage();
        return;
    }
    m_BackgroundStarted = enabled;
    AddMarkStyle();
    if (m_BackgroundStarted) RestoreHighlight();
}

void CSpellCheck::RestoreHighlight() {
    if (!m_BackgroundStarted) return;
    m_HighlightActive = true;
    m_RestartScan = true;
    SetTimer(100, true);
}

void CSpellCheck::OwnMarkup(const std::function<void()>& change) {
    // The marks and their sheet are never in a read of the document: they modify nothing of the
    // user's, and an undo snapshot taken before them still brings the page back.
    Try([&] { m_fw->Editor()->ChangeOwnMarkup([&] { Try(change); }); });
}

void CSpellCheck::HideHighlight() {
    if (!m_BackgroundStarted || !HasEditor()) return;
    m_BackgroundStarted = false;
    m_HighlightActive = false;
    OwnMarkup([&] {
        auto doc = m_fw->Editor()->HtmlDocument();
        if (!doc) return;
        std::vector<dom::ElementPtr> marks;
        for (auto& e : doc->documentElement()->all())
            if (IsMisspelledMark(e.get())) marks.push_back(e);
        for (auto& mark : marks) RemoveMark(mark);
    });
}

void CSpellCheck::OnTimer() {
    if (m_TimersSuspended || m_TickBusy || !m_frmSC) return;
    m_TickBusy = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_TickBusy};
    if (m_DialogRunning) {
        m_frmSC->tmrBackground.Interval(m_ScanDelay);
        return;
    }
    SetTimer(0, false);
    if (!m_HighlightActive || !HasEditor()) return;
    if (m_RestartScan) {
        // Each walk checks in the language of the page it walks (another page may have come in):
        // without a dictionary for it the walk waits for the next restart.
        if (!ApplyLanguage(m_LanguageID)) return;
        StartCursor(m_BackgroundCursor, true, true);
    }
    std::int32_t interval = 0;
    std::string word;
    Try([&] { word = NextWord(m_BackgroundCursor); });
    if (!word.empty()) {
        // The word under the caret is being typed: it is left alone.
        bool typing = false;
        Try([&] {
            CDhtmlSel* sel = m_fw->Editor()->Selection();
            typing = sel && sel->SelectionOverlaps(*m_BackgroundCursor.Range);
        });
        if (!typing) MarkBackgroundWord(!IsWordAccepted(m_BackgroundCursor, word));
        interval = ScanInterval(m_ScanDelay);
        m_RestartScan = false;
    } else {
        m_RestartScan = true;
    }
    SetTimer(interval, true);
}

bool CSpellCheck::IsMisspelledMark(const dom::Element* element) {
    return element && element->is("span") && element->id() == kMarkId;
}

void CSpellCheck::RemoveMark(dom::ElementPtr element) {
    // The mark's own nodes take its place, as they were before it came: the writer's markup is
    // given back exactly (not read again from its text), and a place inside the word (the walk's,
    // the window's corner) stays at the word.
    if (element && element->parentNode()) Try([&] { element->replaceByChildren(); });
}

void CSpellCheck::UnmarkWord(const std::string& word) {
    if (!HasEditor() || word.empty()) return;
    const std::string wanted = vb::LCase(word);
    OwnMarkup([&] {
        auto doc = m_fw->Editor()->HtmlDocument();
        if (!doc || !doc->documentElement()) return;
        std::vector<dom::ElementPtr> marks;
        for (auto& e : doc->documentElement()->all())
            if (IsMisspelledMark(e.get()) && vb::LCase(e->textContent()) == wanted) marks.push_back(e);
        for (auto& mark : marks) RemoveMark(mark);
    });
}

void CSpellCheck::MarkBackgroundWord(bool misspelled) {
    SpellCursor& cursor = m_BackgroundCursor;
    if (!cursor.Range || !HasEditor()) return;
    auto& range = *cursor.Range;
    OwnMarkup([&] {
        bool marked = false, holds = false;
        if (!ReadPlainWord(range, cursor.Word, marked, holds)) {
            const std::string html = vb::LCase(range.htmlText());
            marked = html.find("nvmisspelled") != std::string::npos;
            holds = html.find(vb::LCase(cursor.Word)) != std::string::npos;
        }
        if (marked && !holds) {
            auto parent = range.parentElement();
            if (IsMisspelledMark(parent.get())) {
                RemoveMark(parent);
            } else if (parent) {
                for (auto& e : parent->all())
                    if (IsMisspelledMark(e.get())) RemoveMark(e);
            }
            range.collapse(true);
            cursor.Moved = false;
            return;
        }
        if (misspelled == marked) return;
        if (!misspelled) {
            // The word has become correct.
            range.collapse(true);
            auto parent = range.parentElement();
            if (IsMisspelledMark(parent.get())) {
                RemoveMark(parent);
            } else {
                range.moveEnd("character", 1);
                for (dom::Element* e = range.parentElement().get(); e; e = e->parentElement())
                    if (IsMisspelledMark(e)) {
                        RemoveMark(std::static_pointer_cast<dom::Element>(e->shared_from_this()));
                        break;
                    }
            }
            range.collapse(true);
            cursor.Moved = false;
            return;
        }
        auto parent = range.parentElement();
        if (!parent) return;
        if (!MarkupMayBe(*parent, cursor.Word) || vb::RTrim(parent->innerHTML()) != cursor.Word) {
            if (!MarkInOneText(range)) MarkWord(range);
            range.collapse(true);
            cursor.Moved = false;
        } else {
            parent->setInnerHTML(std::string(kMarkStart) + parent->innerHTML() + kMarkEnd);
            cursor.Moved = true;
        }
    });
}

void CSpellCheck::AddMarkStyle() {
    if (!HasEditor()) return;
    OwnMarkup([&] {
        std::string picture = "wavyred.gif";
        if (CConfigStore* config = m_fw->Config()) {
            config->Feature("features/spellcheck");
            picture = config->OptionAttribute("markmisspelledsrc", "wavyred.gif", "spellayt");
        }
        const std::string style = "BACKGROUND-IMAGE: url(" + MarkPictureUrl(m_fw->FullPath(picture)) +
                                  ");BACKGROUND-POSITION: bottom left;BACKGROUND-REPEAT: repeat-x;isStyleInternal: True";
        m_fw->Editor()->AddInlineStyle(MarkStyleName, style);
    });
}

void CSpellCheck::DisableMarkStyle() {
    if (HasEditor()) OwnMarkup([&] { m_fw->Editor()->DisableStyleSheet(MarkStyleName, true); });
}

void CSpellCheck::OnDocWash() {
    const bool started = m_BackgroundStarted;
    HideHighlight();
    DisableMarkStyle();
    m_BackgroundStarted = started;
}

void CSpellCheck::OnDocRestore() {
    AddMarkStyle();
    if (m_AutoStartPending) {
        std::string name = "cmdspellayt", text;
        std::int32_t data = 1;
        ExecCommand(name, text, data);
        OnStatusChanged();
        m_AutoStartPending = false;
    }
    RestoreHighlight();
}

void CSpellCheck::OnDocWashString(std::string& html) {
    modStringFunctions::RemoveMarkerPairs(html, kMarkStart, kMarkEnd);
}

void CSpellCheck::OnTimersOff() {
    if (!m_frmSC) return;
    m_SavedTimerInterval = m_frmSC->tmrBackground.Interval();
    SetTimer(0, false);
    m_TimersSuspended = true;
}

void CSpellCheck::OnTimersOn() {
    if (!m_frmSC) return;
    SetTimer(m_SavedTimerInterval, true);
    m_TimersSuspended = false;
}

// ---- the context menu

dom::ElementPtr CSpellCheck::SelectedElement() {
    dom::ElementPtr element;
    if (!HasEditor()) return element;
    Try([&] {
        auto doc = m_fw->Editor()->HtmlDocument();
        if (!doc) return;
        auto& sel = doc->selection();
        const std::string type = sel.type();
        if (type == "None" || type == "Text") {
            if (auto r = sel.createRange()) element = r->parentElement();
        } else if (type == "Control") {
            if (auto r = sel.createControlRange()) element = r->commonParentElement();
        }
    });
    return element;
}

SpellingSuggestions CSpellCheck::SpellingSuggestionsForSelection() {
    auto element = SelectedElement();
    if (!IsMisspelledMark(element.get()) || !m_Dictionary) return nullptr;
    std::string word = element->innerText();
    SpellingSuggestions out;
    Try([&] { out = m_Dictionary->GetSpellingSuggestions(word); });
    return out;
}

void CSpellCheck::ReplaceSpelling(const std::string& strWord) {
    auto element = SelectedElement();
    if (!IsMisspelledMark(element.get())) return;
    CDOMFilterService* filter = m_fw ? m_fw->SurfaceFace().DOMFilter() : nullptr;
    std::string html = strWord;
    if (filter) Try([&] { filter->PutOuterHtml(element, html); });
}

void CSpellCheck::AddContextMenu(CContextMenu* contextMenu) {
    if (!contextMenu || !Wysiwyg() || ReadOnly() || !HasEditor()) return;
    m_MenuSuggestions.clear();
    std::size_t count = 0;
    if (m_BackgroundStarted) {
        // The dictionary answers for the language the walk checks now, not the first menu's.
        if (IsSpellCheckAvailable())
            if (auto suggestions = SpellingSuggestionsForSelection()) {
                m_MenuSuggestions = *suggestions;
                count = std::min<std::size_t>(m_MenuSuggestions.size(),
                                              static_cast<std::size_t>(std::max<std::int32_t>(m_MaxSuggestions, 0)));
            }
    }
    if (count == 0) {
        std::string selected;
        Try([&] { selected = m_fw->Editor()->Selection()->Text(); });
        if (selected.empty()) return;
        contextMenu->AddSeparator();
        contextMenu->Add(Localize("mnuSpl", "Check Spelling"), "cmdspellcheck", false);
        return;
    }
    contextMenu->AddSeparator();
    for (std::size_t i = 1; i <= count; ++i)
        contextMenu->Add(m_MenuSuggestions[i - 1], "cmdspellingsuggestion" + std::to_string(i), false);
    contextMenu->AddSeparator();
}

}  // namespace scrivane
