// EditingView.h - the editing component shown in a Qt window over Qt WebEngine, in edit mode.
//
// The model (EditingComponent and its Document) is the one truth; the page is a picture of it
// that the user acts on. How the two stay in step:
// - Model to page: after every change of the model (a command, typing, a filter changing the
//   document, a new document) the view writes the model's body markup into the page's body and
//   puts the page's selection where the model's is (ViewPath), numbered by a push counter that
//   the page acknowledges; the document's enabled style sheets go into the page's head when
//   they changed.
// - Page to model: the page does not edit itself. Its beforeinput events are stopped and sent
//   here: typed text goes to EditingComponent::typeText, Enter, Backspace and Delete to pressKey,
//   so every edit runs on the model (with its undo) and comes back as a push. A change the page
//   made anyway (a drop, a spelling fix) is read back whole into the model's body. Selection
//   changes the user makes are carried into the model's selection. A paste takes the desktop's
//   clipboard into the model's (Clipboard) and runs the model's Paste; Ctrl+V then reaches the
//   component as a key, so that its listeners can look at what came in.
// - The page's own editing key bindings are off: the inputs that stand for the component's
//   commands (bold, italic, underline, undo, redo, cut) run them on the model, every other edit
//   the page would make is refused. Focus and the other released keys are reported to the
//   component, and a right click asks the component for the editor's context menu.// The page talks to the view through console messages beginning "scrv:" (ordered and
// synchronous for the page).
#pragma once

#include <memory>
#include <string>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "platform/dom/EditingComponent.h"

class QWebEngineView;

namespace platform::dom::qt {

class EditingPage;

class EditingView : public QWidget {
public:
    explicit EditingView(EditingComponent& component, QWidget* parent = nullptr);
    ~EditingView() override;

    QWebEngineView* webView() const { return view_; }
    // Shows the model again at the next turn of the event loop.
    void refresh();
    // Processes events until the page shows the latest push (false after `ms`).
    bool waitInSync(int ms);
    // Runs script in the page and waits for its answer as text ("" after `ms`).
    std::string evaluate(const std::string& script, int ms = 5000);
    // A picture of the page once it has drawn a frame after the latest push.
    QImage grabRendered(int ms = 5000);

private:
    friend class EditingPage;
    void push();
    void fromPage(const std::string& message);
    // What the page reports of the user besides typing, selecting and pasting: focus, released
    // keys, the editing keys that stand for commands.
    void fromPageInput(const std::string& word, const std::string& rest);
    void showEditorMenu(const QPoint& at);

    EditingComponent& component_;
    QWebEngineView* view_ = nullptr;
    EditingPage* page_ = nullptr;
    bool loaded_ = false;
    bool pushQueued_ = false;
    long pushed_ = 0;
    long acknowledged_ = 0;
    bool applyingPage_ = false;
    std::string sheetsShown_;  // the style sheets the page shows, as last sent
    std::string clipText_;  // the text of the paste being reported
    platform::com::EventSource<>::Token stateToken_ = 0, changeToken_ = 0;
};

}  // namespace platform::dom::qt
