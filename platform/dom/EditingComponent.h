// EditingComponent.h - the editing component: a document in edit mode, its commands by number,
// their states, its events and an undo stack.
//
// It owns one Document (DOM) and runs every command on it, so it behaves the same with and
// without a screen; the Qt editing view (platform/dom/qt) shows it and feeds the user's typing
// and selection back through typeText, pressKey and the selection of DOM. Loading is immediate:
// after DocumentHTML is set, Busy is false and the document's readyState "complete", and
// DocumentComplete has been raised.
//
// Undo: every command that changes the document, and every run of typing, is one step; a step
// holds what the change did, operation by operation with what each replaced (ChangeRecord), and
// the selection before it, so that a step costs what its change did whatever the document holds,
// and an undo reaches a view as the nodes it changed. The host's commands change the tree
// themselves as often as through a command here: what one of its commands (beginCommand,
// endCommand) changes outside the component's own steps is a step of its own, ended by the next
// action of the component (a command, typing, a key, an undo), by closeStep or by the command's
// end. The host's own marks (changeUnmodified), and a change made between the host's commands (by
// a script), are no step: they are undone with the next undo or redo, or else the marks of a
// command that changed nothing else open the next step (the source view's way in takes the marks
// out, its way back puts them in: undoing that step puts the document back as the step before
// left it) and the rest joins the step before, so that neither stack stops fitting the document
// (a redo stays after the host's marks came back in); marks a command makes that also changes the
// document are part of its step. A run of typing ends at any command, a key that edits, or when the
// caret is put elsewhere. A whole document read anew as an edit (replaceDocumentHTML) is one step
// like any other; setting DocumentHTML or loading a file is a new document and empties both
// stacks. Undo and Redo are the commands 5049 and 5033.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/EventSource.h"
#include "platform/com/Variant.h"
#include "platform/dom/ChangeRecord.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingPrompts.h"

namespace platform::dom {

// The component's command numbers.
namespace decmd {
inline constexpr std::int32_t Bold = 5000, Copy = 5002, Cut = 5003, Delete = 5004, DeleteCells = 5005,
                              DeleteCols = 5006, DeleteRows = 5007, FindText = 5008, Font = 5009,
                              GetBackColor = 5010, GetBlockFmt = 5011, GetBlockFmtNames = 5012,
                              GetFontName = 5013, GetFontSize = 5014, GetForeColor = 5015, Hyperlink = 5016,
                              Image = 5017, Indent = 5018, InsertCell = 5019, InsertCol = 5020,
                              InsertRow = 5021, InsertTable = 5022, Italic = 5023, JustifyCenter = 5024,
                              JustifyLeft = 5025, JustifyRight = 5026, LockElement = 5027, MakeAbsolute = 5028,
                              MergeCells = 5029, OrderList = 5030, Outdent = 5031, Paste = 5032, Redo = 5033,
                              RemoveFormat = 5034, SelectAll = 5035, SendBackward = 5036, BringForward = 5037,
                              SendBelowText = 5038, BringAboveText = 5039, SendToBack = 5040, BringToFront = 5041,
                              SetBackColor = 5042, SetBlockFmt = 5043, SetFontName = 5044, SetFontSize = 5045,
                              SetForeColor = 5046, SplitCell = 5047, Underline = 5048, Undo = 5049, Unlink = 5050,
                              UnorderList = 5051, Properties = 5052;
}  // namespace decmd

// QueryStatus answers.
namespace decmdf {
inline constexpr std::int32_t NotSupported = 0, Disabled = 1, Enabled = 3, Latched = 7, Ninched = 11;
}

// The window event of a key, as the page's script reads it; a handler clears returnValue to stop
// the component's own handling.
struct KeyEvent {
    std::int32_t keyCode = 0;
    bool altKey = false;
    bool ctrlKey = false;
    bool shiftKey = false;
    bool returnValue = true;
};

// The component's own command keys, Ctrl with a letter: the one table of what each runs, which
// the component's key handling reads and so does a control that takes the keys before it (the
// editor's shortcuts, which run the same commands through its bars' router).
struct CommandKey {
    std::int32_t keyCode;  // the letter's virtual-key code ('Z')
    bool shift;
    std::int32_t command;  // decmd
};
const std::vector<CommandKey>& commandKeys();
// The command of the key with its modifiers; 0 for a key of none.
std::int32_t commandKeyAt(std::int32_t keyCode, bool ctrl, bool alt, bool shift);

// What a form control of the page holds after the user changed it.
struct FieldState {
    std::string value;         // a text field's text
    bool checked = false;      // a check box or an option button
    long selectedIndex = -1;   // a list's chosen option (among all its options), -1 for none
};

class EditingComponent {
public:
    EditingComponent();

