// SpellCheckWalk.cpp - the word walk that both kinds of check share, and the dialog check with its
// buttons.
#include "editor/commands/SpellCheck.h"

#include <algorithm>

#include "editor/commands/DhtmlSel.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/Document.h"
#include "platform/dom/InnerText.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace scrivane {

namespace vb = platform::vb;
namespace dom = platform::dom;
using platform::com::Variant;
using steps::Try;

namespace {

// The text without the blanks a word unit carries after it.
std::string TrimBlanks(std::string text) {
    while (!text.empty()) {
        const char c = text.back();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            text.pop_back();
        } else if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\xC2\xA0") == 0) {
            text.resize(text.size() - 2);
        } else {
            break;
        }
    }
    return text;
}

// The caret stands where the range does, or at a later place with no text in between (the start of
// the body and the start of its first paragraph's text are one place to the user).
bool SamePlace(const dom::TextRange& point, const dom::TextRange& caret) {
    if (point.isEqual(caret)) return true;
    if (caret.compareEndPoints("StartToEnd", caret) != 0 || point.compareEndPoints("StartToStart", caret) > 0) return false;
    auto between = point.duplicate();
    between->setEndPoint("EndToStart", caret);
    return between->text().empty();
}

// How far a step of the walk got without the general range steps.
enum class Step {
    Word,      // the range holds the next word as those steps would leave it
    Text,      // the range stands collapsed where they would start the next word from
    Undecided  // the range is unchanged: they must decide
};

// The character at byte `at` of the data is a symbol that ends the text's words (one of ASCII that
// is no letter, digit, blank or apostrophe, and only blanks after it in the text): the general
// steps read it as a word of its own, which the walk passes over, and go on over the blanks that
// follow into the next text (the "." at a paragraph's end). The range is left at the first
// character after those blanks, where they would leave it; false, unchanged, where a character on
// the way could be read otherwise (an apostrophe that would join what follows to the symbol, a
// character beyond ASCII, anything but blanks between).
bool PastEndingSymbol(dom::Range& range, const std::string& data, std::size_t at) {
    const auto c = static_cast<unsigned char>(data[at]);
    if (c <= ' ' || c >= 0x7F || c == '\'' || dom::isWordChar(c)) return false;
    std::size_t rest = at + 1;
    while (rest < data.size())
        if (!dom::isSpaceChar(dom::nextChar(data, rest))) return false;
    const auto document = range.start.node->ownerDocument();
    if (!document || !document->body()) return false;
    const dom::Node& root = *document->body();
    const auto next = dom::afterBlanks({range.start.node, at + 1}, root);
    if (!next) return false;
    const std::string& following = static_cast<const dom::Text&>(*next->node).data();
    const auto first = static_cast<unsigned char>(following[next->offset]);
    if (first == 0 || first >= 0x80 || first == '\'') return false;
    range.start = range.end = *next;
    return true;
}

// The range collapsed where a character step forward and one back from its start lead (into the
// text that holds the first character after it); false, unchanged, at the end of the text.
bool StepIntoText(dom::Range& range) {
    const auto document = range.start.node ? range.start.node->ownerDocument() : nullptr;
    if (!document) return false;
    const dom::Node& root = document->body() ? static_cast<const dom::Node&>(*document->body()) : *document;
    dom::BoundaryPoint p = range.start;
    if (!dom::stepForward(p, root)) return false;
    dom::stepBackward(p, root);
    range.start = range.end = p;
    return true;
}

