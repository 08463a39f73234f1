// ViewAsFind.cpp - find and replace in the source view: the searched range, the wrap to the
// top, the prompt before leaving a selection, and the replacements.
#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

// Finds and replaces text in the source view, remembering between calls where it stands. The find
// dialog supplies text and options, and its buttons call the same methods as the commands do. A
// search covers a range, either the selection or the text from the caret on, then wraps to the
// top, asking first where it would leave a selection. searchStart_ and searchLength_ hold that
// range, findPos_ and findLength_ the point to go on from; both are discarded once the selection's
// end has moved.
std::int32_t CViewAs::FindOptions() const {
    if (!m_frmFR) return 0;
    // Both options together give 6.
    return (m_frmFR->MatchWholeWord() ? 2 : 0) + (m_frmFR->MatchCase() ? 4 : 0);
}

// Compares ends only. After a match at 10 of length 3, findPos_ is 13 and findLength_ 0, which
// equals 10 + 3, so the search goes on.
bool CViewAs::SelectionMoved() const {
    return source_ && findPos_ + findLength_ != source_->SelStart() + source_->SelLength();
}

// All zeros mean "no search yet"; FindNextInSource tests the sums for that.
void CViewAs::ClearFindState() {
    searchStart_ = searchLength_ = findPos_ = findLength_ = 0;
    searchToEnd_ = false;
}

void CViewAs::MakeFindDialog() {
    if (m_frmFR || !m_fw) return;
    ClearFindState();
    Try([&] {
        auto dialog = std::make_unique<frmFindReplace>(m_fw->Loop());
        m_fw->LoadForm(*dialog);
        dialog->SearchUp(false);
        dialog->DirectionDisabled(true);
        dialog->FindNext.connect([this] { FindNextInSource({}); });
        dialog->Replace.connect([this] { ReplaceAndFindNext(); });
        dialog->ReplaceAll.connect([this] { ReplaceAllInSource(); });
        // Stored last, so a step that throws leaves m_frmFR empty and not half set up.
        m_frmFR = std::move(dialog);
    });
}

std::int32_t CViewAs::FindInSource(const std::string& text, std::int32_t) {
    MakeFindDialog();
    if (!m_frmFR) return 0;
    if (text.empty()) {
        if (source_) {
            Try([&] {
                const std::string selected = source_->SelText();
                if (!frmFindReplace::IsFindText(selected)) return;
                const std::string trimmed = vb::Trim(selected);
                source_->Find(trimmed, source_->SelStart(), FindOptions());
                // Makes the selected text the range, so the first find next meets it again,
                // recognises it as the whole range and moves past it.
                findPos_ = searchStart_ = source_->SelStart();
                findLength_ = searchLength_ = source_->SelLength();
                m_frmFR->Text(trimmed);
            });
        }
        Try([&] { m_frmFR->ShowDialog(ReadOnly()); });
        return 0;
    }
    bool replace = false;
    m_frmFR->ParseExpression(text, replace);
    if (replace && m_frmFR->SearchGlobally()) return ReplaceAllInSource();
    if (replace) return ReplaceNext() ? 1 : 0;
    return FindNextInSource({}) ? 1 : 0;
}