    // The document object.
    const std::shared_ptr<Document>& DOM() const { return document_; }
    std::string DocumentHTML() const { return currentHTML(); }
    void setDocumentHTML(std::string_view html);
    const std::string& BaseURL() const { return baseURL_; }
    // The document takes its linked sheets against it too.
    void setBaseURL(std::string url) {
        baseURL_ = std::move(url);
        document_->setBaseURL(baseURL_);
    }
    // Style sheets the document is shown with but that are no part of it (a site's sheet that
    // the page will stand in): a view shows them before the document's own, and no read of the
    // document returns them. Setting them raises StateChanged.
    const std::vector<std::string>& ShownStyleSheets() const { return shownStyleSheets_; }
    void setShownStyleSheets(std::vector<std::string> addresses) {
        shownStyleSheets_ = std::move(addresses);
        StateChanged.raise();
    }
    // Busy while a host still works on the document (a view loading its page); never by itself.
    bool Busy() const { return busy_; }
    void setBusy(bool busy) { busy_ = busy; }
    // Modified since the document was set, loaded or saved.
    bool IsDirty() const { return dirty_; }
    // Runs a change the host makes for its own sake (marks and sheets of its own that no read of
    // the document returns): the modified flag stays as it was, and the change is no undo step of
    // its own (see above); inside a command that changes the document too it is part of that
    // command's step, in its order.
    void changeUnmodified(const std::function<void()>& change);
    // Enter starts a DIV rather than a P where it starts a block of a kind of its own (after a
    // heading's end).
    bool DivOnEnter() const { return divOnEnter_; }
    void setDivOnEnter(bool on) { divOnEnter_ = on; }
    // The whole document read anew as an edit of the user's (the document cleaned, the source
    // view's text taken back): one undo step with the history kept, so Undo brings the document
    // back as it was and Redo this one again. The selection stays where it was, as near as the new
    // document allows, and a view shows it where it stands (not from its top). Nothing changes
    // when the text is the document's markup as it is.
    void replaceDocumentHTML(std::string_view html);
    // Read-only view: only copying, selecting and finding run.
    bool BrowseMode() const { return browseMode_; }
    void setBrowseMode(bool value);

    // Whole document to and from a file (UTF-8). Errors: ComError 53 (file not found) on load,
    // 75 (path/file access error) on save; the document is unchanged when a load fails.
    void LoadDocument(const std::string& path);
    void SaveDocument(const std::string& path);

    // Display properties; a change raises DisplayChanged.
    bool AbsoluteDropMode() const { return absoluteDropMode_; }
    void setAbsoluteDropMode(bool v) { setDisplay(absoluteDropMode_, v); }
    bool ShowBorders() const { return showBorders_; }
    void setShowBorders(bool v) { setDisplay(showBorders_, v); }
    bool ShowDetails() const { return showDetails_; }
    void setShowDetails(bool v) { setDisplay(showDetails_, v); }
    bool SnapToGrid() const { return snapToGrid_; }
    void setSnapToGrid(bool v) { setDisplay(snapToGrid_, v); }
    std::int32_t SnapToGridX() const { return gridX_; }
    void setSnapToGridX(std::int32_t v);
    std::int32_t SnapToGridY() const { return gridY_; }
    void setSnapToGridY(std::int32_t v);

    // Runs a command by number. The font (5009) and properties (5052) commands, and the picture
    // (5017) and link (5016) commands run without their value, ask through the host's prompts;
    // without prompts the first two are disabled and the others do nothing. The answer is the
    // value of the Get commands (5010-5015), Empty otherwise. An unknown number raises
    // ComError 438 (not supported); a disabled command does nothing.
    platform::com::Variant ExecCommand(std::int32_t id, std::int32_t option = 0,
                                       const platform::com::Variant& argument = {});
    std::int32_t QueryStatus(std::int32_t id);

