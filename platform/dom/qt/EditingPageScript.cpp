// EditingPageScript.cpp - the page's script, and the nodes, changes and selections in the form
// it reads.
#include "platform/dom/qt/EditingPageScript.h"

#include <cstdio>

#include <QString>

#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/StyleSheet.h"

namespace platform::dom::qt {
namespace {

// The page: the document's own scripts never run in it, nor in any frame of it: the view switches
// the page's JavaScript off and runs its own script (kScript) in a world of its own. The policy
// below is a second line: no script, frame, plugin or form may load or run even so.
const char* kShell = R"(<!DOCTYPE html><html><head>
<meta http-equiv="Content-Security-Policy" content="script-src 'none'; object-src 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; form-action 'none'"><style>
body { font-family: serif; font-size: 16px; margin: 8px; }
/* The editing host while the user types (see setHost); no focus ring the body did not show
   either, and the document's own outline, if any, wins. Each of the body's elements is editable
   of its own, as it is inside the editable body, unless the document says otherwise: so the body
   turning read-only restyles the body's elements alone, not everything in them. */
body[data-scrv-host] { -webkit-user-modify: read-only !important; }
:where(body > :not([contenteditable="false" i])) { -webkit-user-modify: read-write; }
body > [data-scrv-host] { -webkit-user-modify: read-write !important; }
:where(body > [data-scrv-host]) { outline: none; }
</style></head><body contenteditable="true"></body></html>)";

// The view's script, in its own world: the document's scripts (were any to run) see neither its
// functions nor the key its messages begin with (@KEY@, the view's secret for this page).
const char* kScript = R"((function () {
  var HTML = 'http://www.w3.org/1999/xhtml', SVG = 'http://www.w3.org/2000/svg',
      MATH = 'http://www.w3.org/1998/Math/MathML', XLINK = 'http://www.w3.org/1999/xlink',
      HOST = 'data-scrv-host';
  // The latest push applied, and the selection the view knows the page to hold (pushed or reported).
  var shown = 0, known = '';
  // The page's messages to the view are counted; each push says how many of them the model had
  // taken in when it was made. Until the model has taken in all, the page's tree and selection
  // may lag behind the model's.
  var sent = 0, acked = 0;
  // Every message begins with the view's key: the view takes no other.
  var KEY = '@KEY@';
  function tell(m) { console.log(KEY + m); }
  function say(m) {
    sent++;
    tell(m);
  }
  // For the view's own tests, which run in this world too: one of the page's counted messages.
  window.scrvSay = say;
  function current() { return acked >= sent; }
  // One queue of the user's input, run in the order it came. A caret move, a click and a context
  // menu are made in the page's tree, so each waits until the page shows what the input before it
  // did; what comes after it waits behind it.
  var queue = [];
  function post(waits, run) {
    queue.push({waits: waits, run: run});
    pump();
    tellInput();
  }
  function pump() {
    while (queue.length && (!queue[0].waits || current())) queue.shift().run();
  }
  function idle() { return current() && !queue.length; }
  // Where the page is with the user's input, told the view as it changes: the keys and buttons
  // let go of (a drag's release is its dragend), the messages sent, and the input still waiting
  // in the queue. A command given elsewhere (a bar's button) waits until the model has all of it,
  // so that it acts after what was typed before it.
  var ups = 0, toldInput = '';
  function tellInput() {
    var m = ups + ' ' + sent + ' ' + queue.length;
    if (m === toldInput) return;
    toldInput = m;
    tell('input ' + m);
  }
  // Asked by the view when a command has waited long: where the page is with the input now.
  window.scrvInput = function () { return ups + ' ' + sent + ' ' + queue.length; };
  function up() {
    ups++;
    tellInput();
  }
  // A form control in a part of the document kept from editing (an element's attribute fields)
  // is the user's to type into, tick or choose in, as the engine's own editing leaves it: its keys,
  // clicks and clipboard are its own, and what it then holds goes to the model.
  var FIELDS = /^(INPUT|SELECT|TEXTAREA)$/, NOT_TYPED = /^(button|submit|reset|image|file|hidden)$/i;
  function fieldOf(n) {
    var e = n && (n.nodeType === 1 ? n : n.parentNode);
    if (!e || !FIELDS.test(e.nodeName) || !document.body.contains(e)) return null;
    if (e.nodeName === 'INPUT' && NOT_TYPED.test(e.type)) return null;
    var island = e.parentNode && e.parentNode.closest('[contenteditable]');
    return island && /^false$/i.test(island.getAttribute('contenteditable')) ? e : null;
  }
  function inField() { return fieldOf(document.activeElement); }
  function path(node, off) {
    if (!document.body.contains(node)) return null;
    var p = [], n = node;
    while (n && n !== document.body) {
      var i = 0, c = n;
      while ((c = c.previousSibling)) i++;
      p.unshift(i);
      n = n.parentNode;
    }
    return {path: p, offset: off};
  }
  function node(pt) {
    var n = document.body;
    for (var i = 0; i < pt.path.length; i++) {
      var c = n.childNodes[pt.path[i]];
      if (!c) return [n, n.childNodes.length];
      n = c;
    }
    var max = n.nodeType == 1 ? n.childNodes.length : n.length;
    return [n, Math.min(pt.offset, max)];
  }
  function held() {
    var s = getSelection();
    if (!s.rangeCount) return null;
    var r = s.getRangeAt(0), a = path(r.startContainer, r.startOffset), b = path(r.endContainer, r.endOffset);
    return a && b ? JSON.stringify({s: a, e: b}) : null;
  }
  function report() {
    var j = held();
    // The selection a push put there is the model's already; echoing it late would undo a newer one.
    if (!j || j === known) return;
    known = j;
    say('sel ' + j.slice(0, -1) + ',"v":' + shown + '}');
  }
  function select(s, e) {
    // The field the user works in keeps the focus; the model's selection shows once they leave it.
    if (inField()) return;
    try {
      // Compared with what the page was last known to hold: reading the selection after a change
      // of the tree would lay the whole page out at once.
      var want = JSON.stringify({s: s, e: e});
      if (known !== want) {
        var a = node(s), b = node(e), r = document.createRange();
        r.setStart(a[0], a[1]);
        r.setEnd(b[0], b[1]);
        var sel = getSelection();
        sel.removeAllRanges();
        sel.addRange(r);
      } else if (pressed) {
        // The page shows the model's selection already, and what it holds now that differs is a
        // press's own (a selection clicked at its end, collapsed after the click's messages
        // went): it stays unknown, for its selectionchange to send it to the model.
        return;
      }
      // As the page holds it: the page may have moved the ends to an equal place of its own.
      known = held();
    } catch (x) {}
  }
  // A selection the user makes with the mouse. One that changes while the page lags behind the
  // model is the page's tree catching up, not the user's, and is not sent; nor is one a
  // composition's text moves.
  // The page collapses a selection clicked at its own end only after the click's messages went:
  // that caret, made while the page waited for the model, is the user's (pressed), and goes to the
  // model with the next push that leaves the model's selection as it was (mine).
  var pressed = false, mine = false;
  // The page that takes the focus back without a click (the window activated again, the focus
  // back from a bar's list) keeps the caret where the model has it: the engine puts it at the top
  // of its editing host then, and the next caret key would act from there. A click is the
  // writer's placing of the caret, also where the focus comes only after it (a display without a
  // window manager gives the window the focus once the click went): clickedIn holds from the press
  // until the page loses the focus again.
  var buttonDown = false, refocused = false, clickedIn = false;
  function keepKnown() {
    if (!known || held() === known) return;
    try {
      var k = JSON.parse(known), a = node(k.s), b = node(k.e), r = document.createRange();
      r.setStart(a[0], a[1]);
      r.setEnd(b[0], b[1]);
      var sel = getSelection();
      sel.removeAllRanges();
      sel.addRange(r);
    } catch (x) {}
  }
  window.addEventListener('mousedown', function () {
    buttonDown = true;
    clickedIn = true;
    refocused = false;
  }, true);
  window.addEventListener('mouseup', function () { buttonDown = false; }, true);
  window.addEventListener('blur', function (e) {
    if (e.target === window) clickedIn = false;
  }, true);
  window.addEventListener('focus', function () {
    if (buttonDown || clickedIn || moving || inField()) return;
    refocused = true;
    keepKnown();
  }, true);
  document.addEventListener('selectionchange', function () {
    if (composing || inField()) return;
    if (refocused) {
      // (The engine's own placing of the caret as the focus came.)
      refocused = false;
      keepKnown();
      return;
    }
    if (idle()) {
      pressed = false;
      report();
    } else if (pressed) {
      mine = true;
    }
  });
  // The caret's box. A caret between an element's children has none of its own: it stands where
  // the engine draws it, at the first text of the child after it, or else at the last text of the
  // child before it (a child without text, a picture, stands for itself); only a caret in an
  // empty block has its block's box. (The body's box, a whole long page, is no caret's.)
  function caretBox() {
    var s = getSelection();
    if (!s.rangeCount) return null;
    var r = s.getRangeAt(0).getBoundingClientRect(), n = s.focusNode;
    if (r.height || !n) return r;
    var k = s.focusOffset;
    if (n.nodeType !== 1) {  // a text that shows no line (white space between blocks): beside it
      for (var c = n, at = k ? 1 : 0; (c = c.previousSibling);) at++;
      k = at;
      n = n.parentNode;
    }
    var kids = n.childNodes, i = k, j = k - 1;
    while (i < kids.length && blank(kids[i])) i++;
    while (j >= 0 && blank(kids[j])) j--;
    return (i < kids.length && edgeBox(kids[i], true)) || (j >= 0 && edgeBox(kids[j], false)) ||
           n.getBoundingClientRect();
  }
  function blank(c) { return c.nodeType === 3 ? !/\S/.test(c.data) : c.nodeType !== 1; }
  // The caret's box at the start (or end) of the node's first (last) text that shows; the node's
  // own box when none does; null when that shows nothing either.
  function edgeBox(c, start) {
    var w = document.createTreeWalker(c, NodeFilter.SHOW_TEXT), r = document.createRange();
    for (var t = c.nodeType === 3 ? c : start ? w.firstChild() : lastText(w); t; t = start ? w.nextNode() : w.previousNode()) {
      r.setStart(t, start ? 0 : t.length);
      r.collapse(true);
      var b = r.getBoundingClientRect();
      if (b.height) return b;
      if (t === c) break;
    }
    r.selectNode(c);
    var own = c.nodeType === 1 ? c.getBoundingClientRect() : r.getBoundingClientRect();
    return own.height ? own : null;
  }
  function lastText(w) {
    while (w.lastChild()) {}
    return w.currentNode === w.root ? null : w.currentNode;
  }
  // After an edit or a caret move the caret is scrolled into the window, as the engine's own
  // editing does.
  function reveal() {
    var r = caretBox();
    if (!r) return;
    if (r.bottom > innerHeight) scrolled(0, r.bottom - innerHeight + 8);
    else if (r.top < 0) scrolled(0, r.top - 8);
  }
  // A scroll of the page's own reports the new place at the window's top-left corner at once: a
  // frame of a long page may come a good while later (see topLeftMoved for the user's scrolls).
  function scrolled(x, y) {
    var was = scrollX + ',' + scrollY;
    scrollBy(x, y);
    if (scrollX + ',' + scrollY !== was) reportTopLeft();
  }
  // A range the model asked to be seen (a found text): its top at the window's top, or its foot
  // at the window's foot.
  function revealRange(q) {
    try {
      var a = node(q.s), b = node(q.e), r = document.createRange();
      r.setStart(a[0], a[1]);
      r.setEnd(b[0], b[1]);
      var box = r.getBoundingClientRect();
      if (!box.height && !box.width) box = (a[0].nodeType === 1 ? a[0] : a[0].parentNode).getBoundingClientRect();
      if (q.top) scrolled(box.left < 0 || box.right > innerWidth ? box.left - 8 : 0, box.top - 8);
      else if (box.bottom > innerHeight || box.top < 0) scrolled(0, box.bottom - innerHeight + 8);
    } catch (x) {}
  }

