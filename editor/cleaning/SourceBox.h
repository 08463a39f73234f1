// SourceBox.h - SourceBox, the HTML source view as the view-as feature works it: the hub's
// source-view control (the editor's own rich-text control or the platform's rich-text box) with
// the edit-control operations a source view offers.
//
// Text, selection and Find pass through to the rich-text box inside the control; Visible, Top,
// Left and the focus are the control's. Cut, Copy and Paste go through the process clipboard (the
// editing view trades it with the desktop's), as plain text. The box keeps an undo history of its
// own: every change of the text (typed, pasted, or set in code) can be undone and redone, except
// a DeleteSelection, which cannot be undone and forgets the history. Without a box (a control
// not yet sited) every read answers empty and every write does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Control;
class RichTextBox;
}  // namespace platform::ui

namespace scrivane {

class SourceBox {
public:
    // `onChange` runs after every change of the text; `onKeyUp` with the key code and the shift
    // state of every key released in the box.
    SourceBox(std::shared_ptr<platform::ui::Control> control, std::function<void()> onChange,
              std::function<void(std::int16_t, std::int16_t)> onKeyUp);
    ~SourceBox();
    SourceBox(const SourceBox&) = delete;
    SourceBox& operator=(const SourceBox&) = delete;

    const std::shared_ptr<platform::ui::Control>& Control() const { return control_; }
    // The editor's own rich-text control (true) or the platform's box.
    bool IsOwnControl() const { return own_; }
    std::int32_t hWnd() const;

    std::string Text() const;
    void Text(const std::string& text);
    long SelStart() const;
    void SelStart(long v);
    long SelLength() const;
    void SelLength(long v);
    std::string SelText() const;
    void SelText(const std::string& text);
    // Selects the next match at or after `start` and answers its position; -1 when none.
    // Options: 2 whole word, 4 match case.
    long Find(const std::string& text, long start, int options);
    // The number of characters of the text as the box counts them.
    long Length() const;

    bool Visible() const;
    void Visible(bool on);
    void Top(int v);
    void Left(int v);
    void SetFocus();

    void Cut();
    void Copy();
    void Paste();
    bool CanUndo() const { return !undo_.empty(); }
    void Undo();
    void Redo();
    // Removes the selection; this cannot be undone, and the history is forgotten.
    void DeleteSelection();
    // Runs a step that formats the text without changing it (it may put text in and take it out
    // again): nothing of it enters the history or counts as a change.
    void Untracked(const std::function<void()>& step);

private:
    struct Snapshot {
        std::string text;
        long selStart = 0;
    };
    void Changed();
    void Restore(const Snapshot& s);
    // Undo or redo: the last state of `from` comes back, the present one goes onto `to`.
    void Step(std::vector<Snapshot>& from, std::vector<Snapshot>& to);

    std::shared_ptr<platform::ui::Control> control_;
    platform::ui::RichTextBox* box_ = nullptr;
    bool own_ = false;
    std::function<void()> onChange_;
    std::vector<Snapshot> undo_, redo_;
    Snapshot last_;
    bool restoring_ = false;
    std::size_t changeToken_ = 0, keyToken_ = 0;
};

}  // namespace scrivane