    // The user's actions, from the editing view or a test: typed text at the selection (one undo
    // step per run of typing), a key (raises onkeydown, then, unless returnValue was cleared,
    // runs the editing keys of EditingKeys.h - Enter, Backspace, Delete (with Ctrl a word), Tab -
    // each one undo step, or the command keys Ctrl+Z and Ctrl+Shift+Z or Ctrl+Y (undo, redo),
    // Ctrl+A, Ctrl+B, Ctrl+I, Ctrl+U; then raises onkeyup), a click on an element and a context
    // menu.
    void typeText(std::string_view text);
    void pressKey(KeyEvent key);
    // A key that types the text: onkeydown, then the typing unless returnValue was cleared, then
    // onkeyup.
    void typeKey(KeyEvent key, std::string_view text);
    // A drop at `at`, one undo step, of what a drag brought from elsewhere (its markup, else its
    // text), or of the page's own content the user `dragged`, as the document holds it, which
    // leaves its place unless the drag is a copy (`move` false). Nothing moves when it is dropped
    // inside itself. What was dropped is selected.
    void drop(const BoundaryPoint& at, const Range* dragged, bool move, std::string html, std::string text);
    void click(const ElementPtr& element, bool doubleClick = false);
    void contextMenu(std::int32_t x, std::int32_t y);
    // The user changed a form control in the view (typed into a text field, ticked a box, chose
    // an option): its markup takes what it holds now, as its outerHTML then shows it, and
    // onfieldinput tells the owner. The selection stays; the document counts as changed.
    void fieldInput(const ElementPtr& field, const FieldState& state);
    // The editing view gained or lost the input focus.
    void focus() { onfocus.raise(); }
    void blur() { onblur.raise(); }

    // The component's own context menu: the entries the container gave for the next menu.
    void SetContextMenu(std::vector<std::string> strings, std::vector<std::int32_t> states);
    // The user chose entry `index` of that menu.
    void chooseContextMenuItem(std::int32_t index) { ContextMenuAction.raise(index); }

    // The host's dialogs (it keeps them alive while they are set); nothing by default.
    void setPrompts(EditingPrompts* prompts) { prompts_ = prompts; }
    EditingPrompts* prompts() const { return prompts_; }

    // Counts the documents set or loaded: a view shows a new one from its top.
    std::uint64_t DocumentsSet() const { return documentsSet_; }

    // A command's change not ended as a step yet counts: the next undo ends it and takes it back.
    bool canUndo() const { return !undo_.empty() || commandChanged(); }
    bool canRedo() const { return !redo_.empty() && !commandChanged(); }

    // The host's commands (an editor's command, which may change the tree itself): what one
    // changes is one undo step, and a run of typing ends where one begins. Nested commands are
    // part of the outermost, which raises StateChanged when it ends.
    void beginCommand();
    void endCommand();
    // Runs a command the user gave away from the view (a bar's button, a menu, a shortcut of the
    // window) once the input the user gave the view before it has reached the model: at once where
    // none waits, else as the view (deferCommand) runs it, after the commands that wait before it,
    // so that the command acts after the keys typed just before it. A view that takes the command
    // answers true.
    void afterInput(std::function<void()> command) {
        if (deferCommand && deferCommand(command)) return;
        command();
    }
    std::function<bool(std::function<void()>&)> deferCommand;
    // Ends the step in the making: what changed since the last step (the host's marks aside)
    // becomes a step of its own, and a run of typing ends; a dialog's action within a command
    // that shows it calls it before and after, so that each action is a step.
    void closeStep();

    // Raised after every command, run of typing, key and new document: whatever the model now
    // holds (document and selection) is what a view shows.
    platform::com::EventSource<> StateChanged;
    platform::com::EventSource<> DocumentComplete;
    platform::com::EventSource<> DisplayChanged;
    platform::com::EventSource<std::int32_t, std::int32_t> ShowContextMenu;
    platform::com::EventSource<std::int32_t> ContextMenuAction;
    platform::com::EventSource<KeyEvent&> onkeydown;
    platform::com::EventSource<KeyEvent&> onkeyup;
    platform::com::EventSource<KeyEvent&> onkeypress;
    platform::com::EventSource<const ElementPtr&> onclick;
    platform::com::EventSource<const ElementPtr&> ondblclick;
    platform::com::EventSource<const ElementPtr&> onfieldinput;
    platform::com::EventSource<> onfocus;
    platform::com::EventSource<> onblur;