bool CViewAs::FindNextInSource(const std::string& text) {
    // text counts only while the dialog has no find text; if text is empty too, the dialog opens
    // and the result is false.
    if (!m_frmFR || m_frmFR->Text().empty()) return FindInSource(text, 0) > 0;
    if (!source_) return false;
    if (SelectionMoved()) ClearFindState();
    if (searchStart_ + searchLength_ == 0) {
        searchStart_ = source_->SelStart();
        searchLength_ = source_->SelLength();
        if (searchLength_ != 0) {
            searchToEnd_ = false;
        } else {
            // With the caret at 40 in a text of 100, the range is 40 with length 60.
            searchLength_ = source_->Length() - searchStart_;
            searchToEnd_ = true;
        }
    }
    if (findPos_ + findLength_ == 0) {
        findPos_ = searchStart_;
        findLength_ = 0;
    }
    const std::string find = m_frmFR->Text();
    const int options = FindOptions();
    for (;;) {
        const long prevStart = source_->SelStart(), prevLength = source_->SelLength();
        long s = -1;
        Try([&] { s = source_->Find(find, findPos_, options); });
        if (s < 0) {
            // Wraps: a range that began at 40 becomes 0 with length 40. Since searchStart_ is now
            // 0, the next miss ends the search.
            if (searchStart_ != 0 && searchToEnd_) {
                searchLength_ = searchStart_;
                searchStart_ = findPos_ = findLength_ = 0;
                continue;
            }
            if (searchStart_ != 0) {
                if (!m_frmFR->ShowContinuePrompt()) {
                    ClearFindState();
                    return false;
                }
                searchLength_ = source_->Length() - searchStart_;
                searchToEnd_ = true;
                continue;
            }
            m_frmFR->ShowDoneMsg();
            ClearFindState();
            return false;
        }
        const long l = source_->SelLength();
        // The match is the very text the range was taken from, so the range is stretched to the
        // end of the text and the search continues behind it.
        if (s == searchStart_ && l == searchLength_) {
            searchLength_ = source_->Length() - searchStart_;
            searchToEnd_ = true;
            findPos_ = s + l;
            findLength_ = 0;
            continue;
        }
        if (s + l > searchStart_ + searchLength_ || s < searchStart_) {
            // The match lies outside the range, so the earlier selection is put back before any
            // message or prompt. The match is selected again only if the user continues.
            source_->SelStart(prevStart);
            source_->SelLength(prevLength);
            if (searchToEnd_) {
                m_frmFR->ShowDoneMsg();
                ClearFindState();
                return false;
            }
            if (!m_frmFR->ShowContinuePrompt()) {
                ClearFindState();
                return false;
            }
            searchLength_ = source_->Length() - searchStart_;
            searchToEnd_ = true;
            source_->SelStart(s);
            source_->SelLength(l);
            findPos_ = s + l;
            findLength_ = 0;
            return true;
        }
        findPos_ = s + l;
        findLength_ = 0;
        return true;
    }
}

void CViewAs::ReplaceSelection() {
    if (!source_ || !m_frmFR) return;
    findPos_ = source_->SelStart();
    findLength_ = source_->SelLength();
    // Must run before the text changes: Length() still counts the old text here, and the delta
    // below corrects the new range.
    if (findPos_ == searchStart_ && findLength_ == searchLength_) {
        searchLength_ = source_->Length() - searchStart_;
        searchToEnd_ = true;
    }
    const std::string replacement = m_frmFR->ReplacementText();
    const long at = findPos_, replaced = findLength_;
    source_->SelText(replacement);
    const long length = vb::Len(replacement);
    // The range searched moves with the text: a longer or shorter replacement in it stretches
    // or shrinks it, one before it moves it, so that the series ends where the text it was
    // given ends, not where that stood before.
    const long delta = length - replaced;
    // For a range at 10 of length 20, replacing 3 characters at 12 by 5 gives length 22; the same
    // change at 4 gives start 12.
    if (at < searchStart_) searchStart_ += delta;
    else if (at < searchStart_ + searchLength_) searchLength_ += delta;
    source_->SelStart(source_->SelStart() - length);
    source_->SelLength(length);
    // Going on behind the replacement keeps the search from matching inside it, as when "a"
    // becomes "aa".
    findPos_ = source_->SelStart() + source_->SelLength();
    findLength_ = 0;
}

bool CViewAs::ReplaceAndFindNext() {
    if (!m_frmFR || m_frmFR->Text().empty() || !source_) return false;
    if (m_frmFR->IsMatch(source_->SelText())) ReplaceSelection();
    return FindNextInSource({});
}

bool CViewAs::ReplaceNext() {
    if (!m_frmFR || m_frmFR->Text().empty() || !source_) return false;
    if (m_frmFR->IsMatch(source_->SelText())) {
        ReplaceSelection();
        return true;
    }
    // Nothing suitable was selected, so the next match is found first and replaced in the same
    // call.
    if (!FindNextInSource({})) return false;
    ReplaceSelection();
    return true;
}

std::int32_t CViewAs::ReplaceAllInSource() {
    std::int32_t count = 0;
    if (m_frmFR) m_frmFR->BeginReplaceAll();
    while (ReplaceNext()) ++count;
    if (m_frmFR) m_frmFR->EndReplaceAll(count);
    return count;
}

}  // namespace scrivane
