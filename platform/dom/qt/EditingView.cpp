// EditingView.cpp - the page, its script and the two directions of keeping it in step.
#include "platform/dom/qt/EditingView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/dom/Clipboard.h"
#include "platform/dom/Selection.h"
#include "platform/dom/StyleSheet.h"
#include "platform/dom/ViewPath.h"

namespace platform::dom::qt {
namespace {

// The page: an editable body and the script that reports to the view (see EditingView.h).
const char* kShell = R"(<!DOCTYPE html><html><head><style>
body { caret-color: transparent; font-family: serif; font-size: 16px; margin: 8px; }
</style><script>
(function () {
  var pushing = false, lastPushed = '';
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
    var max = n.nodeType == 3 ? n.length : n.childNodes.length;
    return [n, Math.min(pt.offset, max)];
  }
  function report() {
    if (pushing) return;
    var s = getSelection();
    if (!s.rangeCount) return;
    var r = s.getRangeAt(0);
    var a = path(r.startContainer, r.startOffset), b = path(r.endContainer, r.endOffset);
    if (!a || !b) return;
    var j = JSON.stringify({s: a, e: b});
    // The selection a push put there is the model's already; echoing it late would undo a newer one.
    if (j === lastPushed) return;
    lastPushed = '';
    console.log('scrv:sel ' + j);
  }
  document.addEventListener('selectionchange', report);
  document.addEventListener('beforeinput', function (e) {
    var t = e.inputType, say = null;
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
  document.addEventListener('input', function () {
    console.log('scrv:html ' + document.body.innerHTML);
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
  // Focus and released keys reach the component (the editor's own keys act on key-up).
  function installEditorKeys() {
    window.addEventListener('focus', function () { console.log('scrv:focus'); });
    window.addEventListener('blur', function () { console.log('scrv:blur'); });
    document.addEventListener('keyup', function (e) {
      var k = e.keyCode;
      // Enter, Backspace and Delete came as edits, Ctrl+V with its paste.
      if (k == 8 || k == 13 || k == 46 || k == 16 || k == 17 || k == 18) return;
      if (k == 86 && e.ctrlKey && !e.altKey) return;
      console.log('scrv:keyup ' + k + (e.ctrlKey ? ' ctrl' : '') + (e.altKey ? ' alt' : '') + (e.shiftKey ? ' shift' : ''));
    });
  }
  window.scrvPush = function (n, html, s, e) {
    pushing = true;
    document.body.innerHTML = html;
    try {
      var a = node(s), b = node(e), r = document.createRange();
      r.setStart(a[0], a[1]);
      r.setEnd(b[0], b[1]);
      var sel = getSelection();
      sel.removeAllRanges();
      sel.addRange(r);
      // As the page holds it: the page may have moved the ends to an equal place of its own.
      var held = sel.rangeCount ? sel.getRangeAt(0) : r;
      lastPushed = JSON.stringify({s: path(held.startContainer, held.startOffset), e: path(held.endContainer, held.endOffset)});
    } catch (x) {}
    setTimeout(function () { pushing = false; }, 0);
    requestAnimationFrame(function () { requestAnimationFrame(function () { console.log('scrv:ack ' + n); }); });
  };
  installEditorKeys();
  // The document's enabled style sheets, shown as the page's own: a style of their rules, or a
  // link where the document gives no rules of its own (a sheet at a web address).
  window.scrvSheets = function (list) {
    var old = document.querySelectorAll('[data-scrv-sheet]');
    for (var i = 0; i < old.length; i++) old[i].remove();
    list.forEach(function (s) {
      var e;
      if (s.href) { e = document.createElement('link'); e.rel = 'stylesheet'; e.href = s.href; }
      else { e = document.createElement('style'); e.textContent = s.css; }
      e.setAttribute('data-scrv-sheet', '');
      document.head.appendChild(e);
    });
  };
  console.log('scrv:ready');
})();
</script></head><body contenteditable="true"></body></html>)";

std::string jsonString(const std::string& s) {
    std::string out = "\"";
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
    // Script text must not close the page's script or hold line separators raw.
    return out + "\"";
}

// The enabled sheets as the page's scrvSheets takes them.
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

std::string jsonPoint(const ViewPoint& p) {
    std::string out = "{\"path\":[";
    for (std::size_t i = 0; i < p.path.size(); ++i) out += (i ? "," : "") + std::to_string(p.path[i]);
    return out + "],\"offset\":" + std::to_string(p.offset) + "}";
}

// Reads {"s":{"path":[..],"offset":n},"e":{...}} as the page writes it.
bool parseSelection(const std::string& json, ViewPoint& s, ViewPoint& e) {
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
    return true;
}

// A JSON string literal back to UTF-8.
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

}  // namespace

class EditingPage : public QWebEnginePage {
public:
    EditingPage(EditingView& view, QObject* parent) : QWebEnginePage(parent), view_(view) {}

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
        if (message.startsWith(QStringLiteral("scrv:"))) view_.fromPage(message.mid(5).toStdString());
    }

private:
    EditingView& view_;
};

EditingView::EditingView(EditingComponent& component, QWidget* parent) : QWidget(parent), component_(component) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QWebEngineView(this);
    page_ = new EditingPage(*this, view_);
    view_->setPage(page_);
    layout->addWidget(view_);
    setFocusProxy(view_);
    // The editor's context menu, not the page's.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showEditorMenu(at); });
    stateToken_ = component_.StateChanged.connect([this] { refresh(); });
    changeToken_ = component_.DOM()->changed.connect([this] { refresh(); });
    QString base = QString::fromStdString(component_.BaseURL());
    page_->setHtml(QString::fromUtf8(kShell), base.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl(base));
}

EditingView::~EditingView() {
    component_.StateChanged.disconnect(stateToken_);
    component_.DOM()->changed.disconnect(changeToken_);
    // The page goes before its profile.
    view_->setPage(nullptr);
    delete page_;
}

void EditingView::refresh() {
    if (applyingPage_ || pushQueued_) return;
    pushQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        pushQueued_ = false;
        push();
    });
}