// The walk's step where the text the range starts in holds all that the steps of NextWord read:
// the word last returned (when `moved`), the next word, the blanks after it and the two
// characters after it that the apostrophe check reads (`joinsAcross` where the second of them lies
// beyond the text, and the check is still to be made); or, where the next word is a symbol that
// ends the text, the first character after it and the blanks after that.
Step NextWordInText(dom::Range& range, bool moved, bool& joinsAcross) {
    if (!range.start.node || !range.start.node->isText()) return Step::Undecided;
    const std::string& data = static_cast<const dom::Text&>(*range.start.node).data();
    std::size_t at = range.start.offset;
    if (moved) {
        // On to the first word that starts at or after the end of the word last returned.
        if (range.end.node != range.start.node) return Step::Undecided;
        const std::size_t last = range.end.offset;
        do {
            const auto word = dom::wordInText(data, at);
            if (!word) return at < data.size() && PastEndingSymbol(range, data, at) ? Step::Text : Step::Undecided;
            at = word->next;
        } while (at < last);
    }
    const auto word = dom::wordInText(data, at);
    if (!word) return at < data.size() && PastEndingSymbol(range, data, at) ? Step::Text : Step::Undecided;
    // An apostrophe after the word may join it to letters: the steps below decide that.
    std::size_t second = word->wordEnd;
    const char32_t after = dom::nextChar(data, second);
    if (after == U'\'' || after == U'\u2019') return Step::Undecided;
    range.end.node = range.start.node;
    range.start.offset = at;
    range.end.offset = word->wordEnd;
    // The character after the word ends the text: the check reads it and what follows the text,
    // and sees that character first, no apostrophe, unless the text is left out of the reading.
    joinsAcross = second >= data.size() && !dom::isReadAsText(*range.start.node);
    return Step::Word;
}

}  // namespace

bool CSpellCheck::StartsWithSymbol(const std::string& text) {
    if (text.empty()) return false;
    std::size_t at = 0;
    const char32_t c = vb::utf8::next(text, at);
    // The code of the character in the ANSI code page; one it lacks reads as "?" (63).
    int code = vb::ansiCodeOf(c);
    if (code < 0) code = 63;
    return (code >= 33 && code <= 38) || (code >= 40 && code <= 47) || (code >= 58 && code <= 64) ||
           (code >= 91 && code <= 96) || (code >= 123 && code <= 254);
}

// The first text position at the editing window's top-left corner (as the view last reported it)
// for the background walk, so that the words in view are marked first; for the dialog check the
// start of the body, so that a check that says it is complete has seen the text above the window.
std::shared_ptr<dom::TextRange> CSpellCheck::TopLeftRange(bool window) {
    auto doc = m_fw->Editor()->HtmlDocument();
    if (!doc) return nullptr;
    dom::Node* root = doc->body();
    if (!root) root = doc.get();
    auto range = doc->createLiveRange();
    range->start = range->end = {root->shared_from_this(), 0};
    if (window) range->start = range->end = doc->windowTopLeft();
    return std::make_shared<dom::TextRange>(doc, range);
}

void CSpellCheck::StartCursor(SpellCursor& cursor, bool fromTop, bool fromWindow) {
    if (!HasEditor()) return;
    auto point = TopLeftRange(fromWindow);
    if (!point) return;
    if (fromTop) {
        cursor.Range = point->duplicate();
    } else {
        std::shared_ptr<dom::TextRange> selected;
        Try([&] { selected = m_fw->Editor()->HtmlDocument()->selection().createRange(); });
        if (!selected) {
            // Selected objects give no text range: the walk starts at the top.
            cursor.Range = point->duplicate();
            m_WholeDocument = true;
        } else {
            cursor.Range = selected->duplicate();
            Try([&] { cursor.Range->expand("word"); });
            m_WholeDocument = true;
            Try([&] { m_WholeDocument = SamePlace(*point, *selected); });
        }
    }
    cursor.Range->collapse(true);
    cursor.Moved = false;
    cursor.Word.clear();
    // A new walk may be over another page: its copy is made from its own range.
    cursor.Spare.reset();
}