  // The first place the window shows at its top-left corner, reported in the frame that shows it
  // after a scroll, a resize or a new body, once a frame however often the page scrolls (the model
  // has no window; the spelling walk begins there). Not counted among the user's input: it
  // answers nothing and waits for nothing. (No timer: timers do not run in the view's world.)
  var topLeftAsked = false;
  function reportTopLeft() {
    var at = null;
    for (var y = 1; !at && y < innerHeight; y += 8) {
      var r = document.caretRangeFromPoint(1, y) || document.caretRangeFromPoint(Math.min(16, innerWidth - 1), y);
      if (r) at = path(r.startContainer, r.startOffset);
    }
    if (at) tell('view ' + JSON.stringify({s: at, e: at}).slice(0, -1) + ',"v":' + shown + '}');
  }
  function topLeftMoved() {
    if (topLeftAsked) return;
    topLeftAsked = true;
    requestAnimationFrame(function () {
      topLeftAsked = false;
      reportTopLeft();
    });
  }
  window.addEventListener('scroll', topLeftMoved);
  window.addEventListener('resize', topLeftMoved);

  // While the user types, the editing host is the body's element that holds the caret, not the
  // whole body: after every change the engine reads the focused host's whole text (for input
  // methods), which on a long page costs far more than the change. A move by character or to the
  // line's ends inside it keeps it (moveInHost); any other key, a click, or a selection that is
  // not a caret in one of the body's elements makes the body the host again.
  // The host is marked by an attribute of the page's own that a fixed rule reads (see kShell): a
  // rule naming the host by its place would restyle the whole page each time the host moves, and
  // the page's every block after a node inserted in the body.
  var typing = false, hostEl = null;
  function setHost(e) {  // e: one of the body's elements, or null for the body
    if (e === hostEl) return;
    var was = hostEl || document.body, a = document.activeElement;
    if (hostEl) hostEl.removeAttribute(HOST);
    if (e) e.setAttribute(HOST, '');
    if (!e !== !hostEl) {
      if (e) document.body.setAttribute(HOST, '');
      else document.body.removeAttribute(HOST);
    }
    hostEl = e;
    // The focus goes with the host where it was on the host (not on a control of the document).
    if (a === was || a === document.body || !a) (e || document.body).focus({preventScroll: true});
  }
  function hostFor(s, e) {
    if (!typing || !s || !s.path.length || JSON.stringify(s) !== JSON.stringify(e)) return null;
    var top = document.body.childNodes[s.path[0]];
    // An element the document locks stays so.
    if (!top || top.nodeType !== 1 || /^false$/i.test(top.getAttribute('contenteditable') || '')) return null;
    return top;
  }
  // The body's markup as the model's: without the host's mark.
  function bodyMarkup() {
    var e = hostEl;
    if (e) e.removeAttribute(HOST);
    var html = document.body.innerHTML;
    if (e) e.setAttribute(HOST, '');
    return html;
  }
  function stopTyping() {
    typing = false;
    setHost(null);
  }

