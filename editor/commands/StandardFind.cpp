// StandardFind.cpp - the standard feature's find and replace over text ranges of the document,
// driven by its commands and by the find dialog's buttons.
//
// The state is three values: the scope (where occurrences may be reported), the search position
// (the last occurrence, collapsed beyond it once selected) and whether the scope reaches an edge
// of the body. A search widens the scope at most twice - beyond a selection, then once around the
// end of the document back to where it began - so every search ends, at the latest with the done
// message. Every step skips its own failure: a range call the document refuses leaves the state
// as it stood.
#include <exception>

#include "editor/commands/DhtmlSel.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/TextRange.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using steps::Try;
using platform::dom::TextRange;

bool CStandard::SearchUp() const { return m_frmFR && m_frmFR->SearchUp(); }

long CStandard::FindFlags() const {
    if (!m_frmFR) return 0;
    return (m_frmFR->MatchWholeWord() ? 2 : 0) + (m_frmFR->MatchCase() ? 4 : 0);
}

std::shared_ptr<TextRange> CStandard::SelectionRange() const {
    CDhtmlSel* sel = m_objEdit ? m_objEdit->Selection() : nullptr;
    return sel ? sel->SelectionRange() : nullptr;
}

std::shared_ptr<TextRange> CStandard::BodyRange() const {
    CDhtmlSel* sel = m_objEdit ? m_objEdit->Selection() : nullptr;
    return sel ? sel->BodyRange() : nullptr;
}

void CStandard::ResetFind() {
    m_rngScope.reset();
    m_rngFound.reset();
    m_bScopeIsDocument = false;
}

std::int32_t CStandard::FindReplaceCommand(const std::string& textData, std::int32_t) {
    if (!m_frmFR) {
        ResetFind();
        Try([&] {
            auto dialog = std::make_unique<frmFindReplace>(m_fw ? m_fw->Loop() : nullptr);
            if (m_fw) m_fw->LoadForm(*dialog);
            else dialog->Load();
            dialog->FindNext.connect([this] { FindNext({}, 0); });
            // Each replacing button is an undo step of its own, though the dialog's command
            // runs on while it shows.
            dialog->Replace.connect([this] { ReplaceAsStep([this] { ReplaceAndFindNext(); }); });
            dialog->ReplaceAll.connect([this] { ReplaceAsStep([this] { ReplaceAll(); }); });
            m_frmFR = std::move(dialog);
        });
        if (!m_frmFR) return 0;
    }
    if (textData.empty()) {
        Try([&] {
            auto sel = SelectionRange();
            if (!sel) return;
            std::string text = m_objEdit->Selection()->Text();
            if (!frmFindReplace::IsFindText(text)) return;
            text = platform::vb::Trim(text);
            m_rngFound = sel;
            // Onto the text inside the selection, without the blanks around it.
            Try([&] { m_rngFound->findText(text, 0, 0); });
            Try([&] { m_rngFound->select(); });
            Try([&] { m_rngFound->scrollIntoView(true); });
            Try([&] { m_objEdit->Selection()->ShowInViews(); });
            m_rngScope = m_rngFound->duplicate();
            m_frmFR->Text(text);
        });
        bool readOnly = false;
        Try([&] { readOnly = m_objEdit && m_objEdit->ReadOnly(); });
        Try([&] { m_frmFR->ShowDialog(readOnly); });
        return 0;
    }
    bool isReplace = false;
    m_frmFR->ParseExpression(textData, isReplace);
    if (m_frmFR->SearchGlobally() && isReplace) return ReplaceAll();
    if (isReplace) return ReplaceOne() ? 1 : 0;
    return FindNext({}, 0) ? 1 : 0;
}

void CStandard::ReplaceAsStep(const std::function<void()>& replace) {
    if (m_objEdit) m_objEdit->AsUndoStep(replace);
    else replace();
}

bool CStandard::SelectionMoved() {
    if (!m_frmFR || !m_rngFound) return true;
    bool moved = true;
    Try([&] {
        auto sel = SelectionRange();
        // A range of a document that has since been replaced counts as moved away.
        if (!sel || &sel->document() != &m_rngFound->document()) return;
        moved = sel->compareEndPoints(ForwardEndPoint(), *m_rngFound) != 0;
    });
    return moved;
}

