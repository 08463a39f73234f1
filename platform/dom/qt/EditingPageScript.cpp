// EditingPageScript.cpp - the page's script, and the nodes, changes and selections in the form
// it reads.
#include "platform/dom/qt/EditingPageScript.h"

#include <cstdio>

#include <QString>

#include "platform/dom/Document.h"
#include "platform/dom/StyleSheet.h"

namespace platform::dom::qt {
namespace {

// Only the page's own script runs (its nonce): the document's event handlers and javascript:
// addresses are held but never run, since they could speak to the view as the page does.
const char* kShell = R"(<!DOCTYPE html><html><head>
<meta http-equiv="Content-Security-Policy" content="script-src 'nonce-scrv'"><style>
body { font-family: serif; font-size: 16px; margin: 8px; }
/* The editing host while the user types (see setHost); no focus ring the body did not show
   either, and the document's own outline, if any, wins. */
body[data-scrv-host] { -webkit-user-modify: read-only !important; }
body > [data-scrv-host] { -webkit-user-modify: read-write !important; }
:where(body > [data-scrv-host]) { outline: none; }
</style><script nonce="scrv">
(function () {
  var HTML = 'http://www.w3.org/1999/xhtml', SVG = 'http://www.w3.org/2000/svg',
      MATH = 'http://www.w3.org/1998/Math/MathML', XLINK = 'http://www.w3.org/1999/xlink',
      HOST = 'data-scrv-host';
  // The latest push applied, and the selection the view knows the page to hold (pushed or reported).
  var shown = 0, known = '';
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
    console.log('scrv:sel ' + j.slice(0, -1) + ',"v":' + shown + '}');
  }
  function select(s, e) {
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
      }
      // As the page holds it: the page may have moved the ends to an equal place of its own.
      known = held();
    } catch (x) {}
  }
  document.addEventListener('selectionchange', report);
  // After an edit the caret is scrolled into the window, as the engine's own editing does.
  function reveal() {
    var s = getSelection();
    if (!s.rangeCount || !s.isCollapsed) return;
    var r = s.getRangeAt(0).getBoundingClientRect(), n = s.anchorNode;
    // A caret in an empty block has no box of its own: its block's stands for it.
    if (!r.height && n) r = (n.nodeType === 1 ? n : n.parentNode).getBoundingClientRect();
    if (r.bottom > innerHeight) scrollBy(0, r.bottom - innerHeight + 8);
    else if (r.top < 0) scrollBy(0, r.top - 8);
  }

