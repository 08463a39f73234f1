// EditingView.h - the editing component shown in a Qt window over Qt WebEngine, in edit mode.
//
// The model (EditingComponent and its Document) is the one truth; the page is a picture of it
// that the user acts on. How the two stay in step:
// - Model to page: the page's body is a copy of the model's body, node for node
//   (EditingPageScript.h). The view follows the model's changes through a MutationLog and sends
//   the page just what they altered, the body whole only where the log cannot describe a change
//   (a new document, a page that lost its copy); each push also carries where the model's
//   selection is (ViewPath), how many of the page's messages the model has taken in, a range to
//   bring into sight (TextRange::scrollIntoView) and, for a new document, that the page opens at
//   its top; the document's enabled style sheets go into the page's head when they may have
//   changed, the component's display properties when they have (DisplayProperties.h). A
//   selection set by code alone is pushed the same way (Selection::set). One push is in the
//   page at a time: the changes made meanwhile wait in the log and go together in the next
//   push, sent as soon as the page has applied the one before, so the page always comes to show
//   the model's latest state; every message of the page is answered by a push.
// - Page to model: one queue of the user's input in the page, sent in the order it came (see
//   the page's script): typed text goes to EditingComponent::typeText, every key with its
//   modifiers to pressKey (Enter, Backspace, Delete and Tab edit there; the component's
//   listeners run the editor's commands for theirs), so every edit runs on the model (with its
//   undo) and comes back as a push. The keys that move the caret, clicks and the context menu
//   are carried out by the page in its own tree, so each waits in the queue until the page shows
//   what the input before it did; their selection then goes to the model before what follows.
//   A selection the user makes with the mouse goes to the model too, unless the page had not yet
//   applied a change of the tree's shape when it was made (its paths would name other nodes):
//   then the model's selection is shown again. A paste takes the desktop's clipboard into the
//   model's (Clipboard) and runs the model's Paste; Ctrl+V then reaches the component as a key,
//   so that its listeners can look at what came in. Copy and cut in the page run the model's
//   commands, whose markup goes on the desktop's clipboard (ViewClipboard.h). A composition
//   (dead keys, an input method) shows in the page while it goes on; its committed text then
//   goes to the model as typed text.
// - The page's own editing key bindings are off. Focus is reported to the component, so are
//   clicks and double clicks with the element clicked (after the selection they made), and a
//   right click puts the selection on what is under the pointer and asks the component for the
//   editor's context menu. Keys with Ctrl, and the function keys, go to the page while it holds
//   the focus, before any shortcut of the window: the page sends them in their order. A focus
//   the window's chain moves into the page (Tab, a bar's box gone under the focus) keeps the
//   caret where it was, as a text box keeps it; the engine would focus the first element.
// - While the user types, the page's editing host is the body's element that holds the caret
//   rather than the whole body (the engine reads its focused host's whole text after every
//   change, which on a long page costs more than the change); a caret move that stays inside
//   that element keeps it, any other key or a click makes the body the host again, so selecting
//   and moving across blocks are the engine's as before. Each change of host restyles the body's
//   blocks (not their content): on a page of 5 MB about 0.3 s.
//   After the user's edit or command the page scrolls the caret into the window; a change the
//   editor makes for itself (a spelling mark) leaves the view where it is. The place the window
//   shows at its top-left corner goes to the model once the page comes to rest
//   (Document::windowTopLeft).
// The page talks to the view through console messages beginning with the page's key (ordered and
// synchronous for the page), a secret made anew for each page that only the view's own script
// holds: it runs in a world of its own, and the page runs no other script. Every other message is
// refused. The view answers through its pushes, run in that world. The view takes each message at
// a turn of its own event loop, in the order they came, never inside the engine's delivery of it:
// a command a key runs may open a modal dialog, and the engine answers nothing (no push applied,
// no script's result) while a loop runs inside its own call.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/MutationLog.h"
#include "platform/ui/qt/KeysHome.h"

class QWebEnginePage;
class QWebEngineView;