void CStandard::SelectOccurrence() {
    Try([&] { m_rngFound->select(); });
    // A series of replacements brings none of its occurrences into sight: the view stays.
    if (!m_bReplacingAll) {
        Try([&] { m_rngFound->scrollIntoView(true); });
        Try([&] { m_objEdit->Selection()->ShowInViews(); });
    }
    // The next search starts beyond it.
    Try([&] { m_rngFound->collapse(SearchUp()); });
}

bool CStandard::FindNext(const std::string& textData, std::int32_t number) {
    if (!m_frmFR || m_frmFR->Text().empty()) return FindReplaceCommand(textData, number) > 0;
    if (SelectionMoved()) ResetFind();
    if (!m_rngScope) {
        Try([&] {
            m_rngScope = SelectionRange();
            if (!m_rngScope) {
                m_rngScope = BodyRange();
                m_bScopeIsDocument = true;
            } else if (m_rngScope->compareEndPoints("StartToEnd", *m_rngScope) == 0) {
                // A caret: from it to the end of the body (down) or from the start to it (up).
                WidenScope();
            } else {
                m_bScopeIsDocument = false;
            }
        });
        if (!m_rngScope) return false;
    }
    if (!m_rngFound) {
        Try([&] {
            m_rngFound = m_rngScope->duplicate();
            m_rngFound->collapse(!SearchUp());
        });
        if (!m_rngFound) return false;
    }
    const std::string text = m_frmFR->Text();
    bool result = false;
    for (bool again = true; again && m_rngScope && m_rngFound;) {
        again = false;
        bool found = false;
        Try([&] { found = m_rngFound->findText(text, FindCount(), FindFlags()); });
        if (found) {
            bool whole = false, inside = false;
            Try([&] { whole = m_rngFound->isEqual(*m_rngScope); });
            if (!whole) Try([&] { inside = CDhtmlSel::RangeContains(*m_rngScope, *m_rngFound); });
            if (whole) {
                // The occurrence is the whole scope (the previous one, or the text the dialog
                // opened on): pass over it.
                WidenScope();
                SelectOccurrence();
                again = true;
            } else if (inside) {
                SelectOccurrence();
                result = true;
            } else if (m_bScopeIsDocument) {
                m_frmFR->ShowDoneMsg();
                ResetFind();
            } else if (m_frmFR->ShowContinuePrompt()) {
                WidenScope();
                SelectOccurrence();
                result = true;
            } else {
                ResetFind();
            }
            continue;
        }
        std::shared_ptr<TextRange> body = BodyRange();
        bool covered = true;
        Try([&] { covered = !body || m_rngScope->compareEndPoints(BackwardEndPoint(), *body) == 0; });
        if (covered) {
            m_frmFR->ShowDoneMsg();
            ResetFind();
        } else if (m_bScopeIsDocument) {
            // Around the end once: from the other edge of the body to where this search began.
            Try([&] { m_rngScope->setEndPoint(WrapEndPoint(), *m_rngScope); });
            Try([&] { m_rngScope->setEndPoint(BackwardEndPoint(), *body); });
            Try([&] { m_rngFound->setEndPoint(BackwardEndPoint(), *body); });
            Try([&] { m_rngFound->collapse(!SearchUp()); });
            m_bScopeIsDocument = true;
            again = true;
        } else if (m_frmFR->ShowContinuePrompt()) {
            WidenScope();
            again = true;
        } else {
            ResetFind();
        }
    }
    return result;
}

void CStandard::WidenScope() {
    // The scope runs on to the far edge of the body in the search direction.
    Try([&] {
        if (auto body = BodyRange()) m_rngScope->setEndPoint(ForwardEndPoint(), *body);
    });
    m_bScopeIsDocument = true;
}