  // The keys that move the caret, as the page's own would: by character or word, line or
  // paragraph, to the line's or the document's ends, by a window's height; with Shift the
  // selection is extended.
  var MOVES = {37: 'left', 39: 'right', 38: 'backward', 40: 'forward', 36: 'backward', 35: 'forward'};
  // The engine gives the editing host the focus when a move of the page's own first takes the
  // caret into it (a window activated without a click has none focused): that focus follows the
  // move and takes back nothing.
  var moving = false;
  function move(code, shift, ctrl) {
    moving = true;
    try {
      moveBy(code, shift, ctrl);
    } finally {
      moving = false;
    }
  }
  function moveBy(code, shift, ctrl) {
    var s = getSelection();
    if (!s.rangeCount) return;
    if (code === 33 || code === 34) {
      movePage(code === 34, shift);
    } else if (!shift && !s.isCollapsed && (code === 37 || code === 39)) {
      if (code === 37) s.collapseToStart();
      else s.collapseToEnd();
    } else {
      var unit = code === 37 || code === 39 ? (ctrl ? 'word' : 'character')
               : code === 38 || code === 40 ? (ctrl ? 'paragraph' : 'line')
               : (ctrl ? 'documentboundary' : 'lineboundary');
      s.modify(shift ? 'extend' : 'move', MOVES[code], unit);
    }
    reveal();
  }
  // The caret moved within the host: true when it moved and is still inside the host, where the
  // body's own move would have put it too. At the host's edge it does not move (the body's move
  // would leave the host): the caret is put back, for the body to move it.
  function moveInHost(code) {
    var s = getSelection();
    if (!hostEl || !s.rangeCount || !s.isCollapsed || !hostEl.contains(s.anchorNode)) return false;
    var n = s.anchorNode, off = s.anchorOffset;
    move(code, false, false);
    if (s.rangeCount && s.isCollapsed && hostEl.contains(s.anchorNode) && (s.anchorNode !== n || s.anchorOffset !== off))
      return true;
    s.collapse(n, off);
    return false;
  }
  function movePage(down, shift) {
    var s = getSelection(), box = caretBox();
    if (!box) return;
    var step = Math.max(20, innerHeight - 40), before = scrollY;
    scrollBy(0, down ? step : -step);
    var moved = scrollY - before, y = box.top + box.height / 2 + (down ? step : -step) - moved;
    if (y < 0 || y > innerHeight) {
      s.modify(shift ? 'extend' : 'move', down ? 'forward' : 'backward', 'documentboundary');
      return;
    }
    var r = document.caretRangeFromPoint(Math.max(1, box.left), y);
    if (!r) return;
    if (shift) s.extend(r.startContainer, r.startOffset);
    else s.collapse(r.startContainer, r.startOffset);
  }
  // The element at a place of the window, by its path, as the click and control messages give it.
  function target(el) {
    var at = el && path(el.nodeType === 1 ? el : el.parentNode, 0);
    return JSON.stringify(at ? {s: at, e: at} : {s: {path: [], offset: 0}, e: {path: [], offset: 0}}).slice(0, -1) +
           ',"v":' + shown + '}';
  }
  // A click the queue held: the caret goes where the pointer was.
  function clickAt(x, y, shift) {
    var s = getSelection(), r = document.caretRangeFromPoint(x, y);
    if (r) {
      if (shift && s.rangeCount) s.extend(r.startContainer, r.startOffset);
      else s.collapse(r.startContainer, r.startOffset);
    }
    report();
    say('click ' + target(document.elementFromPoint(x, y)));
  }
  // A context menu: the selection goes on what is under the pointer first (a picture or another
  // element without text of its own is selected; elsewhere the caret goes there, unless the
  // pointer is inside the selection), and the menu is asked for that.
  var CONTROLS = /^(IMG|HR|INPUT|SELECT|TEXTAREA|BUTTON|OBJECT|EMBED|APPLET|IFRAME|TABLE)$/;
  function menuAt(x, y) {
    var el = document.elementFromPoint(x, y), s = getSelection();
    if (el && document.body.contains(el) && CONTROLS.test(el.nodeName)) {
      say('control ' + target(el));
    } else {
      var inside = false;
      if (s.rangeCount && !s.isCollapsed) {
        var boxes = s.getRangeAt(0).getClientRects();
        for (var i = 0; i < boxes.length; i++)
          if (x >= boxes[i].left && x <= boxes[i].right && y >= boxes[i].top && y <= boxes[i].bottom) inside = true;
      }
      var r = !inside && document.caretRangeFromPoint(x, y);
      if (r) s.collapse(r.startContainer, r.startOffset);
      report();
    }
    say('menu ' + Math.round(x) + ' ' + Math.round(y));
  }

  // A press while the queue holds input waits in it, so that the caret goes there after that
  // input; its click is then the queue's.
  var heldClick = false;
  // The Menu key was the last key down: the context menu that follows is the keyboard's.
  var menuKey = false;
  window.addEventListener('mousedown', function (e) {
    stopTyping();
    menuKey = false;
    if (fieldOf(e.target)) return;
    // The context menu places the selection itself (menuAt).
    if (e.button === 2) {
      e.preventDefault();
      return;
    }
    if (e.button !== 0 || idle()) return;
    e.preventDefault();
    heldClick = true;
    var x = e.clientX + scrollX, y = e.clientY + scrollY, shift = e.shiftKey;
    post(true, function () { clickAt(x - scrollX, y - scrollY, shift); });
  }, true);
  // The end of a drag: its selection, whatever the page sent of it while it went on.
  window.addEventListener('mouseup', function (e) {
    if (e.button !== 0 || heldClick || fieldOf(e.target)) return;
    pressed = true;
    post(false, report);
  }, true);
  document.addEventListener('contextmenu', function (e) {
    e.preventDefault();
    // The Menu key's menu is the selection's, shown at the caret: the selection stays.
    if (menuKey) {
      menuKey = false;
      post(true, function () {
        var b = caretBox();
        report();
        say('menu ' + Math.round(b ? b.left : 0) + ' ' + Math.round(b ? b.bottom : 0) + ' key');
      });
      return;
    }
    var x = e.clientX + scrollX, y = e.clientY + scrollY;
    post(true, function () { menuAt(x - scrollX, y - scrollY); });
  });