namespace platform::dom::qt {

class EditingPage;
class PageInputFilter;
class PageRequests;

// Processes events until `done` holds (false after `ms`), sleeping until each next event rather
// than spinning: a busy wait takes a core from the page's own processes.
bool processEventsUntil(const std::function<bool()>& done, int ms);

// Runs script in `page`, in the world the editing view's script runs in, and waits for its answer
// as text ("" after `ms`). An answer that comes after the wait has given up finds nothing of the
// caller's.
std::string evaluateIn(QWebEnginePage& page, const std::string& script, int ms);
// The same in another world of the page (the main world, 0, of a page of the engine's own).
std::string evaluateIn(QWebEnginePage& page, const std::string& script, int ms, unsigned world);

class EditingView : public QWidget {
public:
    explicit EditingView(EditingComponent& component, QWidget* parent = nullptr);
    ~EditingView() override;

    QWebEngineView* webView() const { return view_; }
    // Shows the model's latest state at the next turn of the event loop.
    void refresh();
    // Processes events until the page shows the model's latest state and the model has taken all
    // of the page's input (false after `ms`).
    bool waitInSync(int ms);
    // Processes events until the page has drawn a frame after the latest push (false after `ms`).
    bool waitRendered(int ms);
    // The page has drawn a frame after the latest push sent it and none waits to go: it shows the
    // model as it is and takes the user's input there.
    bool showsLatest() const { return loaded_ && !pushQueued_ && pushed_ > 0 && drawn_ >= pushed_; }
    // Runs script in the page and waits for its answer as text ("" after `ms`).
    std::string evaluate(const std::string& script, int ms = 5000);
    // A picture of the page once it has drawn a frame after the latest push.
    QImage grabRendered(int ms = 5000);

private:
    friend class EditingPage;
    friend class PageInputFilter;
    void push();
    void applied(long n, bool kept);
    // A message of the page, kept to be taken at the next turn of the event loop (see above).
    void postFromPage(std::string message);
    void queueTake();
    void takePosted();
    void fromPage(const std::string& message);
    void fromPageSelection(const std::string& rest);
    void fromPageDrop(const std::string& rest, bool copy);
    // The place the page shows at its window's top-left corner goes to the model.
    void fromPageTopLeft(const std::string& rest);
    // What the page reports of the user besides typing, selecting and pasting: focus, released
    // keys, the editing keys that stand for commands.
    void fromPageInput(const std::string& word, const std::string& rest);
    // The element a click the page reported was on; none where the page's path may be stale.
    ElementPtr clickedElement(const std::string& rest);
    // Keys with Ctrl and the function keys go to the page before the window's shortcuts.
    void keepShortcutKeys();
    // What reaches the page's input widget (its filter, keyFilter_): the keys and buttons let go
    // are counted, and while the page has yet to show what a command given away from it did (a
    // bar's button, a menu, a view switched back), the keys wait and then go to the page in the
    // order typed, so that a caret key acts in the tree the model holds; a focus the window's
    // chain moves in (Tab) comes to the page as a plain focus. True for an event taken.
    bool proxyEvent(QObject* watched, QEvent* event);
    bool holdingKeys() const { return loaded_ && (behind_ || catchUp_ != 0); }
    // The keys held go to the page once nothing holds them any more.
    void releaseKeys();
    // The model's change not made in answer to the page's input: by a command given away from
    // the page (a bar's button, a menu; the view switched back), while it runs.
    void changedOfItself();
    void runCommand(std::function<void()>& command);
    // The page has input the model has yet to take: keys or clicks on their way into the page,
    // input waiting in its queue, or its messages on their way or not yet taken.
    bool inputWaiting() const;
    // A command given away from the page (EditingComponent::afterInput) waits while input does,
    // and the keys typed after it, wherever they go, wait behind it (KeysHome::HoldKeys); true
    // when it waits.
    bool deferCommand(std::function<void()>& command);
    // A command that has waited long asks the page where it is with the input (see deferCommand),
    // with what it answered the time `before`.
    void askInput(long generation, const std::string& before);
    // The commands that waited, in order, once no input waits any more (at a turn of their own).
    void runWaitingCommands();
    // The page and the document's base address in it (EditingViewBase.cpp): loadShell loads the
    // page; followBase answers the script that gives the page the component's base when it
    // differs from the one shown (and has the body and the sheets sent again), else "".
    void loadShell();
    std::string followBase();
    // The sheets the page is to show: the component's shown sheets, then the document's
    // (`documentSheets` as jsonSheets gives them); true in `read` when the document's must be
    // read again because the shown ones changed.
    std::string withShownSheets(const std::string& documentSheets);
    bool shownSheetsChanged() const { return component_.ShownStyleSheets() != shownSheets_; }