std::string CSpellCheck::NextWord(SpellCursor& cursor) {
    if (!cursor.Range) return {};
    auto& range = *cursor.Range;
    // A copy of the range to move ahead of it: one kept for the walk rather than one made for
    // each of the several a word takes.
    auto copy = [&]() -> dom::TextRange& {
        if (!cursor.Spare || &cursor.Spare->document() != &range.document()) cursor.Spare = range.duplicate();
        else cursor.Spare->range() = range.range();
        return *cursor.Spare;
    };
    // An apostrophe between letters belongs to the word ("it's", "aujourd'hui").
    auto joinApostrophes = [&] {
        for (;;) {
            auto* after = &copy();
            after->collapse(false);
            if (after->moveEnd("character", 2) != 2) break;
            const std::string two = after->text();
            // Two characters may read as no text (line breaks between blocks): no apostrophe.
            if (two.empty()) break;
            std::size_t at = 0;
            const char32_t first = vb::utf8::next(two, at);
            const std::string letter = at < two.size() ? two.substr(at) : std::string();
            if ((first != U'\'' && first != U'\u2019') || letter.empty() || letter == " " || StartsWithSymbol(letter) ||
                vb::IsNumeric(Variant(letter)))
                break;
            range.moveEnd("character", 1);
            range.moveEnd("word", 1);
            while (TrimBlanks(range.text()) != range.text())
                if (range.moveEnd("character", -1) == 0) break;
        }
    };
    for (;;) {
        // Most steps read one text only: they take no range call.
        bool joinsAcross = false;
        Step step = cursor.Shortcuts ? NextWordInText(range.range(), cursor.Moved, joinsAcross) : Step::Undecided;
        if (step == Step::Undecided && !cursor.Moved && cursor.Shortcuts) {
            // A walk that starts outside a text (after a mark, at an element's edge) starts where
            // a character step ahead and one back put it, as the steps below do first.
            const dom::Range before = range.range();
            if (StepIntoText(range.range())) step = NextWordInText(range.range(), false, joinsAcross);
            if (step == Step::Undecided) range.range() = before;
        }
        if (step == Step::Text) {
            cursor.Moved = false;
            continue;
        }
        if (step == Step::Word) {
            cursor.Moved = true;
            if (joinsAcross) joinApostrophes();
        } else {
            if (cursor.Moved) {
                // On to the first word that starts at or after the end of the word last returned.
                auto& last = copy();
                range.collapse(true);
                do {
                    if (range.move("word", 1) == 0) return {};
                } while (range.compareEndPoints("StartToEnd", last) < 0);
            }
            cursor.Moved = true;
            // The word's range starts inside the word's own text, not at the end of the text before
            // it, so that its parent element is the word's.
            if (auto& probe = copy(); probe.moveStart("character", 1) == 1) {
                probe.moveStart("character", -1);
                range.setEndPoint("StartToStart", probe);
                range.collapse(true);
            }
            auto& next = copy();
            if (next.moveEnd("word", 1) == 0) {
                range.moveEnd("word", 1);
                return {};
            }
            // The end goes on by what is still missing at once, not one character (and one reading of
            // the range's text) at a time.
            const long target = vb::Len(TrimBlanks(next.text()));
            for (long have = vb::Len(range.text()); have < target; have = vb::Len(range.text()))
                if (range.moveEnd("character", target - have) == 0) break;
            joinApostrophes();
        }
        bool skipped = true;
        Try([&] {
            auto parent = range.parentElement();
            if (!parent || parent->is("a")) return;
            // Text the user cannot edit (a locked placeholder's caption) is not offered: changing
            // it would change the placeholder, not the page's text.
            for (const platform::dom::Element* e = &*parent; e; e = e->parentElement())
                if (e->hasAttribute("contenteditable"))
                    if (auto editable = e->getAttribute("contenteditable"); editable && vb::LCase(*editable) == "false") return;
            skipped = false;
        });
        if (skipped) continue;
        std::string word = TrimBlanks(range.text());
        if (word.empty() || StartsWithSymbol(word)) continue;
        // No number starts with a letter: most words are not asked.
        const char first = word.front();
        if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) && vb::IsNumeric(Variant(word))) continue;
        return word;
    }
}

bool CSpellCheck::IsWordAccepted(SpellCursor& cursor, const std::string& word) {
    cursor.Word = word;
    bool valid = false;
    if (m_Dictionary) Try([&] { valid = m_Dictionary->IsValid(); });
    if (!valid) return true;
    if (m_IgnoreAllWords && m_IgnoreAllWords->count(vb::LCase(word))) return true;
    std::string w = word;
    bool good = false;
    Try([&] { good = m_Dictionary->CheckSpelling(w); });
    return good;
}

