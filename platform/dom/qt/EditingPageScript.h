// EditingPageScript.h - the page the editing view shows, its script, and the messages between
// the view and that script.
//
// The page's body is a copy of the model's body, node for node: the script builds it from the
// nodes the view sends (never from markup, which a page's parser would rebuild its own way), so
// that a path under the body names the same node in both (ViewPath.h) and the model's changes
// can be replayed in the page (MutationLog.h). What each model node is in the page: an element
// of the same name and attributes (one the page cannot make is a SPAN; an attribute it cannot
// hold is left out), a text, a comment; markup the model keeps as written is the text a page
// reading it would show for a server block, a comment otherwise. Scripts of the document, its
// event handlers and javascript: addresses are held, never run: the page runs no script but the
// view's, which runs in a world of its own; what would load a frame's or a plugin's content, a
// linked file other than a sheet, or a refresh is not given to the page at all.
//
// View to page, one call per push: scrvPush(n, json) applies the changes, puts the selection
// where the model has it once the model has taken in every message the page sent, and answers
// "ok", or "lost" when the page no longer holds the copy the changes were made for (the view then
// sends the body whole). scrvSheets(list) shows the
// document's enabled style sheets in the page's head.
// Page to view, console messages beginning with the page's key, a secret the view makes for each
// page and gives its own script alone (see EditingView.h for each).
#pragma once

#include <string>
#include <string_view>

#include "platform/dom/MutationLog.h"
#include "platform/dom/ViewPath.h"

namespace platform::dom {
class Document;
class Element;
class Range;
}  // namespace platform::dom

namespace platform::dom::qt {

// The page: an editable body, with no script of its own.
const char* editingPageShell();
// The view's script for that page, run in the view's own world; every message it sends begins
// with `key`.
std::string editingPageScript(const std::string& key);

// What a push tells the page besides the changes and the selection: how many of the page's
// messages the model has taken in, that a new document is shown (the page goes to its top), that
// the selection follows the user's own action (typing, a key, a command: the caret is brought
// into the window, as after the engine's own editing; a change the editor makes for itself, such
// as a spelling mark, leaves the view where it is), and a range to bring into sight as
// revealJson gives it (none when empty); and that the page is to report the place at its
// window's top-left corner again (its last report named a tree the model has changed since).
struct PushNotes {
    long input = 0;
    bool top = false;
    bool caret = false;
    std::string reveal;
    bool place = false;
};
// The script of push `n`: the changes (or, for whole changes, the body's children), the selection
// as selectionJson gives it, and the notes.
std::string pushScript(long n, const Element& body, const MutationLog::Changes& changes, const std::string& selection,
                       const PushNotes& notes);
// {"s":point,"e":point} of the range's ends, as the page's script reads and writes them.
std::string selectionJson(const Element& body, const Range& range);
// The same with "top": whether the range is to stand at the top of the window.
std::string revealJson(const Element& body, const Range& range, bool alignToTop);
// The page's report {"s":point,"e":point,"v":push}; false when it is not one.
bool parseSelection(const std::string& json, ViewPoint& start, ViewPoint& end, long& push);
// The enabled sheets as the page's scrvSheets takes them.
std::string jsonSheets(Document& doc);

std::string jsonString(std::string_view s);
// A JSON string literal back to UTF-8.
std::string parseJsonString(const std::string& json);

}  // namespace platform::dom::qt