  // While the user types, the editing host is the body's element that holds the caret, not the
  // whole body: after every change the engine reads the focused host's whole text (for input
  // methods), which on a long page costs far more than the change. Any other key, a click, or a
  // selection that is not a caret in one of the body's elements makes the body the host again.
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
  window.addEventListener('mousedown', stopTyping, true);
  window.addEventListener('keydown', function (e) {
    var k = e.key;
    if ((k.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) || k === 'Enter' || k === 'Backspace' ||
        k === 'Delete' || k === 'Shift' || k === 'Process' || k === 'Dead' || k === 'Unidentified') return;
    stopTyping();
  }, true);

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
  function setAttributes(e, a) {
    for (var i = 0; i + 1 < a.length; i += 2) {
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
      while (n.attributes.length) n.removeAttribute(n.attributes[0].name);
      setAttributes(n, op[2]);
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
    try {
      for (var i = 0; i < m.o.length; i++) apply(m.o[i]);
    } catch (x) {
      ok = false;
    }
    shown = n;
    setHost(hostFor(m.s, m.e));
    if (!hostEl) typing = false;
    select(m.s, m.e);
    if (m.o.length) reveal();
    requestAnimationFrame(function () { requestAnimationFrame(function () { console.log('scrv:drawn ' + n); }); });
    return ok ? 'ok' : 'lost';
  };

  document.addEventListener('beforeinput', function (e) {
    var t = e.inputType, say = null;
    if (/^(insertText|insertParagraph|insertLineBreak|deleteContent)/.test(t)) typing = true;
    if (t == 'insertText') say = 'scrv:type ' + JSON.stringify(e.data || '');
    else if (t == 'insertParagraph') say = 'scrv:key 13';
    else if (t == 'insertLineBreak') say = 'scrv:key 13 shift';
    else if (t == 'deleteContentBackward') say = 'scrv:key 8';
    else if (t == 'deleteContentForward') say = 'scrv:key 46';
    else say = editingKey(e);
    // The model's selection is already the user's (selectionchange); the page may still show an
    // older push while keys come fast, so its selection is not sent again here.
    if (say) console.log(say);
    // Every edit runs on the model: the page's own editing (its key bindings) is switched off.
    e.preventDefault();
  });
  // A paste goes into the model as its Paste command with what the desktop's clipboard holds;
  // Ctrl+V is reported when its key comes up, as the component's own keys are.
  document.addEventListener('paste', function (e) {
    e.preventDefault();
    var d = e.clipboardData;
    console.log('scrv:cliptext ' + JSON.stringify(d.getData('text/plain') || ''));
    console.log('scrv:paste ' + JSON.stringify(d.getData('text/html') || ''));
  });
  document.addEventListener('keyup', function (e) {
    if (e.ctrlKey && !e.altKey && e.keyCode == 86) console.log('scrv:key 86 ctrl');
  });
  // An edit the page made anyway (one that cannot be refused, as a composition's text).
  document.addEventListener('input', function () {
    console.log('scrv:html ' + bodyMarkup());
    report();
  });
  // The page's editing inputs that stand for the component's own commands; the rest of its
  // bindings (deleting words or lines, transposing) edit nothing.
  function editingKey(e) {
    var commands = {formatBold: 5000, formatItalic: 5023, formatUnderline: 5048, historyUndo: 5049,
                    historyRedo: 5033, deleteByCut: 5003};
    var t = e.inputType;
    return commands[t] ? 'scrv:cmd ' + commands[t] : null;
  }
  // Focus, clicks and released keys reach the component (the editor's own keys act on key-up).
  function installEditorKeys() {
    window.addEventListener('focus', function () { console.log('scrv:focus'); });
    window.addEventListener('blur', function () { console.log('scrv:blur'); });
    // The element clicked, by its path, after the selection the click made has been reported.
    function clicked(word) {
      return function (e) {
        if (e.button !== 0) return;
        report();
        var at = path(e.target.nodeType == 1 ? e.target : e.target.parentNode, 0);
        console.log('scrv:' + word + ' ' + JSON.stringify(at ? {s: at, e: at} : {s: {path: [], offset: 0}, e: {path: [], offset: 0}}).slice(0, -1) + ',"v":' + shown + '}');
      };
    }
    document.addEventListener('click', clicked('click'));
    document.addEventListener('dblclick', clicked('dblclick'));
    document.addEventListener('keyup', function (e) {
      var k = e.keyCode;
      // Enter, Backspace and Delete came as edits, Ctrl+V with its paste.
      if (k == 8 || k == 13 || k == 46 || k == 16 || k == 17 || k == 18) return;
      if (k == 86 && e.ctrlKey && !e.altKey) return;
      console.log('scrv:keyup ' + k + (e.ctrlKey ? ' ctrl' : '') + (e.altKey ? ' alt' : '') + (e.shiftKey ? ' shift' : ''));
    });
  }
  installEditorKeys();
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
  console.log('scrv:ready');
})();
</script></head><body contenteditable="true"></body></html>)";

void appendPoint(std::string& out, const ViewPoint& p) {
    out += "{\"path\":[";
    for (std::size_t i = 0; i < p.path.size(); ++i) out += (i ? "," : "") + std::to_string(p.path[i]);
    out += "],\"offset\":" + std::to_string(p.offset) + "}";
}

void appendPath(std::string& out, const std::vector<std::size_t>& path) {
    out.push_back('[');
    for (std::size_t i = 0; i < path.size(); ++i) out += (i ? "," : "") + std::to_string(path[i]);
    out.push_back(']');
}

void appendAttributes(std::string& out, const Element& e) {
    out.push_back('[');
    bool first = true;
    for (const auto& a : e.attributes()) {
        if (!first) out.push_back(',');
        first = false;
        out += jsonString(a.name) + "," + jsonString(a.value);
    }
    out.push_back(']');
}

// One node as the page's script builds it (see kShell); without recursion, as the writer.
void appendNode(std::string& out, const Node& root) {
    auto open = [&](const Node& n) -> bool {  // true when the node's children follow
        switch (n.nodeType()) {
        case NodeType::Element: {
            auto& e = static_cast<const Element&>(n);
            out += "[" + jsonString(e.writtenName()) + ",";
            appendAttributes(out, e);
            return true;
        }
        case NodeType::Text: out += jsonString(static_cast<const Text&>(n).data()); return false;
        case NodeType::ProcessingInstruction:
            // A server block shows as the text a page reading the markup makes of it.
            if (static_cast<const RawMarkup&>(n).kind() == MarkupKind::ServerBlock) {
                out += jsonString(static_cast<const RawMarkup&>(n).data());
                return false;
            }
            [[fallthrough]];
        case NodeType::Comment:
        case NodeType::DocumentType:
            out += "[8," + jsonString(static_cast<const CharacterData&>(n).data()) + "]";
            return false;
        default: out += "\"\""; return false;
        }
    };
    if (!open(root)) return;
    const Node* n = root.firstChild();
    while (n) {
        out.push_back(',');
        if (open(*n) && n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        if (n->isElement()) out.push_back(']');
        while (n != &root && !n->nextSibling()) {
            n = n->parentNode();
            out.push_back(']');
        }
        if (n == &root) return;
        n = n->nextSibling();
    }
    out.push_back(']');
}

void appendOperation(std::string& out, const MutationLog::Operation& op) {
    using Kind = MutationLog::Kind;
    out += "[" + std::to_string(static_cast<int>(op.kind)) + ",";
    appendPath(out, op.path);
    switch (op.kind) {
    case Kind::Insert:
        out += "," + std::to_string(op.index) + ",";
        if (op.node) appendNode(out, *op.node);
        else out += "\"\"";
        break;
    case Kind::Remove: out += "," + std::to_string(op.index); break;
    case Kind::Text:
        out += "," + std::to_string(op.offset) + "," + std::to_string(op.count) + "," + jsonString(op.text);
        break;
    case Kind::Attributes:
        out.push_back(',');
        appendAttributes(out, static_cast<const Element&>(*op.node));
        break;
    }
    out.push_back(']');
}

// JSON text as a JavaScript string literal in apostrophes.
std::string scriptString(const std::string& json) {
    std::string out = "'";
    out.reserve(json.size() + json.size() / 16 + 2);
    for (char c : json) {
        if (c == '\\' || c == '\'') out.push_back('\\');
        out.push_back(c);
    }
    return out + "'";
}

}  // namespace