bool CStandard::ReplaceSelection() {
    bool replaced = false;
    Try([&] {
        m_rngFound = SelectionRange();
        if (!m_rngFound) return;
        bool whole = false;
        Try([&] { whole = m_rngScope && m_rngFound->isEqual(*m_rngScope); });
        if (whole) WidenScope();
        const std::string replacement = m_frmFR->ReplacementText();
        // A scope that begins (or ends) where the occurrence did still does so around the new
        // text: a search that began at the occurrence ends before the new text when it comes
        // round again, instead of finding the find text in it.
        bool scopeStarts = false, scopeEnds = false;
        Try([&] {
            if (!m_rngScope) return;
            scopeStarts = m_rngScope->compareEndPoints("StartToStart", *m_rngFound) == 0;
            scopeEnds = m_rngScope->compareEndPoints("EndToEnd", *m_rngFound) == 0;
        });
        // An end of the selection that Replace All gives back, standing right after the occurrence
        // (the caret after the last word), stays after the new text, not before it.
        bool keptStartAfter = false, keptEndAfter = false;
        Try([&] {
            if (!m_rngKept) return;
            keptStartAfter = m_rngKept->compareEndPoints("StartToEnd", *m_rngFound) == 0;
            keptEndAfter = m_rngKept->compareEndPoints("EndToEnd", *m_rngFound) == 0;
        });
        Try([&] {
            m_rngFound->setText(replacement);
            replaced = true;
        });
        // The range covers the new text, which is selected.
        Try([&] { m_rngFound->moveStart("character", -platform::vb::Len(replacement)); });
        Try([&] {
            if (keptEndAfter) m_rngKept->setEndPoint("EndToEnd", *m_rngFound);
            if (keptStartAfter) m_rngKept->setEndPoint("StartToEnd", *m_rngFound);
        });
        Try([&] {
            if (scopeStarts) m_rngScope->setEndPoint("StartToStart", *m_rngFound);
            if (scopeEnds) m_rngScope->setEndPoint("EndToEnd", *m_rngFound);
        });
        SelectOccurrence();
    });
    return replaced;
}

bool CStandard::ReplaceAndFindNext() {
    if (!m_frmFR || m_frmFR->Text().empty()) return false;
    bool match = false;
    Try([&] { match = m_objEdit && m_frmFR->IsMatch(m_objEdit->Selection()->Text()); });
    if (match) ReplaceSelection();
    return FindNext({}, 0);
}

bool CStandard::ReplaceOne() {
    if (!m_frmFR || m_frmFR->Text().empty()) return false;
    bool match = false;
    Try([&] { match = m_objEdit && m_frmFR->IsMatch(m_objEdit->Selection()->Text()); });
    if (!match && !FindNext({}, 0)) return false;
    // A replacement the document refuses ends a series: the same occurrence would come again.
    return ReplaceSelection();
}

std::int32_t CStandard::ReplaceAll() {
    std::int32_t count = 0;
    // Each occurrence is replaced once: a series never runs past the number the document held when
    // it began (and the selection, which may be one), whatever the replacements make of the text.
    const std::int32_t most = OccurrencesInDocument() + 1;
    // The page stays where the user reads it: the selection comes back where it was (on the new
    // text where it was an occurrence), not on the last occurrence replaced.
    m_rngKept.reset();
    Try([&] {
        if (auto sel = SelectionRange()) m_rngKept = sel->duplicate();
    });
    struct Series {
        bool& flag;
        explicit Series(bool& f) : flag(f) { flag = true; }
        ~Series() { flag = false; }
    } series(m_bReplacingAll);
    StartReplaceAllSearch();
    if (m_frmFR) m_frmFR->BeginReplaceAll();
    while (count < most && ReplaceOne()) ++count;
    if (m_rngKept) Try([&] { m_rngKept->select(); });
    m_rngKept.reset();
    if (m_frmFR) m_frmFR->EndReplaceAll(count);
    return count;
}

// A search left by Find Next would go on from its last occurrence and end where it began: Replace
// All would then pass over every occurrence that search found before, and from its last one
// replace nothing at all. Replace All searches afresh: from a caret, or from an occurrence
// selected, around the whole document back to that point; a selection of the user's own is
// searched first, as any new search does.
void CStandard::StartReplaceAllSearch() {
    ResetFind();
    if (!m_frmFR || m_frmFR->Text().empty()) return;
    Try([&] {
        auto sel = SelectionRange();
        if (!sel) return;
        const bool caret = sel->compareEndPoints("StartToEnd", *sel) == 0;
        if (!caret && !(m_objEdit && m_frmFR->IsMatch(m_objEdit->Selection()->Text()))) return;
        m_rngScope = sel->duplicate();
        m_rngScope->collapse(!SearchUp());
        WidenScope();
        m_rngFound = m_rngScope->duplicate();
        m_rngFound->collapse(!SearchUp());
    });
}

std::int32_t CStandard::OccurrencesInDocument() {
    std::int32_t count = 0;
    if (!m_frmFR || m_frmFR->Text().empty()) return 0;
    Try([&] {
        auto range = BodyRange();
        if (!range) return;
        range->collapse(true);
        // One reading of the text from the start to the end: each search goes on from the last.
        while (range->findText(m_frmFR->Text(), 1073741823, FindFlags())) {
            ++count;
            range->collapse(false);
        }
    });
    return count;
}

}  // namespace scrivane