  // Every key goes to the component, in the order pressed, as the key and its modifiers; a key that
  // types a character with that character. The page edits nothing itself.
  function mods(e) {
    return (e.ctrlKey || e.metaKey ? ' ctrl' : '') + (e.altKey ? ' alt' : '') + (e.shiftKey ? ' shift' : '');
  }
  var pasteKey = false;
  window.addEventListener('keydown', function (e) {
    pressed = false;
    refocused = false;
    var k = e.key, code = e.keyCode, ctrl = e.ctrlKey || e.metaKey, key = 'key ' + code + mods(e);
    if (fieldOf(e.target)) return;
    // A composition (dead keys, an input method) is the engine's until it ends (compositionend).
    if (e.isComposing || composing || k === 'Process' || k === 'Dead' || k === 'Unidentified') return;
    if (/^(Shift|Control|Alt|AltGraph|Meta|CapsLock|NumLock|ScrollLock)$/.test(k)) return;
    // The clipboard's keys are the page's: they raise its copy, cut and paste events.
    if ((ctrl && !e.altKey && (code === 67 || code === 88 || code === 86 || code === 45)) ||
        (e.shiftKey && !ctrl && !e.altKey && (code === 45 || code === 46))) {
      stopTyping();
      if (code === 86 || code === 45) pasteKey = code === 86;
      return;
    }
    if (MOVES[code] || code === 33 || code === 34) {
      e.preventDefault();
      if (e.altKey) return;
      // A move by character or to the line's ends while the user types keeps the host where it
      // can (moveInHost): changing the host restyles every block of the body.
      var inHost = typing && !e.shiftKey && !ctrl && (code === 37 || code === 39 || code === 36 || code === 35);
      if (!inHost) stopTyping();
      var shift = e.shiftKey;
      post(true, function () {
        if (!inHost || !moveInHost(code)) {
          stopTyping();
          move(code, shift, ctrl);
        }
        report();
        say(key);
      });
      return;
    }
    if (code === 13 || code === 8 || code === 46 || code === 9) {
      e.preventDefault();
      if (code === 9) stopTyping();
      else typing = true;
      post(false, function () { say(key); });
      return;
    }
    if (Array.from(k).length === 1 && !ctrl && !e.altKey) {
      e.preventDefault();
      typing = true;
      // The key and the character it types, in one message.
      post(false, function () { say('typed ' + code + mods(e) + ' ' + JSON.stringify(k)); });
      return;
    }
    // Alt and a letter are the window's (a menu's key).
    if (e.altKey && !ctrl) return;
    stopTyping();
    // The page's own bindings of the rest (bold, undo, select all, deleting words) edit nothing:
    // the component's listeners run the editor's commands for their keys.
    if (ctrl || (code >= 112 && code <= 123)) e.preventDefault();
    // The menu key raises a context menu of its own.
    menuKey = code === 93;
    if (code !== 93) post(false, function () { say(key); });
  }, true);
  window.addEventListener('keyup', function (e) {
    if (fieldOf(e.target)) return;
    // Ctrl+V is reported once its key is up, after its paste, also where Ctrl went up first.
    if (e.keyCode === 86 && pasteKey) {
      pasteKey = false;
      post(false, function () { say('key 86 ctrl'); });
    }
  }, true);

  // A composition shows in the page while it goes on; when it ends, the page's block is put back
  // as the model has it and the text committed goes to the model as typed text, once, at the
  // caret. Where the page cannot be put back (a selection over several blocks, a push while it
  // went on) the view is told that the page's copy is lost.
  var composing = null;
  document.addEventListener('compositionstart', function () {
    stopTyping();
    var s = getSelection(), top = s.rangeCount && s.isCollapsed ? s.anchorNode : null;
    while (top && top.parentNode !== document.body) top = top.parentNode;
    composing = {node: top, copy: top ? top.cloneNode(true) : null, pushed: false};
  });
  document.addEventListener('compositionend', function (e) {
    var c = composing;
    composing = null;
    var kept = c && c.node && !c.pushed && c.node.parentNode === document.body;
    if (kept) document.body.replaceChild(c.copy, c.node);
    var text = e.data || '';
    post(false, function () {
      if (!kept) say('lost');
      if (text) say('type ' + JSON.stringify(text));
    });
  });

  // The copy of the model's body. Nodes come as a text (a string), a comment ([8, data]) or an
  // element ([name, [attribute, value, ...], child, ...]), and are built as nodes, never parsed.
  function inner(parent) {
    var ns = parent.namespaceURI || HTML;
    return ns === SVG && parent.localName === 'foreignObject' ? HTML : ns;
  }
  function element(name, ns) {
    var low = name.toLowerCase();
    if (low === 'script') {
      // A script the parser made for a fragment is marked as run already: the model's scripts
      // are shown, never run.
      var t = document.createElement('template');
      t.innerHTML = '<script><\/script>';
      return t.content.firstChild;
    }
    if (ns === HTML && low === 'svg') ns = SVG;
    else if (ns === HTML && low === 'math') ns = MATH;
    try {
      return ns === HTML ? document.createElement(name) : document.createElementNS(ns, name);
    } catch (x) {
      return document.createElement('span');
    }
  }
  // What would load or run something the page need not show stays in the model alone: a
  // frame's or a plugin's content, the base of the page's addresses (the view's own), a linked
  // file other than a style sheet, a refresh. (The event handlers stay: nothing runs them.)
  var LOADS = /^(IFRAME|FRAME|OBJECT|EMBED|APPLET|PORTAL|FENCEDFRAME)$/i,
      LOADED = /^(src|srcdoc|data|code|codebase|archive|classid|href|xlink:href)$/i;
  function inert(e, name, a) {
    var tag = e.localName;
    if (LOADS.test(tag)) return LOADED.test(name);
    if (/^base$/i.test(tag)) return /^(href|target)$/i.test(name);
    if (/^meta$/i.test(tag)) return /^http-equiv$/i.test(name);
    if (/^link$/i.test(tag) && /^href$/i.test(name)) {
      var rel = e.getAttribute('rel');
      for (var i = 0; i + 1 < a.length; i += 2) if (/^rel$/i.test(a[i])) rel = a[i + 1];
      return !/^\s*(alternate\s+)?stylesheet\s*$/i.test(rel || '');
    }
    return false;
  }
  function setAttributes(e, a) {
    for (var i = 0; i + 1 < a.length; i += 2) {
      if (inert(e, a[i], a)) continue;
      try {
        if (e.namespaceURI !== HTML && a[i].slice(0, 6).toLowerCase() === 'xlink:') e.setAttributeNS(XLINK, a[i], a[i + 1]);
        else e.setAttribute(a[i], a[i + 1]);
      } catch (x) {}  // a name no page holds (a server block standing among the attributes)
    }
  }
  function one(j, ns) {
    if (typeof j === 'string') return document.createTextNode(j);
    if (typeof j[0] === 'number') return document.createComment(j[1]);
    var e = element(j[0], ns);
    setAttributes(e, j[1]);
    return e;
  }
  // Without recursion, so that a deep tree meets no stack limit.
  function make(j, ns) {
    var root = one(j, ns), stack = root.nodeType === 1 ? [[root, j, 2]] : [];
    while (stack.length) {
      var top = stack[stack.length - 1];
      if (top[2] >= top[1].length) { stack.pop(); continue; }
      var cj = top[1][top[2]++], c = one(cj, inner(top[0]));
      top[0].appendChild(c);
      if (c.nodeType === 1) stack.push([c, cj, 2]);
    }
    return root;
  }
  // The node a change names; a path the page does not hold means the copy is lost.
  function at(p) {
    var n = document.body;
    for (var i = 0; i < p.length; i++) {
      n = n.childNodes[p[i]];
      if (!n) throw 'lost';
    }
    return n;
  }
  function apply(op) {
    var n = at(op[1]);
    switch (op[0]) {
    case 0:
      if (n.nodeType !== 1 || op[2] > n.childNodes.length) throw 'lost';
      n.insertBefore(make(op[3], inner(n)), n.childNodes[op[2]] || null);
      break;
    case 1:
      if (!n.childNodes[op[2]]) throw 'lost';
      n.removeChild(n.childNodes[op[2]]);
      break;
    case 2:
      if (n.nodeType !== 3 && n.nodeType !== 8) throw 'lost';
      n.replaceData(op[2], op[3], op[4]);
      break;
    case 3:
      if (n.nodeType !== 1) throw 'lost';
      // Only what differs changes: a field the user is in keeps its value and its focus.
      var keep = {};
      for (var i = 0; i + 1 < op[2].length; i += 2) keep[op[2][i].toLowerCase()] = true;
      for (var j = n.attributes.length - 1; j >= 0; j--)
        if (!keep[n.attributes[j].name.toLowerCase()]) n.removeAttribute(n.attributes[j].name);
      var changed = [];
      for (var k = 0; k + 1 < op[2].length; k += 2)
        if (n.getAttribute(op[2][k]) !== op[2][k + 1]) changed.push(op[2][k], op[2][k + 1]);
      setAttributes(n, changed);
      if (n === hostEl) n.setAttribute(HOST, '');
      break;
    default:
      var f = document.createDocumentFragment();
      for (var i = 0; i < op[2].length; i++) f.appendChild(make(op[2][i], HTML));
      document.body.replaceChildren(f);
    }
  }
  window.scrvPush = function (n, text) {
    var m = JSON.parse(text), ok = true;
    // The user's selection, when the push changes no tree its paths name.
    var users = mine && !m.o.length ? held() : null;
    if (m.o.length) mine = false;
    try {
      for (var i = 0; i < m.o.length; i++) apply(m.o[i]);
    } catch (x) {
      ok = false;
    }
    // The tree changed under the page's selection, which may have moved with it (a deletion before
    // the caret, a letter typed at it, a text taken out of its element): what the page holds is no
    // longer known, and the model's is set even where it comes back to the last one shown.
    if (m.o.length) known = '';
    shown = n;
    if (composing && m.o.length) composing.pushed = true;
    if (ok) acked = Math.max(acked, m.q);
    // The model's selection is shown once the model has taken in all the page's input; till then
    // the page's own stands (the input the model has yet to take in made it).
    if (ok && m.q >= sent && !composing) {
      mine = false;
      setHost(hostFor(m.s, m.e));
      if (!hostEl) typing = false;
      if (users && users !== known && JSON.stringify({s: m.s, e: m.e}) === known) {
        pressed = false;
        report();
      } else {
        select(m.s, m.e);
      }
      if (m.c && !m.t) reveal();
    }
    // A new document opens at its top.
    if (m.t) {
      scrollTo(0, 0);
      topLeftMoved();
    }
    if (m.r) revealRange(m.r);
    if (m.w) topLeftMoved();
    requestAnimationFrame(function () { requestAnimationFrame(function () { tell('drawn ' + n); }); });
    pump();
    tellInput();
    return ok ? 'ok' : 'lost';
  };