    const std::vector<std::string>& contextMenuStrings() const { return menuStrings_; }
    const std::vector<std::int32_t>& contextMenuStates() const { return menuStates_; }

private:
    struct SelectionPlace {
        std::vector<std::size_t> start, end;  // node paths from the document, offset last
        std::vector<std::vector<std::size_t>> controls;
    };
    struct Step {
        ChangeRecord::Operations operations;  // what the change did
        SelectionPlace selection;             // where the selection was before it
        SelectionPlace after;                 // ... and after it
    };
    SelectionPlace selectionPlace() const;
    void restoreSelection(const SelectionPlace& place);
    // The document's markup, written anew only when the document changed since it was last
    // written.
    const std::string& currentHTML() const;
    // The host's marks, and changes made between the host's commands, taken from the record as
    // they are made, wait in outside_: an undo or redo undoes them first; a new step begins with
    // the marks of commands that changed nothing else, where anything else among them joins them
    // to the step before (joinOutside, which a run of typing that goes on does too).
    enum class Outside { CommandMarks, Other };
    void takeOutside(Outside kind);
    void joinOutside();
    // What changed since the record was last taken, outside the component's own steps, becomes a
    // step of its own (its selection before: where the selection was when the first of it came);
    // true when there was any. Ends a run of typing then. Marks alone stay for the step to come,
    // or, `ending` the step in the making, are taken as marks.
    bool keepEdits(bool ending);
    // What changed since the record was last taken: a step while a host's command runs (its
    // change), else as the host's marks are taken (a change the host made between commands).
    void takeChanges();
    bool commandChanged() const { return commandDepth_ > 0 && record_->size() > markOps_; }
    // The record's operations, a new start (and no marks among what it holds).
    ChangeRecord::Operations takeRecord();
    // What changed since `before` was taken becomes an undo step when anything did; true then.
    bool keepStep(SelectionPlace before);
    // Undoes the last step of `from` and puts what undoes that on `to`.
    void revertStep(std::vector<Step>& from, std::vector<Step>& to);
    void setDisplay(bool& field, bool value);
    bool runEditing(std::int32_t id, const platform::com::Variant& argument);
    // Runs a command that asks through the prompts; false for any other.
    bool runPrompt(std::int32_t id, const platform::com::Variant& argument);
    bool allowedReadOnly(std::int32_t id) const;
    void editingKey(const KeyEvent& key);

    std::shared_ptr<Document> document_ = Document::create();
    std::string baseURL_;
    std::vector<std::string> shownStyleSheets_;
    bool dirty_ = false;
    bool busy_ = false;
    bool browseMode_ = false;
    bool divOnEnter_ = false;
    bool absoluteDropMode_ = false, showBorders_ = false, showDetails_ = false, snapToGrid_ = false;
    std::int32_t gridX_ = 50, gridY_ = 50;
    std::shared_ptr<ChangeRecord> record_ = document_->createChangeRecord();
    std::vector<Step> undo_, redo_;
    ChangeRecord::Operations outside_;
    bool outsideJoinsBefore_ = false;  // outside_ holds more than a command's marks
    mutable std::string html_;
    mutable bool htmlKept_ = false;
    mutable std::uint64_t htmlAt_ = 0;
    std::uint64_t documentsSet_ = 0;
    bool typing_ = false;   // the last undo step is a run of typing still going on
    std::vector<std::size_t> typedAt_;  // where that run left the caret
    SelectionPlace editsFrom_;          // the selection before the changes keepEdits will keep
    int commandDepth_ = 0;              // host commands running (beginCommand)
    int unmodifiedDepth_ = 0;           // host marks being made (changeUnmodified)
    std::size_t markOps_ = 0;           // of the record's operations, those of marks a command made
    bool commandKept_ = false;          // the last step was kept by the host's command that runs
    bool restoring_ = false;
    std::vector<std::string> menuStrings_;
    std::vector<std::int32_t> menuStates_;
    EditingPrompts* prompts_ = nullptr;
};

// One of the host's commands while it lives (EditingComponent::beginCommand and endCommand); it
// holds the component for the command's end, also where the command lets go of it.
class EditingCommand {
public:
    explicit EditingCommand(std::shared_ptr<EditingComponent> component) : component_(std::move(component)) {
        if (component_) component_->beginCommand();
    }
    ~EditingCommand() {
        if (component_) component_->endCommand();
    }
    EditingCommand(const EditingCommand&) = delete;
    EditingCommand& operator=(const EditingCommand&) = delete;

private:
    std::shared_ptr<EditingComponent> component_;
};

}  // namespace platform::dom