void CSpellCheck::ReplaceWord(SpellCursor& cursor, const std::string& text) {
    MarkBackgroundWord(false);
    if (!cursor.Range) return;
    Try([&] {
        auto parent = cursor.Range->parentElement();
        const std::string inner = parent->innerHTML();
        if (vb::RTrim(inner) != cursor.Word) {
            cursor.Range->pasteHTML(text);
            cursor.Moved = false;
        } else {
            // The word fills its element: keep the blanks that followed it.
            parent->setInnerHTML(text + inner.substr(std::min(cursor.Word.size(), inner.size())));
            cursor.Moved = true;
        }
    });
}

// ---- the dialog check

void CSpellCheck::SpellCheck() {
    // Whether spelling can be checked is the dictionary's answer for the language of this check,
    // asked each time: another page, or another language given, may have a dictionary.
    if (!HasEditor()) {
        if (!IsSpellCheckAvailable()) ShowUnavailableMessage();
        return;
    }
    if (!ApplyLanguage(m_LanguageID)) {
        ShowUnavailableMessage();
        return;
    }
    EnsureDialog();
    if (!m_frmSC) return;
    m_fw->LoadForm(*m_frmSC);
    m_frmSC->Init();
    m_DialogRunning = true;
    m_SecondPass = false;
    StartCursor(m_DialogCursor, false);
    if (!m_DialogCursor.Range) {
        m_DialogRunning = false;
        return;
    }
    auto startPoint = m_DialogCursor.Range->duplicate();
    m_SelectionOnly = true;
    Try([&] { m_SelectionOnly = !m_fw->Editor()->Selection()->Text().empty(); });

    auto caretAtWalk = [&] {
        Try([&] {
            m_DialogCursor.Range->collapse(true);
            m_DialogCursor.Range->select();
        });
    };
    FindNextMisspelling();
    if (m_frmSC->Cancelled()) {
        m_DialogRunning = false;
        caretAtWalk();
        return;
    }
    caretAtWalk();
    if (!m_WholeDocument) {
        if (Message("splContRest", "Do you want to check the rest of the document?", 68) == 6) {
            m_WholeDocument = true;
            StartCursor(m_DialogCursor, true);
            m_SecondPass = true;
            m_DialogCursor.Range->setEndPoint("EndToStart", *startPoint);
            m_SecondPassEnd = m_DialogCursor.Range->duplicate();
            FindNextMisspelling();
            if (m_frmSC->Cancelled()) {
                m_DialogRunning = false;
                caretAtWalk();
                return;
            }
        } else {
            m_frmSC->Hide();
        }
    }
    m_DialogRunning = false;
    caretAtWalk();
    Message("splDone", "The spell check is complete.", 64);
}

void CSpellCheck::FindNextMisspelling() {
    if (!HasEditor() || !m_frmSC || !m_DialogCursor.Range) return;
    SpellCursor& cursor = m_DialogCursor;
    cursor.Range->collapse(true);
    CDhtmlSel* selection = m_fw->Editor()->Selection();
    for (;;) {
        std::string word = NextWord(cursor);
        if (word.empty()) {
            if (!m_SelectionOnly) {
                m_frmSC->Hide();
                return;
            }
            m_SelectionOnly = false;
            if (Message("splContFin", "Finished checking the selection. Do you want to check the rest of the document?",
                        68) != 6) {
                m_frmSC->cmdCancel.Value(true);
                return;
            }
            m_WholeDocument = true;
            StartCursor(cursor, true);
            word = NextWord(cursor);
            if (word.empty()) {
                m_frmSC->Hide();
                return;
            }
        }
        if (m_SecondPass && m_SecondPassEnd) {
            bool overlaps = true;
            Try([&] { overlaps = CDhtmlSel::RangeOverlaps(*cursor.Range, *m_SecondPassEnd); });
            if (!overlaps) {
                m_frmSC->Hide();
                return;
            }
        }
        if (m_SelectionOnly) {
            bool overlaps = true;
            Try([&] { overlaps = selection && selection->SelectionOverlaps(*cursor.Range); });
            if (!overlaps) continue;
        } else {
            Try([&] { cursor.Range->select(); });
        }
        bool accepted = IsWordAccepted(cursor, word);
        if (!accepted && m_ChangeAllWords) {
            auto found = m_ChangeAllWords->find(vb::LCase(word));
            if (found != m_ChangeAllWords->end() && !found->second.empty()) {
                ReplaceWord(cursor, found->second);
                accepted = true;
            }
        }
        if (accepted) continue;
        // The word asked about is brought into sight in the page, beside the dialog that asks.
        Try([&] { cursor.Range->scrollIntoView(false); });
        m_frmSC->txtText.Text(word);
        // The word stands selected, so that the correction typed at once replaces it.
        Try([&] {
            m_frmSC->txtText.SelStart(0);
            m_frmSC->txtText.SelLength(vb::Len(word));
        });
        FillSuggestions();
        RefreshDialogButtons();
        if (!m_frmSC->Visible()) m_frmSC->Show(platform::ui::Modality::Modal);
        else Try([&] { m_frmSC->txtText.SetFocus(); });
        return;
    }
}