  // Input that does not come as keys (an input method's text without a composition, a drop, a
  // menu of the page's own) goes to the model as the keys and commands it stands for; every edit
  // runs on the model, and the page's own editing is switched off.
  var COMMANDS = {formatBold: 5000, formatItalic: 5023, formatUnderline: 5048, historyUndo: 5049,
                  historyRedo: 5033, deleteByCut: 5003};
  var KEYS = {insertParagraph: 'key 13', insertLineBreak: 'key 13 shift', deleteContentBackward: 'key 8',
              deleteContentForward: 'key 46'};
  document.addEventListener('beforeinput', function (e) {
    var t = e.inputType, m = null;
    if (fieldOf(e.target)) return;
    // A composition's text is shown as the engine makes it, and sent when it ends.
    if (composing || t === 'insertCompositionText' || t === 'deleteCompositionText') return;
    if (t === 'insertText' || t === 'insertReplacementText') m = 'type ' + JSON.stringify(e.data || '');
    else if (KEYS[t]) m = KEYS[t];
    else if (COMMANDS[t]) m = 'cmd ' + COMMANDS[t];
    if (/^(insertText|insertParagraph|insertLineBreak|deleteContent)/.test(t)) typing = true;
    e.preventDefault();
    if (m) post(false, function () { say(m); });
  });
  // A paste goes into the model as its Paste command with what the desktop's clipboard holds.
  document.addEventListener('paste', function (e) {
    if (fieldOf(e.target)) return;
    e.preventDefault();
    var d = e.clipboardData, plain = d.getData('text/plain') || '', html = d.getData('text/html') || '';
    post(false, function () {
      say('cliptext ' + JSON.stringify(plain));
      say('paste ' + JSON.stringify(html));
    });
  });
  // A drop is the model's too: what the drag holds goes in at the point of the drop, and what the
  // user dragged from the page leaves its place, unless Ctrl made the drag a copy. A picture is
  // dragged as itself, text as the selection it was dragged by.
  var dragged = null;
  document.addEventListener('dragstart', function (e) {
    dragged = null;
    if (fieldOf(e.target)) return;
    var t = e.target;
    if (t.nodeName === 'IMG' && t !== document.body && document.body.contains(t)) {
      var i = 0, c = t;
      while ((c = c.previousSibling)) i++;
      var p = path(t.parentNode, i);
      dragged = {s: p, e: {path: p.path, offset: i + 1}};
    } else {
      var j = held();
      dragged = j && JSON.parse(j);
    }
  });
  document.addEventListener('dragend', function () { dragged = null; });
  document.addEventListener('drop', function (e) {
    var from = dragged;
    dragged = null;
    if (fieldOf(e.target)) return;
    e.preventDefault();
    var d = e.dataTransfer, plain = d.getData('text/plain') || '', html = d.getData('text/html') || '';
    var r = document.caretRangeFromPoint(e.clientX, e.clientY);
    var at = r && path(r.startContainer, r.startOffset);
    if (!at || (!plain && !html)) return;
    var source = from ? JSON.stringify({s: from.s, e: from.e, v: shown}) : 'null';
    var point = JSON.stringify({s: at, e: at, v: shown});
    var word = from && e.ctrlKey ? 'dropcopy ' : 'drop ';
    post(false, function () {
      say('droptext ' + JSON.stringify(plain));
      say(word + source + ' ' + point + ' ' + JSON.stringify(html));
    });
  });
  // Copy and cut are the model's, of the selection the user sees: the page's own would put every
  // style it computed for the selection on the clipboard.
  function clipboardCommand(id) {
    return function (e) {
      if (fieldOf(e.target)) return;
      e.preventDefault();
      post(false, function () {
        report();
        say('cmd ' + id);
      });
    };
  }
  document.addEventListener('copy', clipboardCommand(5002));
  document.addEventListener('cut', clipboardCommand(5003));
  // An edit the page made anyway, one that cannot be refused: the model reads the body back.
  document.addEventListener('input', function (e) {
    var f = fieldOf(e.target);
    if (f) {
      // What the field holds now: ticked or not, the option chosen, the text.
      var checked = f.checked ? 1 : 0, index = f.nodeName === 'SELECT' ? f.selectedIndex : -1, value = f.value;
      post(false, function () { say('field ' + checked + ' ' + index + ' ' + target(f) + ' ' + JSON.stringify(value)); });
      return;
    }
    if (composing || e.isComposing) return;
    post(false, function () {
      say('html ' + bodyMarkup());
      report();
    });
  });
  // Focus and clicks reach the component; a click with the element clicked, after the selection
  // it made.
  window.addEventListener('focus', function () { post(false, function () { say('focus'); }); });
  window.addEventListener('blur', function () { post(false, function () { say('blur'); }); });
  function clicked(word) {
    return function (e) {
      if (e.button !== 0 || fieldOf(e.target)) return;
      // The click of a press the queue held is sent by the queue.
      if (heldClick) {
        if (word === 'click') heldClick = false;
        return;
      }
      var el = e.target;
      post(false, function () {
        report();
        say(word + ' ' + target(el));
      });
    };
  }
  document.addEventListener('click', clicked('click'));
  document.addEventListener('dblclick', clicked('dblclick'));
  // The document's enabled style sheets, shown as the page's own: a style of their rules, or a
  // link where the document gives no rules of its own (a sheet at a web address).
  // A linked sheet the page already shows stays where it is, so that it is not read from its
  // address again.
  window.scrvSheets = function (list) {
    var old = Array.prototype.slice.call(document.querySelectorAll('[data-scrv-sheet]'));
    list.forEach(function (s) {
      for (var i = 0; s.href && i < old.length; i++)
        if (old[i].tagName === 'LINK' && old[i].getAttribute('href') === s.href) { old.splice(i, 1); return; }
      var e;
      if (s.href) { e = document.createElement('link'); e.rel = 'stylesheet'; e.href = s.href; }
      else { e = document.createElement('style'); e.textContent = s.css; }
      e.setAttribute('data-scrv-sheet', '');
      document.head.appendChild(e);
    });
    old.forEach(function (e) { e.remove(); });
  };
  window.addEventListener('keyup', up, true);
  window.addEventListener('mouseup', up, true);
  window.addEventListener('dragend', up, true);
  tell('ready');
})();
)";