const char* editingPageShell() { return kShell; }

std::string pushScript(long n, const Element& body, const MutationLog::Changes& changes, const std::string& selection) {
    std::string json = "{\"o\":[";
    if (changes.whole) {
        json += "[4,[],[";
        for (const Node* c = body.firstChild(); c; c = c->nextSibling()) {
            if (c != body.firstChild()) json.push_back(',');
            appendNode(json, *c);
        }
        json += "]]";
    } else {
        for (std::size_t i = 0; i < changes.operations.size(); ++i) {
            if (i) json.push_back(',');
            appendOperation(json, changes.operations[i]);
        }
    }
    // The selection's object without its braces: {"o":[...],"s":...,"e":...}.
    json += "]," + selection.substr(1);
    return "scrvPush(" + std::to_string(n) + "," + scriptString(json) + ")";
}

std::string selectionJson(const Element& body, const Range& range) {
    std::string out = "{\"s\":";
    appendPoint(out, toViewPoint(body, range.start));
    out += ",\"e\":";
    appendPoint(out, toViewPoint(body, range.end));
    return out + "}";
}

bool parseSelection(const std::string& json, ViewPoint& s, ViewPoint& e, long& push) {
    std::size_t at = 0;
    for (ViewPoint* p : {&s, &e}) {
        std::size_t open = json.find("\"path\":[", at);
        if (open == std::string::npos) return false;
        std::size_t i = open + 8;
        p->path.clear();
        while (i < json.size() && json[i] != ']') {
            std::size_t end = json.find_first_of(",]", i);
            if (end == std::string::npos) return false;
            try {
                p->path.push_back(std::stol(json.substr(i, end - i)));
            } catch (...) {
                return false;
            }
            i = json[end] == ',' ? end + 1 : end;
        }
        std::size_t off = json.find("\"offset\":", i);
        if (off == std::string::npos) return false;
        try {
            p->offset = std::stol(json.substr(off + 9));
        } catch (...) {
            return false;
        }
        at = off + 9;
    }
    std::size_t v = json.find("\"v\":", at);
    if (v == std::string::npos) return false;
    try {
        push = std::stol(json.substr(v + 4));
    } catch (...) {
        return false;
    }
    return true;
}

std::string jsonSheets(Document& doc) {
    std::string out = "[";
    try {
        for (const auto& sheet : doc.styleSheets()) {
            if (sheet->disabled()) continue;
            std::string entry;
            try {
                sheet->rules();
                entry = "{\"css\":" + jsonString(sheet->cssText()) + "}";
            } catch (const std::exception&) {
                entry = "{\"href\":" + jsonString(sheet->href()) + "}";
            }
            out += (out.size() > 1 ? "," : "") + entry;
        }
    } catch (const std::exception&) {
    }
    return out + "]";
}

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    out.reserve(s.size() + 2);
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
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

std::string parseJsonString(const std::string& json) {
    std::string out;
    if (json.size() < 2 || json.front() != '"') return out;
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        char c = json[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        char k = json[++i];
        if (k == 'n') out.push_back('\n');
        else if (k == 't') out.push_back('\t');
        else if (k == 'r') out.push_back('\r');
        else if (k == 'u' && i + 4 < json.size()) {
            char32_t code = static_cast<char32_t>(std::stoul(json.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (code >= 0xD800 && code < 0xDC00 && i + 6 < json.size() && json[i + 1] == '\\') {
                char32_t low = static_cast<char32_t>(std::stoul(json.substr(i + 3, 4), nullptr, 16));
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            QString q = QString::fromUcs4(&code, 1);
            out += q.toStdString();
        } else out.push_back(k);
    }
    return out;
}

}  // namespace platform::dom::qt