    EditingComponent& component_;
    std::shared_ptr<MutationLog> log_;
    QWebEngineView* view_ = nullptr;
    EditingPage* page_ = nullptr;
    PageRequests* requests_ = nullptr;
    std::string pageKey_;       // what every message of the view's own script begins with
    bool shellLoading_ = false;  // the view loads its page: the one navigation the page makes
    bool loaded_ = false;
    bool pushQueued_ = false;
    bool closing_ = false;
    long pushed_ = 0;    // pushes sent
    long applied_ = 0;   // pushes the page has applied
    long drawn_ = 0;     // pushes the page has drawn a frame after
    long shapedAt_ = 0;  // the latest push that changed the shape of the page's tree
    bool applyingPage_ = false;
    std::string sheetsShown_;     // the style sheets the page shows, as last sent
    std::string baseShown_;       // the base address the page reads the document against
    std::vector<std::string> shownSheets_;  // the component's shown sheets, as last sent
    std::string selectionShown_;  // the selection the page shows, as last sent or reported
    std::string displayShown_;    // the display properties the page shows, as last sent
    std::string clipText_;        // the text of the paste being reported
    std::string dropText_;        // the text of the drop being reported
    long inputSeen_ = 0;          // the page's messages taken in
    long inputPushed_ = 0;        // ... as the latest push told the page
    std::uint64_t documentShown_ = 0;  // the component's document count the page shows
    std::string reveal_;          // a range to bring into sight with the next push
    bool caretNote_ = false;      // the component reported the user's action since the last push
    bool askTopLeft_ = false;     // the page's place at its top-left corner came stale: asked again
    std::deque<std::string> posted_;  // the page's messages not taken yet
    bool takeQueued_ = false;
    QObject* keyFilter_ = nullptr;
    QWidget* filtered_ = nullptr;
    bool takingPage_ = false;     // a message of the page is being taken (fromPage)
    bool behind_ = false;         // the model changed of itself since the last push
    long catchUp_ = 0;            // the push that shows it, until the page has applied it
    struct HeldKey {
        platform::ui::qt::KeysHome::TypedKey key;
        bool direct;  // sent to the page's widget itself, not where the window's keys go
    };
    std::vector<HeldKey> heldKeys_;
    std::vector<int> keysDown_;   // pressed in the page and not let go yet
    bool replaying_ = false;
    long released_ = 0;           // keys and buttons let go over the page's input widget
    long releasedBase_ = 0;       // ... when the page's count began
    long pageUps_ = 0;            // ... as the page last told: those it has taken
    long pageSent_ = 0;           // ... the messages it had sent then
    long pageQueued_ = 0;         // ... and its input waiting in its queue
    std::deque<std::function<void()>> waitingCommands_;
    bool commandsQueued_ = false, runningCommand_ = false;
    bool holdingForCommands_ = false;  // the keys wait for the commands that wait (KeysHome)
    int commandsRunning_ = 0;          // commands given away from the page running now
    long waitGeneration_ = 0;     // the wait for input a command began (see deferCommand)
    platform::com::EventSource<>::Token stateToken_ = 0, changeToken_ = 0, selectionToken_ = 0, copiedToken_ = 0,
                                        displayToken_ = 0;
    platform::com::EventSource<const Range&, bool>::Token scrollToken_ = 0;
};

}  // namespace platform::dom::qt