// Writes one end of a selection, such as {"path":[1,0],"offset":3}: child indexes walked down from
// the body, then the offset in the node reached. An empty path stands for the body itself. The
// order of the two members matters to the page: its select() compares selections as text made by
// JSON.stringify, which keeps the order they were parsed in, so writing the offset first would
// make equal selections look different and have them set again.
void appendPoint(std::string& out, const ViewPoint& p) {
    out += "{\"path\":[";
    // The comma goes before the second and later indexes, so an empty path gives [] and no comma
    // is left at the end, which JSON.parse would refuse.
    for (std::size_t i = 0; i < p.path.size(); ++i) out += (i ? "," : "") + std::to_string(p.path[i]);
    out += "],\"offset\":" + std::to_string(p.offset) + "}";
}

// Writes the bare index array that a change carries as its second item. The page's at() follows it
// from the body through childNodes: [2,0] is the first child of the body's third child, and [] is
// the body. The indexes count text and comment nodes too, so appendNode has to give the page one
// node for each node of the model.
void appendPath(std::string& out, const std::vector<std::size_t>& path) {
    out.push_back('[');
    for (std::size_t i = 0; i < path.size(); ++i) out += (i ? "," : "") + std::to_string(path[i]);
    out.push_back(']');
}

// Writes names and values alternately in one flat array, as in ["href","a.htm","target","_top"],
// which the page's setAttributes walks two at a time. An element without attributes still gets [],
// because the page expects the attribute list in slot 1 and the children from slot 2 on.
void appendAttributes(std::string& out, const Element& e) {
    out.push_back('[');
    bool first = true;
    for (const auto& a : e.attributes()) {
        if (!first) out.push_back(',');
        first = false;
        // Name and value both go through jsonString, so a quote or a line break in either cannot
        // end the JSON string early.
        out += jsonString(a.name) + "," + jsonString(a.value);
    }
    out.push_back(']');
}

// One node as the page's script builds it (see kShell); without recursion, as the writer.
void appendNode(std::string& out, const Node& root) {
    // Writes the start of one node. For an element the bracket is left open and the walk below
    // must close it; the other kinds are written complete and return false, so the walk does not
    // go down into them.
    auto open = [&](const Node& n) -> bool {  // true when the node's children follow
        switch (n.nodeType()) {
        case NodeType::Element: {
            auto& e = static_cast<const Element&>(n);
            // Gives ["name",[attributes] and stops there. The children follow as further items,
            // which is why the page's make() starts reading them at index 2.
            out += "[" + jsonString(e.writtenName()) + ",";
            appendAttributes(out, e);
            return true;
        }
        // A text is a bare JSON string. The page's one() tells the three forms apart by type: a
        // string is a text, an array starting with a number is a comment, and an array starting
        // with a string is an element.
        case NodeType::Text: out += jsonString(static_cast<const Text&>(n).data()); return false;
        case NodeType::ProcessingInstruction:
            // A server block shows as the text a page reading the markup makes of it.
            if (static_cast<const RawMarkup&>(n).kind() == MarkupKind::ServerBlock) {
                // Written as a text node, so the block's source can be seen in the page and still
                // takes up one place among its siblings.
                out += jsonString(static_cast<const RawMarkup&>(n).data());
                return false;
            }
            // The remaining processing instructions are sent as comments: the page shows nothing
            // for them, yet the node is there to be counted.
            [[fallthrough]];
        case NodeType::Comment:
        case NodeType::DocumentType:
            // The leading 8 is the DOM's node type for a comment. The page looks only at its being
            // a number. A document type takes this form too, so that it holds its place without
            // being displayed.
            out += "[8," + jsonString(static_cast<const CharacterData&>(n).data()) + "]";
            return false;
        // An unlisted kind becomes an empty text node. Writing nothing would leave a stray comma
        // in the JSON, and would shift the index of the siblings after it, so that later paths
        // named the wrong node.
        default: out += "\"\""; return false;
        }
    };
    // A root that is not an element is already complete, with no bracket to close.
    if (!open(root)) return;
    // The walk keeps no stack: it goes down by firstChild, across by nextSibling and up by
    // parentNode, writing a bracket for each element it leaves. Take a p holding the text a and a
    // b element with the text c. It gives ["p",[] then ,"a" then ,["b",[] then ,"c" and finally ]]
    // as the climb leaves b and p.
    const Node* n = root.firstChild();
    while (n) {
        // A comma is right before any child, the first included, since the parent's attribute list
        // has already been written in front of it.
        out.push_back(',');
        // The order of the two tests matters: open() writes the node and has to run whether or not
        // there are children. Going down happens just for an element that has a child, and its
        // bracket is then closed by the climb further below.
        if (open(*n) && n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        // An element reaching this line has no children, so nothing will climb out of it and its
        // bracket is closed here. An element with children has already left through the continue
        // above, so it is not closed twice.
        if (n->isElement()) out.push_back(']');
        // Climbs while the node is the last of its siblings, closing the parent's bracket at each
        // step. The test against the root comes first, so the walk never moves on to the root's
        // own siblings, which are not part of this node.
        while (n != &root && !n->nextSibling()) {
            n = n->parentNode();
            out.push_back(']');
        }
        // Arriving back at the root means the climb has just written its bracket, so the function
        // returns here rather than running into the closing line at the end.
        if (n == &root) return;
        n = n->nextSibling();
    }
    // Reached when the root is an element without children: the loop never ran, and the bracket
    // opened for it is still waiting. The result is then, for example, ["br",[]].
    out.push_back(']');
}

// Writes one change as the array that the page's apply() reads: kind, path, then what that kind
// needs. For Insert and Remove the path names the parent and the index names the child; for Text
// and Attributes it names the node itself.
void appendOperation(std::string& out, const MutationLog::Operation& op) {
    using Kind = MutationLog::Kind;
    // The enum's number goes out as it is and selects the case in apply(), where 0 inserts, 1
    // removes, 2 edits text and 3 sets attributes. Reordering the enum would make the page run a
    // different change, so the two must be altered together.
    out += "[" + std::to_string(static_cast<int>(op.kind)) + ",";
    appendPath(out, op.path);
    switch (op.kind) {
    case Kind::Insert:
        // For example, [0,[2],1,"x"] puts the text x in front of what is now child 1 of the body's
        // third child. An index equal to the number of children appends; a larger one makes the
        // page answer that its copy is lost.
        out += "," + std::to_string(op.index) + ",";
        // Without a node an empty text is sent, so the array keeps its four items and the page
        // still inserts something at that index.
        if (op.node) appendNode(out, *op.node);
        else out += "\"\"";
        break;
    // The page checks that the child exists before removing it. An index past the end counts as a
    // lost copy, not as a removal already done.
    case Kind::Remove: out += "," + std::to_string(op.index); break;
    case Kind::Text:
        // These three become the arguments of replaceData: [2,[0,0],3,1,"xy"] turns abcde into
        // abcxye. A count of 0 is a plain insertion, and an empty text is a plain deletion.
        // Offsets have to be in the units of the page's own strings, which are UTF-16 code units,
        // not bytes of UTF-8.
        out += "," + std::to_string(op.offset) + "," + std::to_string(op.count) + "," + jsonString(op.text);
        break;
    case Kind::Attributes:
        out.push_back(',');
        // The full attribute list is sent, not the difference. The page works that out itself: it
        // removes names that are absent here and sets those whose value differs. A partial list
        // would therefore strip the attributes it left out. An operation of this kind must carry
        // an element, as the node is used without a test.
        appendAttributes(out, static_cast<const Element&>(*op.node));
        break;
    }
    out.push_back(']');
}

// JSON text as a JavaScript string literal in apostrophes.
std::string scriptString(const std::string& json) {
    // Two layers of quoting meet here. The JSON has its own backslashes, and the JavaScript
    // literal around it would use them up, so they are doubled: the JSON text "a\"b" is written
    // 'a\\"b', which the script engine reads back as "a\"b" before JSON.parse sees it.
    std::string out = "'";
    // An estimate that leaves one spare byte in sixteen for added backslashes, plus the two
    // apostrophes. More escapes than that merely make the string grow.
    out.reserve(json.size() + json.size() / 16 + 2);
    for (char c : json) {
        // Raw line breaks need no case of their own, because jsonString has already turned them
        // into escapes; text from elsewhere that contained one would break the literal.
        if (c == '\\' || c == '\'') out.push_back('\\');
        out.push_back(c);
    }
    return out + "'";
}

}  // namespace