void EditingView::push() {
    if (!loaded_) return;
    Element* body = component_.DOM()->body();
    if (!body) return;
    const std::string sheets = jsonSheets(*component_.DOM());
    if (sheets != sheetsShown_) {
        page_->runJavaScript(QString::fromStdString("scrvSheets(" + sheets + ")"));
        sheetsShown_ = sheets;
    }
    Range& r = component_.DOM()->selection().range();
    std::string script = "scrvPush(" + std::to_string(++pushed_) + "," + jsonString(body->innerHTML()) + "," +
                         jsonPoint(toViewPoint(*body, r.start)) + "," + jsonPoint(toViewPoint(*body, r.end)) + ")";
    page_->runJavaScript(QString::fromStdString(script));
}

void EditingView::fromPage(const std::string& message) {
    auto word = message.substr(0, message.find(' '));
    std::string rest = message.size() > word.size() ? message.substr(word.size() + 1) : std::string();
    Document& doc = *component_.DOM();
    if (word == "ready") {
        loaded_ = true;
        sheetsShown_.clear();
        push();
    } else if (word == "ack") {
        acknowledged_ = std::max(acknowledged_, std::atol(rest.c_str()));
    } else if (word == "sel") {
        ViewPoint s, e;
        Element* body = doc.body();
        if (!body || !parseSelection(rest, s, e)) return;
        // The page's selection becomes the model's (no push back: the page already shows it).
        doc.selection().setRange(fromViewPoint(*body, s), fromViewPoint(*body, e));
    } else if (word == "type") {
        component_.typeText(parseJsonString(rest));
    } else if (word == "key") {
        KeyEvent key;
        key.keyCode = std::atoi(rest.c_str());
        key.shiftKey = rest.find("shift") != std::string::npos;
        key.ctrlKey = rest.find("ctrl") != std::string::npos;
        component_.pressKey(key);
    } else if (word == "cliptext") {
        clipText_ = parseJsonString(rest);
    } else if (word == "paste") {
        Clipboard::instance().set(parseJsonString(rest), std::move(clipText_));
        clipText_.clear();
        component_.ExecCommand(decmd::Paste);
    } else if (word == "html") {
        applyingPage_ = true;
        if (Element* body = doc.body()) body->setInnerHTML(rest);
        applyingPage_ = false;
    } else {
        fromPageInput(word, rest);
    }
}

void EditingView::fromPageInput(const std::string& word, const std::string& rest) {
    if (word == "focus") {
        component_.focus();
    } else if (word == "blur") {
        component_.blur();
    } else if (word == "cmd") {
        try {
            component_.ExecCommand(std::atoi(rest.c_str()), 2);
        } catch (...) {
        }
    } else if (word == "keyup") {
        KeyEvent key;
        key.keyCode = std::atoi(rest.c_str());
        key.ctrlKey = rest.find("ctrl") != std::string::npos;
        key.altKey = rest.find("alt") != std::string::npos;
        key.shiftKey = rest.find("shift") != std::string::npos;
        component_.pressKey(key);
    }
}

void EditingView::showEditorMenu(const QPoint& at) { component_.contextMenu(at.x(), at.y()); }

bool EditingView::waitInSync(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (loaded_ && !pushQueued_ && acknowledged_ >= pushed_ && pushed_ > 0) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

std::string EditingView::evaluate(const std::string& script, int ms) {
    bool done = false;
    std::string answer;
    page_->runJavaScript(QString::fromStdString(script), [&](const QVariant& v) {
        answer = v.toString().toStdString();
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer;
}

QImage EditingView::grabRendered(int ms) {
    waitInSync(ms);
    // The acknowledgement came after two animation frames; a little more lets the compositor's
    // frame reach the widget.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return view_->grab().toImage();
}

}  // namespace platform::dom::qt