void CSpellCheck::FillSuggestions() {
    auto& list = m_frmSC->lstSuggestions;
    list.Clear();
    std::string word = m_frmSC->txtText.Text();
    SpellingSuggestions suggestions;
    if (m_Dictionary) Try([&] { suggestions = m_Dictionary->GetSpellingSuggestions(word); });
    if (suggestions)
        for (const auto& s : *suggestions) list.AddItem(s);
    if (list.ListCount() == 0) {
        list.AddItem(Localize("splNSug", "(no spelling suggestions)"));
        list.ListIndex(-1);
    } else {
        list.ListIndex(0);
    }
}

bool CSpellCheck::IsWordEdited() const { return m_frmSC && m_frmSC->txtText.Text() != m_DialogCursor.Word; }

void CSpellCheck::RefreshDialogButtons() {
    if (!m_frmSC) return;
    frmSpellCheck& f = *m_frmSC;
    const bool edited = IsWordEdited();
    const bool line = f.lstSuggestions.ListIndex() != -1;
    f.cmdIgnore.Caption(edited ? Localize("splUE", "&Undo Edit") : Localize("splIgn", "&Ignore"));
    f.cmdIgnoreAll.Enabled(!edited);
    f.lblSuggestions.Enabled(line && !edited);
    f.lstSuggestions.Enabled(line && !edited);
    f.cmdChange.Enabled(edited || line);
    f.cmdChangeAll.Enabled(edited || line);
}

void CSpellCheck::OnIgnore() {
    if (!m_DialogRunning) return;
    if (IsWordEdited()) {
        m_frmSC->txtText.Text(m_DialogCursor.Word);
        RefreshDialogButtons();
        return;
    }
    FindNextMisspelling();
}

void CSpellCheck::OnIgnoreAll() {
    if (!m_DialogRunning) return;
    if (!m_IgnoreAllWords) m_IgnoreAllWords.emplace();
    m_IgnoreAllWords->emplace(vb::LCase(m_frmSC->txtText.Text()), true);
    // The word is right from now on: its marks elsewhere go at once, not when checking as one
    // types comes by them again.
    UnmarkWord(m_frmSC->txtText.Text());
    FindNextMisspelling();
}

void CSpellCheck::OnChange() {
    if (!m_DialogRunning) return;
    if (IsWordEdited()) ReplaceWord(m_DialogCursor, m_frmSC->txtText.Text());
    else if (m_frmSC->lstSuggestions.ListIndex() != -1) ReplaceWord(m_DialogCursor, m_frmSC->lstSuggestions.Text());
    FindNextMisspelling();
}

void CSpellCheck::OnChangeAll() {
    if (!m_DialogRunning) return;
    std::string replacement;
    if (IsWordEdited()) replacement = m_frmSC->txtText.Text();
    else if (m_frmSC->lstSuggestions.ListIndex() != -1) replacement = m_frmSC->lstSuggestions.Text();
    if (!m_ChangeAllWords) m_ChangeAllWords.emplace();
    m_ChangeAllWords->emplace(vb::LCase(m_DialogCursor.Word), replacement);
    ReplaceWord(m_DialogCursor, replacement);
    FindNextMisspelling();
}

}  // namespace scrivane