// The shell's body is empty and editable. Its content arrives later through a push of the whole
// body, which replaces the body's children and leaves the head, with its policy and fixed rules,
// as it is.
const char* editingPageShell() { return kShell; }

// Returns the page's script with the key filled in. The script's tell() puts that key in front of
// each message it logs, so whoever reads the messages has to compare with the same string that was
// passed here.
std::string editingPageScript(const std::string& key) {
    std::string script = kScript;
    const std::string mark = "@KEY@";
    // Replaces the first mark found, and the script holds just one. The key lands inside a literal
    // in apostrophes and is not escaped, so it must contain no apostrophe, backslash or line
    // break; otherwise the whole script would fail to parse.
    if (const std::size_t at = script.find(mark); at != std::string::npos) script.replace(at, mark.size(), key);
    return script;
}

// Builds the call that brings the page up to the model: the changes under "o", the notes as short
// members beside them, and the selection to show afterwards. The number n comes back as "v" in the
// page's selection messages and in its "drawn" message, which ties those to a push. The call
// evaluates to 'ok', or to 'lost' when a change did not fit the page's tree.
std::string pushScript(long n, const Element& body, const MutationLog::Changes& changes, const std::string& selection,
                       const PushNotes& notes) {
    std::string json = "{\"o\":[";
    if (changes.whole) {
        // Kind 4 is not one of the log's kinds: it falls to the default case of apply(), which
        // builds all the children in a fragment and swaps them in at once. The empty path is there
        // because apply() resolves item 1 before it looks at the kind.
        json += "[4,[],[";
        for (const Node* c = body.firstChild(); c; c = c->nextSibling()) {
            // The body element itself is not sent, just its children, so the separator is decided
            // by comparing with the first child. An empty body gives [4,[],[]], which clears the
            // page.
            if (c != body.firstChild()) json.push_back(',');
            appendNode(json, *c);
        }
        json += "]]";
    } else {
        // The page applies these one after another, and each path is looked up in the tree that
        // the earlier ones have left. They must therefore go out in the order they were logged:
        // after removing child 0, the former child 2 is found at index 1.
        for (std::size_t i = 0; i < changes.operations.size(); ++i) {
            if (i) json.push_back(',');
            appendOperation(json, changes.operations[i]);
        }
    }
    // How many of the page's counted messages the model had taken in when this push was made. The
    // page shows the pushed selection once this reaches the number it has sent: with 5 sent and 3
    // here, the changes are applied but the user's own selection stays, as input is still on its
    // way.
    json += "],\"q\":" + std::to_string(notes.input);
    // Notes that are off are left out, since a missing member reads as false in the page. This one
    // scrolls to the top and, being tested together with the caret's note, keeps the caret from
    // being scrolled to.
    if (notes.top) json += ",\"t\":1";
    // Scrolls the caret into the window. The page honours it just when it also takes over the
    // pushed selection, so it has no effect while input is still outstanding.
    if (notes.caret) json += ",\"c\":1";
    // Goes in as it stands, without quoting, so it has to be a finished JSON object as made by
    // revealJson; an empty string means that there is no range to bring into view.
    if (!notes.reveal.empty()) json += ",\"r\":" + notes.reveal;
    // Asks the page to report which place stands at its top-left corner, which it does in its next
    // animation frame.
    if (notes.place) json += ",\"w\":1";
    // The selection's object without its braces: {"o":[...],"q":...,"s":...,"e":...}.
    json += "," + selection.substr(1);
    // The closing brace that came with the selection also ends the outer object, so none is added
    // here. The selection must not be empty, as substr(1) throws on an empty string. With no
    // changes, a call looks like scrvPush(7,'{"o":[],"q":3,"s":{...},"e":{...}}').
    return "scrvPush(" + std::to_string(n) + "," + scriptString(json) + ")";
}

// Extends a selection object with the side to align to, in the form pushScript places under "r".
// With alignToTop the page scrolls the range to the window's top even when it is already in view;
// without it, the page scrolls only if the range sticks out above or below.
std::string revealJson(const Element& body, const Range& range, bool alignToTop) {
    std::string out = selectionJson(body, range);
    // Takes off the closing brace so that one more member can follow. This relies on selectionJson
    // ending in exactly that character.
    out.pop_back();
    return out + (alignToTop ? ",\"top\":true}" : ",\"top\":false}");
}

// Writes {"s":...,"e":...} in the page's terms, with toViewPoint turning each end of the range
// into a path below the body. Two callers cut this text by position: pushScript drops the first
// character and revealJson the last. Both must stay braces, with no white space around them.
std::string selectionJson(const Element& body, const Range& range) {
    std::string out = "{\"s\":";
    appendPoint(out, toViewPoint(body, range.start));
    out += ",\"e\":";
    appendPoint(out, toViewPoint(body, range.end));
    return out + "}";
}

bool parseSelection(const std::string& json, ViewPoint& s, ViewPoint& e, long& push) {
    // Where the next search starts. It moves past each offset found, which is what makes the
    // second round find the end's path rather than the start's again.
    std::size_t at = 0;
    for (ViewPoint* p : {&s, &e}) {
        std::size_t open = json.find("\"path\":[", at);
        if (open == std::string::npos) return false;
        // Skips the 8 characters of "path":[ and lands on the first digit, or on the closing
        // bracket when the path is empty.
        std::size_t i = open + 8;
        // The caller may pass points that were used before; without this the new indexes would be
        // added to the old ones.
        p->path.clear();
        // For an empty path the loop does not run at all and the point names the body, which is a
        // valid place.
        while (i < json.size() && json[i] != ']') {
            // An index ends at a comma or at the bracket. Finding neither means that the message
            // was cut short.
            std::size_t end = json.find_first_of(",]", i);
            if (end == std::string::npos) return false;
            // std::stol throws when there is no number to read and when the number does not fit a
            // long; both are reported as a message that cannot be read.
            try {
                p->path.push_back(std::stol(json.substr(i, end - i)));
            } catch (...) {
                return false;
            }
            // Steps over a comma but stays on the bracket, which ends the loop. For [1,0] the
            // first round reads 1 and moves to the 0; the second reads 0 and stops at the bracket.
            i = json[end] == ',' ? end + 1 : end;
        }
        std::size_t off = json.find("\"offset\":", i);
        if (off == std::string::npos) return false;
        try {
            // The 9 skips the text "offset": itself. The rest of the message is passed on whole,
            // since std::stol stops at the first character that is not a digit, here the closing
            // brace.
            p->offset = std::stol(json.substr(off + 9));
        } catch (...) {
            return false;
        }
        at = off + 9;
    }
    // Searched for after the second offset, and required: the number says which push the page had
    // last applied, and so which state of the tree the paths were counted in. Without it they
    // could not be matched to the model.
    std::size_t v = json.find("\"v\":", at);
    if (v == std::string::npos) return false;
    try {
        // Whatever follows the number is ignored, so a message may carry more after the object, as
        // the page's field message does with the field's value.
        push = std::stol(json.substr(v + 4));
    } catch (...) {
        return false;
    }
    return true;
}

// Lists the enabled style sheets for the page's scrvSheets, as in
// [{"css":"p{}"},{"href":"a.css"}]. The first form becomes a style element and the second a link.
// The page removes sheets of an earlier list that it cannot match with this one, so the list has
// to be complete and not just name what is new.
std::string jsonSheets(Document& doc) {
    std::string out = "[";
    // Covers the listing itself and also href(), which is called inside the inner handler and so
    // is not caught there. Entries already added are kept when either fails.
    try {
        for (const auto& sheet : doc.styleSheets()) {
            // Leaving a disabled sheet out is enough to switch it off, because the page drops what
            // the list does not contain.
            if (sheet->disabled()) continue;
            // The entry is put together apart from the list, so a sheet that fails halfway leaves
            // no broken piece in the JSON.
            std::string entry;
            try {
                // Called for its exception alone, as the result is not used: a sheet that cannot
                // give its rules throws, and the handler then sends its address instead.
                sheet->rules();
                entry = "{\"css\":" + jsonString(sheet->cssText()) + "}";
            } catch (const std::exception&) {
                // The page compares this address with the links it already shows and leaves a
                // match in place, so the same text has to be given from one call to the next.
                entry = "{\"href\":" + jsonString(sheet->href()) + "}";
            }
            // The list starts as a single bracket, so a size above 1 means that an entry is
            // already there and a comma is needed. Counting sheets would go wrong here, since
            // disabled ones are skipped.
            out += (out.size() > 1 ? "," : "") + entry;
        }
    } catch (const std::exception&) {
        platform::com::passOver("the page is told the style sheets listed so far");
    }
    // The bracket is closed on the failing path too, so the page can read the list in either case.
    return out + "]";
}

// Quotes a text for JSON; the other writers here put names, values and text data through it. Bytes
// of UTF-8 beyond ASCII are copied unchanged and not checked, so the input has to be valid UTF-8
// for the result to be valid JSON.
std::string jsonString(std::string_view s) {
    std::string out = "\"";
    // Counts the text and its two quotes; escapes make the string grow beyond this.
    out.reserve(s.size() + 2);
    // The unsigned type matters for the test against 0x20. Where char is signed, the bytes of é,
    // C3 A9, would be negative, pass as control characters and be written as escapes.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                // The escape takes six characters and the terminating null, which fits in 8.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

// Turns a JSON string, quotes included, back into UTF-8 text, for values the page wrote with
// JSON.stringify. It makes one pass: plain bytes are copied, and a backslash decides how many of
// the following characters belong to it.
std::string parseJsonString(const std::string& json) {
    std::string out;
    // Text that does not start with a quote gives an empty result, the same as the JSON string ""
    // does, so a caller cannot tell the two apart.
    if (json.size() < 2 || json.front() != '"') return out;
    // Stops before the last character, which is taken to be the closing quote without being looked
    // at. White space after that quote would therefore let the quote itself into the result.
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        char c = json[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // Moves on to the character after the backslash. The loop's condition guarantees that it
        // exists, and moving past it here keeps an escaped backslash from being read as the start
        // of another escape.
        char k = json[++i];
        if (k == 'n') out.push_back('\n');
        else if (k == 't') out.push_back('\t');
        else if (k == 'r') out.push_back('\r');
        else if (k == 'u' && i + 4 < json.size()) {
            char32_t code = static_cast<char32_t>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
            // Leaves i on the last digit, from where the loop's own step goes on to the next
            // character.
            i += 4;
            // D800 to DBFF is the first half of a surrogate pair, so a second escape should
            // follow. With i on the last digit, the backslash is at i + 1, the u at i + 2 and the
            // digits from i + 3 to i + 6, which is what the length test makes room for.
            if (code >= 0xD800 && code < 0xDC00 && i + 6 < json.size() && json[i + 1] == '\\') {
                char32_t low = static_cast<char32_t>(std::stoul(json.substr(i + 3, 4), nullptr, 16));
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                // Passes over the second escape, so that its half is not read again as a character
                // of its own.
                i += 6;
            }
            // Goes through QString to encode the code point: toStdString returns UTF-8, so 0xE9 is
            // added to the result as the two bytes C3 A9.
            QString q = QString::fromUcs4(&code, 1);
            out += q.toStdString();
        } else out.push_back(k);
    }
    return out;
}

}  // namespace platform::dom::qt
