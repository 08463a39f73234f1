// EditingDifferential_test.cpp - the editing view against the engine's own editing, case by case,
// in the real window on a display with a window manager.
//
// Each case is a start document with the caret or the selection marked ("<p>ab|c</p>",
// "<li>[one</li><li>two]</li>") and real key events (or a bar's command, which the engine gets as
// its matching execCommand). It runs once in the program's window, through the editing view and
// the model, and once in a bare editable page of the same WebEngine, with no model and no script
// of ours (only a listener that says when a key has been handled): a fresh frame for each case,
// so that no undo history of one case reaches the next. What a writer sees and keeps is compared
// after the keys, after each undo and each redo of them (the editor may take finer steps than the
// engine, never coarser ones) and after a letter typed then: the document (through one
// normalisation, below), the page's visible text, each block's height, the caret or selection,
// and, after the keys, the saved file (the engine's document read into the editor and written by
// the same saving code), which a named row's also opens again and saves: it must not change.
// After every step the page of the window must show the model. The cases are generated, each area
// of editing by a file of its own (DifferentialCases.h); the named rows of the data files are
// cases too, their saved file compared exactly as well.
//
// A case that differs must be named in the data file's table of differences, with the reason (a
// rule of the editor that makes it differ on purpose, or an engine behaviour no writer wants) and
// what differs: the states and the fields. Any other difference fails the test, and so does a
// name there that covers a case that does not differ, or a field that none of its cases shows.
// Where the engine gives no reference (Tab, at which its page gives the focus away), a case says
// what the editor's document must be after the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/commands/DhtmlTable.h"
#include "editor/commands/frmTable.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DifferentialCases.h"
#include "editor/container/tests/qt/KeyPresses.h"
#include "platform/dom/Document.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/Selection.h"
#include "platform/dom/qt/EditingPageScript.h"
#include "platform/dom/qt/EditingView.h"

using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::Case;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::PressKeys;
namespace dom = platform::dom;

namespace {

// ---------------------------------------------------------------------------------------------
// The data file: the named rows and the table of differences.

// What a listing says differs: the state a case shows it in ("after the keys", "on undoing" for
// an engine state on the way back that none of the editor's shows, "after undoing", "on redoing",
// "after redoing", "after the letter") and the field ("the document", "the text", "the heights",
// "the caret", "the saved file", "the focus"); `met`, how many of its cases showed it.
struct Field {
    std::string state, field;
    int met = 0;
};

struct Listed {
    std::vector<std::string> patterns;  // cases' names, "*" standing for any run of characters
    std::vector<int> met;               // how many differing cases each pattern named
    // What may differ in the cases of each pattern; anything else fails. The "in" lines after a
    // run of "differs" lines are that run's.
    std::vector<std::vector<Field>> fields;
    std::string why;
};


struct Data {
    std::vector<Case> rows;
    std::vector<Listed> differences;
};

std::string trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string unescapedLines(std::string text) {
    for (std::size_t i; (i = text.find("\\n")) != std::string::npos;) text.replace(i, 2, "\n");
    return text;
}

// A line of fields as the data writes it, "in: after the keys: the document, the caret", for the
// patterns from `from` on.
void readFields(Listed& listed, std::size_t from, const std::string& value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) return;
    const std::string state = trimmed(value.substr(0, colon));
    std::stringstream fields(value.substr(colon + 1));
    for (std::string field; std::getline(fields, field, ',');)
        if (!trimmed(field).empty())
            for (std::size_t p = from; p < listed.patterns.size(); ++p) listed.fields[p].push_back({state, trimmed(field)});
}

Data readData(const std::string& path, Data data = {}) {
    std::ifstream in(path);
    std::string line;
    Case* row = nullptr;
    Listed* listed = nullptr;
    std::size_t run = 0;    // the first pattern of the listing's run of "differs" lines
    bool fielded = false;   // the run has its "in" lines
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const bool indented = line[0] == ' ';
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, colon)), value = trimmed(line.substr(colon + 1));
        if (!indented) {
            row = nullptr;
            if (key == "row") {
                listed = nullptr;
                data.rows.push_back({});
                row = &data.rows.back();
                row->name = value;
            } else if (key == "differs") {
                // Several "differs" lines in a row share the one reason after them.
                if (!listed || !listed->why.empty()) {
                    data.differences.push_back({});
                    listed = &data.differences.back();
                    run = 0;
                    fielded = false;
                }
                if (fielded) {
                    run = listed->patterns.size();
                    fielded = false;
                }
                listed->patterns.push_back(value);
                listed->met.push_back(0);
                listed->fields.push_back({});
            }
            continue;
        }
        if (row) {
            if (key == "start") row->start = value;
            // The keys as written after the colon and its one space: they may begin or end with a space.
            else if (key == "keys") row->keys = line.substr(colon + 1 + (line.size() > colon + 1 && line[colon + 1] == ' '));
            // A saved file's line ends (in preformatted text) written as "\n".
            else if (key == "saved") row->saved = unescapedLines(value);
            else if (key == "config") row->config = value;
            else if (key == "paste") row->paste = value;
            else if (key == "expect") row->expect = value;
        } else if (listed && key == "why") {
            listed->why += (listed->why.empty() ? "" : " ") + value;
        } else if (listed && key == "in") {
            readFields(*listed, run, value);
            fielded = true;
        }
    }
    return data;
}

bool matches(const std::string& pattern, const std::string& name) {
    // Glob with "*" only.
    std::size_t p = 0, n = 0, star = std::string::npos, from = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            from = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++from;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// ---------------------------------------------------------------------------------------------
// The run split over several programs, so that each stays well within its time on a busy machine
// (editor/container/CMakeLists.txt): EDITING_DIFFERENTIAL_PART=k/n runs every n-th case from the
// k-th and leaves, in the folder EDITING_DIFFERENTIAL_COUNTS, how many of its cases each listed
// row met; "check/n" runs no case and checks the n parts' counts together, as a whole run checks
// its own: a row that no case of any part met is mended and goes.

struct Part {
    int index = 0, count = 0;  // count 0: the whole run
    bool check = false;
};

Part partOf(const char* text) {
    Part part;
    if (!text || !*text) return part;
    const std::string t = text;
    const std::size_t slash = t.find('/');
    if (slash == std::string::npos) return part;
    part.count = std::atoi(t.c_str() + slash + 1);
    part.check = t.compare(0, slash, "check") == 0;
    if (!part.check) part.index = std::atoi(t.substr(0, slash).c_str());
    if (part.count < 1 || (!part.check && (part.index < 1 || part.index > part.count))) return {};
    return part;
}

std::filesystem::path countsOf(int index, int count) {
    const char* folder = std::getenv("EDITING_DIFFERENTIAL_COUNTS");
    return std::filesystem::path(folder && *folder ? folder : std::filesystem::temp_directory_path().string()) /
           ("editing-differential-part-" + std::to_string(index) + "-of-" + std::to_string(count));
}

// The lines of a table's counts: each pattern's, then each field's ("in", the state and the
// field, of the listing's first pattern), as the count, a tab and that text.
template <typename Each>
void forEachCount(std::vector<Listed>& rows, Each each) {
    for (Listed& l : rows) {
        for (std::size_t p = 0; p < l.patterns.size(); ++p) each(l.met[p], l.patterns[p]);
        for (std::size_t p = 0; p < l.patterns.size(); ++p)
            for (Field& f : l.fields[p]) each(f.met, "in " + f.state + ": " + f.field + " of " + l.patterns[p]);
    }
}

void writeCounts(const std::filesystem::path& file, std::vector<Listed> rows) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file.string() + ".new");
    forEachCount(rows, [&](int met, const std::string& what) { out << met << "\t" << what << "\n"; });
    out.close();
    std::filesystem::rename(file.string() + ".new", file);
}

// The failures of a table whose counts are all in: a pattern no case met, a field no case showed.
std::vector<std::string> unmet(std::vector<Listed>& rows) {
    std::vector<std::string> failures;
    forEachCount(rows, [&](int met, const std::string& what) {
        std::printf("  listed %4d  %s\n", met, what.c_str());
        if (met == 0) failures.push_back("listed difference no case shows: " + what);
    });
    return failures;
}

// The failures of the check part: a part that left no counts, a row no part met.
std::vector<std::string> checkCounts(int count, std::vector<Listed> rows) {
    std::vector<std::string> failures;
    for (int k = 1; k <= count; ++k) {
        const std::filesystem::path file = countsOf(k, count);
        std::ifstream in(file);
        if (!in) {
            failures.push_back("part " + std::to_string(k) + " of " + std::to_string(count) + " left no counts in " + file.string());
            continue;
        }
        std::string line;
        bool same = true;
        forEachCount(rows, [&](int& met, const std::string& what) {
            if (!same) return;
            const std::size_t tab = std::getline(in, line) ? line.find('\t') : std::string::npos;
            same = tab != std::string::npos && line.substr(tab + 1) == what;
            if (same) met += std::atoi(line.c_str());
        });
        if (!same || std::getline(in, line)) failures.push_back(file.string() + " was left by a run over another table of differences");
        in.close();
        std::error_code ec;
        std::filesystem::remove(file, ec);  // the next check waits for counts of its own run
    }
    if (!failures.empty()) return failures;
    return unmet(rows);
}

// ---------------------------------------------------------------------------------------------
// The one normalisation both documents pass before they are compared: the page's marks and
// attribute order left out, the engine's spellings written as the editor writes them (B and I as
// STRONG and EM, the TBODY its parser adds, a line's end in preformatted text as the line break
// the editor writes), and the one line break that ends a block: a page shows no line of its own
// for it. Where that break does show (an empty block), the blocks' heights and the saved files,
// compared beside the documents, tell.

bool isBlockName(const std::string& n) {
    static const char* const names[] = {"p",  "h1", "h2", "h3", "h4", "h5",         "h6", "pre", "div",
                                        "li", "td", "th", "dt", "dd", "blockquote", "address", "body"};
    for (const char* b : names)
        if (n == b) return true;
    return false;
}

std::string escaped(const std::string& text, bool attribute) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') out += "&amp;";
        else if (c == '<' && !attribute) out += "&lt;";
        else if (c == '>' && !attribute) out += "&gt;";
        else if (c == '"' && attribute) out += "&quot;";
        else if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < text.size() &&
                 static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            out += "&nbsp;";
            ++i;
        } else out += c;
    }
    return out;
}

std::string styleText(const std::string& style) {
    std::vector<std::string> parts;
    std::stringstream in(style);
    std::string part;
    while (std::getline(in, part, ';')) {
        part = trimmed(part);
        if (part.empty()) continue;
        const std::size_t colon = part.find(':');
        if (colon != std::string::npos) part = trimmed(part.substr(0, colon)) + ": " + trimmed(part.substr(colon + 1));
        parts.push_back(part);
    }
    std::string out;
    for (const auto& p : parts) out += p + ";";
    return out;
}

bool endsBlock(const dom::Node& n) {
    for (const dom::Node* s = n.nextSibling(); s; s = s->nextSibling())
        if (!(s->isText() && s->nodeLength() == 0)) return false;
    const dom::Node* parent = n.parentNode();
    return parent && parent->isElement() && isBlockName(static_cast<const dom::Element*>(parent)->localName());
}

// Preformatted text: the engine writes a line break there as a line's end character.
void writePreformatted(std::string& out, const dom::Text& text) {
    std::string data(text.data());
    if (!data.empty() && data.back() == '\n' && endsBlock(text)) data.pop_back();
    std::size_t from = 0;
    for (std::size_t end; (end = data.find('\n', from)) != std::string::npos; from = end + 1)
        out += escaped(data.substr(from, end - from), false) + "<br>";
    out += escaped(data.substr(from), false);
}

void writeNormal(std::string& out, const dom::Node& node, bool preformatted = false) {
    for (const dom::Node* c = node.firstChild(); c; c = c->nextSibling()) {
        if (c->isText()) {
            if (preformatted) writePreformatted(out, static_cast<const dom::Text&>(*c));
            else out += escaped(static_cast<const dom::Text&>(*c).data(), false);
            continue;
        }
        if (!c->isElement()) continue;
        const auto& e = static_cast<const dom::Element&>(*c);
        std::string name = e.localName();
        if (name == "b") name = "strong";
        if (name == "i") name = "em";
        if (name == "tbody" && e.attributes().empty()) {
            writeNormal(out, e, preformatted);
            continue;
        }
        if (name == "br" && endsBlock(e)) continue;
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const auto& a : e.attributes()) {
            std::string n(a.name);
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (n.rfind("data-scrv", 0) == 0) continue;
            attributes.emplace_back(n, n == "style" ? styleText(std::string(a.value)) : std::string(a.value));
        }
        std::sort(attributes.begin(), attributes.end());
        out += "<" + name;
        for (const auto& [n, v] : attributes) out += " " + n + "=\"" + escaped(v, true) + "\"";
        out += ">";
        static const char* const empty[] = {"br", "hr", "img", "input"};
        if (std::find_if(std::begin(empty), std::end(empty), [&](const char* x) { return name == x; }) != std::end(empty))
            continue;
        writeNormal(out, e, preformatted || name == "pre");
        out += "</" + name + ">";
    }
}

std::string normal(const std::string& body) {
    auto doc = dom::Document::create();
    doc->setDocumentHTML("<html><head></head><body>" + body + "</body></html>");
    std::string out;
    if (doc->body()) writeNormal(out, *doc->body());
    return out;
}

// ---------------------------------------------------------------------------------------------
// The bar commands a case may run, with the engine's matching command.

struct Command {
    const char* name;
    const char* band;
    const char* tool;
    const char* exec;   // the engine's execCommand
    const char* value;  // its value
    const char* entry = nullptr;  // for a list of the bar: the entry the user picks in it
};
const Command kCommands[] = {
    {"bold", "textbar", "cmdbold", "bold", ""},
    {"italic", "textbar", "cmditalic", "italic", ""},
    {"underline", "textbar", "cmdunderline", "underline", ""},
    {"strike", "textbar", "cmdstrike", "strikeThrough", ""},
    {"sub", "textbar", "cmdsub", "subscript", ""},
    {"sup", "textbar", "cmdsup", "superscript", ""},
    {"bullets", "paragraphbar", "cmdbullets", "insertUnorderedList", ""},
    {"numbered", "paragraphbar", "cmdnumbered", "insertOrderedList", ""},
    {"indent", "paragraphbar", "cmdindentright", "indent", ""},
    {"outdent", "paragraphbar", "cmdindentleft", "outdent", ""},
    {"hr", "insertbar", "cmdhr", "insertHorizontalRule", ""},
    {"size5", "formatbar", "cmdfontsize", "fontSize", "5", "5 (18 pt)"},
    {"arial", "formatbar", "cmdfontname", "fontName", "Arial", "Arial"},
    // The table the table bar's dialog inserts with its defaults: two rows of two cells.
    {"table", "tablebar", "cmdinserttable", "insertHTML",
     "<table width=\"100%\"><tbody><tr><td>&nbsp;</td><td>&nbsp;</td></tr><tr><td>&nbsp;</td><td>&nbsp;</td></tr>"
     "</tbody></table>"},
};

const Command* commandNamed(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// How long one step of a case (a document taken, a key handled, an answer of a page) may take.
// A page answers in a moment on an idle machine; on two busy cores its process may get no turn
// for half a minute. Only a page that never answers waits this long.
constexpr int kStepMs = 60000;

// Runs the keys, with `command` for each "{!name}" among them.
void runKeys(QWidget* input, const std::string& keys, const std::function<void(const Command&)>& command) {
    std::size_t at = 0;
    while (at < keys.size()) {
        const std::size_t bang = keys.find("{!", at);
        PressKeys(input, keys.substr(at, bang == std::string::npos ? std::string::npos : bang - at));
        if (bang == std::string::npos) break;
        const std::size_t close = keys.find('}', bang);
        if (const Command* c = commandNamed(keys.substr(bang + 2, close - bang - 2))) command(*c);
        at = close + 1;
    }
}

void setClipboard(const std::string& paste) {
    if (paste.empty()) return;
    auto* data = new QMimeData;
    if (paste.rfind("html:", 0) == 0) {
        data->setHtml(QString::fromStdString(paste.substr(5)));
        data->setText(QString::fromStdString(paste.substr(5)));
    } else {
        data->setText(QString::fromStdString(unescapedLines(paste)));
    }
    const QString text = data->text();
    QApplication::clipboard()->setMimeData(data);
    // Once the desktop's clipboard holds it, a paste reads it.
    dom::qt::processEventsUntil([&] { return QApplication::clipboard()->text() == text; }, kStepMs);
}

// Waits until the window is the active one and `input` holds the keyboard's focus.
void focused(QWidget* window, QWidget* input) {
    dom::qt::processEventsUntil([&] { return window->isActiveWindow() && input && input->hasFocus(); }, kStepMs);
}

// ---------------------------------------------------------------------------------------------
// The engine's side: a bare editable page in the same WebEngine.

// A page whose process has ended answers nothing again, and every wait would run to its limit,
// case after case, past any test's time: the run stops at once and says which page it was.
void stopWhenItsProcessEnds(QWebEnginePage* page, const char* which) {
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated,
                     [which](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                         std::fprintf(stderr, "editing differential: the process of the %s's page ended (status %d, exit code %d)\n",
                                      which, static_cast<int>(status), code);
                         std::fflush(stdout);
                         std::fflush(stderr);
                         std::_Exit(1);
                     });
}

// The size of both pages: the same width, so that their lines wrap alike.
constexpr int kPageWidth = 800, kPageHeight = 300;

class EnginePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    long handled = 0;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
        if (message == QStringLiteral("ref:handled")) ++handled;
    }
};

// The page holds one frame per case; the frame's body is the editable page. The script of the
// outer page makes the frame, puts the case's document into it and its selection where the
// marks were, and reads the document back; inside the frame nothing of ours runs but the
// listener of the key F9, which the test presses after a case's keys to know they are handled.
const char* kEngineShell = R"(<!DOCTYPE html><html><head><style>
html, body { margin: 0; height: 100%; overflow: hidden; }
iframe { border: 0; width: 100%; height: 100%; display: block; }
</style><script>
function handled(w) {
  w.addEventListener('keydown', function (e) {
    if (e.keyCode === 120) { e.preventDefault(); console.log('ref:handled'); }
  }, true);
}
handled(window);
function frameDoc() { return document.querySelector('iframe').contentDocument; }
function pathOf(d, n, off) {
  var p = [];
  while (n && n !== d.body) {
    var i = 0, c = n;
    while ((c = c.previousSibling)) i++;
    p.unshift(i);
    n = n.parentNode;
  }
  return {path: p, offset: off};
}
window.refStart = function (html, separator) {
  var old = document.querySelector('iframe');
  if (old) old.remove();
  var f = document.createElement('iframe');
  document.body.appendChild(f);
  var d = f.contentDocument;
  d.open();
  d.write('<!DOCTYPE html><html><head><style>body { font-family: serif; font-size: 16px; margin: 8px; }' +
          '</style></head><body contenteditable="true"></body></html>');
  d.close();
  handled(f.contentWindow);
  d.execCommand('defaultParagraphSeparator', false, separator);
  d.body.innerHTML = html;
  // The marks become the selection.
  var marks = {}, texts = [], w = d.createTreeWalker(d.body, NodeFilter.SHOW_TEXT), n;
  while ((n = w.nextNode())) texts.push(n);
  texts.forEach(function (t) {
    var i;
    while ((i = t.data.search(/[|\[\]]/)) >= 0) {
      marks[t.data[i]] = [t, i];
      t.deleteData(i, 1);
    }
  });
  texts.forEach(function (t) {
    if (t.length || !t.parentNode) return;
    var i = 0, c = t;
    while ((c = c.previousSibling)) i++;
    for (var k in marks) if (marks[k][0] === t) marks[k] = [t.parentNode, i];
    t.remove();
  });
  var s = marks['|'] || marks['['], e = marks['|'] || marks[']'] || s;
  f.contentWindow.focus();
  d.body.focus();
  if (s) {
    var r = d.createRange();
    r.setStart(s[0], s[1]);
    r.setEnd(e[0], e[1]);
    var sel = d.getSelection();
    sel.removeAllRanges();
    sel.addRange(r);
  }
  return JSON.stringify({html: d.body.innerHTML, s: s ? pathOf(d, s[0], s[1]) : null,
                         e: e ? pathOf(d, e[0], e[1]) : null});
};
window.refBody = function () { return frameDoc().body.innerHTML; };
window.refExec = function (name, value) { return String(frameDoc().execCommand(name, false, value)); };
</script></head><body></body></html>)";

// What a writer sees of a page, read the same way on both: its body, its visible text, the height
// of each block, and the caret or selection as the path of elements to the point (each by its
// name and its place among its element siblings) with the count of characters before it there (a
// line break or picture counting one). Fields apart by \x01.
const char* kStateScript = R"((function (d) {
  var blocks = /^(P|H[1-6]|PRE|DIV|ADDRESS|BLOCKQUOTE|LI|TD|TH|DT|DD|UL|OL|TABLE|HR)$/;
  function size(n) {
    if (n.nodeType === 3) return n.data.length;
    if (n.nodeName === 'BR' || n.nodeName === 'IMG' || n.nodeName === 'HR') return 1;
    var k = 0;
    for (var c = n.firstChild; c; c = c.nextSibling) k += size(c);
    return k;
  }
  var inline = /^(BR|IMG|HR|INPUT)$/;
  var names = {B: 'strong', I: 'em'};
  function point(n, off) {
    // A point between elements stands where the page shows the caret: at the end of the one
    // before it, or else at the start of the one after it.
    for (;;) {
      if (n.nodeType !== 1) break;
      var prev = n.childNodes[off - 1], next = n.childNodes[off];
      if (prev && prev.nodeType === 1 && !inline.test(prev.nodeName)) { n = prev; off = prev.childNodes.length; }
      else if (prev && prev.nodeType === 3) { n = prev; off = prev.data.length; }
      else if (!prev && next && next.nodeType === 1 && !inline.test(next.nodeName)) { n = next; off = 0; }
      else if (!prev && next && next.nodeType === 3) { n = next; off = 0; }
      else break;
    }
    var before = 0, el = n, c;
    if (n.nodeType === 3) {
      before = off;
      el = n.parentNode;
      for (c = n.previousSibling; c; c = c.previousSibling) before += size(c);
    } else {
      for (var i = 0; i < off && i < n.childNodes.length; i++) before += size(n.childNodes[i]);
    }
    var p = [];
    while (el && el !== d.body) {
      var k = 0;
      for (c = el; (c = c.previousElementSibling);) k++;
      p.unshift((names[el.nodeName] || el.nodeName.toLowerCase()) + k);
      el = el.parentNode;
    }
    return p.join('/') + ':' + before;
  }
  var sel = d.getSelection(), caret = '';
  if (sel && sel.rangeCount) {
    var r = sel.getRangeAt(0);
    caret = point(r.startContainer, r.startOffset);
    if (!r.collapsed) caret += ' to ' + point(r.endContainer, r.endOffset);
  }
  var heights = [];
  d.body.querySelectorAll('*').forEach(function (e) {
    if (blocks.test(e.nodeName)) heights.push(e.nodeName.toLowerCase() + ' ' + Math.round(e.getBoundingClientRect().height));
  });
  // Whether there is a step to undo or redo (the engine's own page; the editor's tells its own).
  var steps = (d.queryCommandEnabled('undo') ? 'u' : '') + (d.queryCommandEnabled('redo') ? 'r' : '');
  return [d.body.innerHTML, d.body.innerText, heights.join(', '), caret, steps].join('\x01');
}))";

struct PageState {
    std::string html, text, heights, caret;
    bool undoable = false, redoable = false;  // a step to undo, to redo
};

PageState pageState(const std::string& read) {
    PageState s;
    std::vector<std::string> f(5);
    std::size_t at = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const std::size_t end = i + 1 < f.size() ? read.find('\x01', at) : std::string::npos;
        f[i] = read.substr(std::min(at, read.size()), end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? read.size() : end + 1;
    }
    s.html = f[0];
    s.text = f[1];
    s.heights = f[2];
    s.caret = f[3];
    s.undoable = f[4].find('u') != std::string::npos;
    s.redoable = f[4].find('r') != std::string::npos;
    return s;
}

// The states a case passes through: after its keys, after each undo while there is a step to
// undo, after each redo while there is one to redo, and after a letter typed then (which shows
// where the caret went). How the steps are cut may differ (the engine takes a deletion and the
// typing after it back as one, the editor as two): the comparison lets the editor take finer
// steps.
enum class Phase { keys, undo, redo, letter };

struct Step {
    std::string when;
    PageState state;
    Phase phase = Phase::keys;
};

// More steps than any case makes: a history that does not end by then is cut there.
constexpr int kMostSteps = 8;

template <typename Press, typename Read>
std::vector<Step> runSteps(const std::string& keys, Press press, Read read, bool& handled) {
    std::vector<Step> steps;
    handled = press(keys) && handled;
    steps.push_back({"after the keys", read(), Phase::keys});
    for (int k = 1; k <= kMostSteps && steps.back().state.undoable; ++k) {
        handled = press("{C-z}") && handled;
        steps.push_back({"after undo " + std::to_string(k), read(), Phase::undo});
    }
    for (int k = 1; k <= kMostSteps && steps.back().state.redoable; ++k) {
        handled = press("{C-S-z}") && handled;
        steps.push_back({"after redo " + std::to_string(k), read(), Phase::redo});
    }
    handled = press("q") && handled;
    steps.push_back({"after a letter typed after redoing", read(), Phase::letter});
    return steps;
}

struct Outcome {
    std::string start;        // the start document as the engine read it
    std::vector<Step> steps;  // the page after the keys, each undo and redo, and a letter
    bool handled = true;      // every key reached the page
};

class Engine {
public:
    Engine() {
        page_ = new EnginePage(&view_);
        view_.setPage(page_);
        stopWhenItsProcessEnds(page_, "engine");
        // The width of the editor's page (EditorWindow), so that lines wrap alike; small, as
        // painting the pages is most of what the engine's side costs.
        view_.resize(kPageWidth, kPageHeight);
        bool loaded = false;
        QObject::connect(page_, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        page_->setHtml(QString::fromUtf8(kEngineShell));
        view_.show();
        dom::qt::processEventsUntil([&] { return loaded; }, kStepMs);
    }
    ~Engine() {
        view_.setPage(nullptr);
        delete page_;
    }
    void activate() {
        view_.activateWindow();
        view_.raise();
        view_.setFocus();
        focused(&view_, view_.focusProxy());
    }
    // The reference page's own script runs in its main world.
    std::string evaluate(const std::string& script) { return dom::qt::evaluateIn(*page_, script, kStepMs, 0); }
    // Starts the case: its document in a fresh frame, the selection where its marks are. Answers
    // the page's report {html, s, e}.
    std::string start(const Case& c) {
        const char* separator = c.config == "divonenter" ? "div" : "p";
        return evaluate("refStart(" + dom::qt::jsonString(c.start) + ",'" + separator + "')");
    }
    // F9; true once the page has handled it, and so every key before it. No case gives the focus
    // away, so the limit is only there for a page that lost it: a busy machine takes seconds.
    bool handledAll() {
        const long before = page_->handled;
        QTest::keyClick(view_.focusProxy(), Qt::Key_F9);
        return dom::qt::processEventsUntil([&] { return page_->handled > before; }, kStepMs);
    }
    // The keys, a command once the keys before it are handled; true once all are.
    bool press(const std::string& keys) {
        bool all = true;
        runKeys(view_.focusProxy(), keys, [&](const Command& command) {
            all = handledAll() && all;
            evaluate("refExec('" + std::string(command.exec) + "'," + dom::qt::jsonString(command.value) + ")");
        });
        return handledAll() && all;
    }
    std::string body() { return evaluate("refBody()"); }

    PageState state() { return pageState(evaluate(std::string(kStateScript) + "(frameDoc())")); }

    Outcome run(const Case& c) {
        Outcome o;
        setClipboard(c.paste);
        o.start = start(c);
        // A case that expects its own result asks the engine only how it reads the start.
        if (!c.expect.empty()) return o;
        // Under shiftenter a plain Enter is a line break: the engine gets Shift+Enter.
        std::string keys = c.keys;
        if (c.config == "shiftenter")
            for (std::size_t i; (i = keys.find("{Return}")) != std::string::npos;) keys.replace(i, 8, "{S-Return}");
        o.steps = runSteps(keys, [&](const std::string& k) { return press(k); }, [&] { return state(); }, o.handled);
        return o;
    }

private:
    QWebEngineView view_;
    EnginePage* page_ = nullptr;
};

// The body and the selection paths of the engine's report.
struct StartReport {
    std::string html;
    dom::ViewPoint s, e;
    bool selection = false;
    bool taken = false;  // the page answered (an empty page too)
};

StartReport parseReport(const std::string& report) {
    StartReport r;
    const std::size_t h = report.find("\"html\":");
    const std::size_t sAt = report.find(",\"s\":");
    if (h == std::string::npos || sAt == std::string::npos) return r;
    r.html = dom::qt::parseJsonString(report.substr(h + 7, sAt - h - 7));
    r.taken = true;
    long unused = 0;
    r.selection = report.find("\"s\":null") == std::string::npos &&
                  dom::qt::parseSelection(report.substr(sAt + 1) + ",\"v\":0", r.s, r.e, unused);
    return r;
}

// ---------------------------------------------------------------------------------------------
// The editor's side: the program's window.

struct EditorWindow : OpenWindow {
    long handled = 0;
    platform::com::EventSource<dom::KeyEvent&>::Token token = 0;

    EditorWindow(const std::string& config)
        : OpenWindow(File{"page.html", "<html><head><title>Page</title></head><body><p>x</p></body></html>"}, config) {
        token = component().onkeydown.connect([this](dom::KeyEvent& k) {
            if (k.keyCode == 120) ++handled;
        });
        stopWhenItsProcessEnds(view->webView()->page(), "editor");
    }
    ~EditorWindow() { component().onkeydown.disconnect(token); }
    dom::EditingComponent& component() { return *form->Editor().EditingHost()->Component(); }
    void activate() {
        QWidget* top = rt.Loop().ViewOf(*form).window();
        // The page as wide as the engine's, and no taller than it needs.
        const QSize page = view->webView()->size();
        top->resize(top->width() - page.width() + kPageWidth, top->height() - page.height() + kPageHeight);
        dom::qt::processEventsUntil([&] { return view->webView()->width() == kPageWidth; }, kStepMs);
        top->activateWindow();
        top->raise();
        view->webView()->setFocus();
        focused(top, input());
    }
    // F9; true once the model has taken it in, and so every key before it, and the page shows
    // the model.
    bool handledAll() {
        const long before = handled;
        QTest::keyClick(input(), Qt::Key_F9);
        const bool taken = until([&] { return handled > before; }, kStepMs);
        return window->WaitEditingInSync(kStepMs) && taken;
    }
    // The keys, a bar's command once the keys before it are handled; true once all are.
    bool press(const std::string& keys) {
        bool all = true;
        runKeys(input(), keys, [&](const Command& command) {
            all = handledAll() && all;
            if (std::string(command.name) == "table") {
                auto table = std::dynamic_pointer_cast<CDhtmlTable>(form->Editor().Features()->Item("table"));
                rt.Loop().Post([table] {
                    if (frmTable* d = table ? table->Dialog() : nullptr) d->cmdOk.UserClick();
                });
            }
            if (command.entry) {
                pickByMouse(command.band, command.tool, command.entry);
            } else {
                QWidget* button = tool(command.band, command.tool);
                ASSERT_NE(button, nullptr) << command.tool;
                ASSERT_TRUE(button->isEnabled()) << command.tool << " is greyed";
                QTest::mouseClick(button, Qt::LeftButton);
            }
            // The keys after it once the page shows what it did.
            window->WaitEditingInSync(kStepMs);
        });
        return handledAll() && all;
    }
    std::string modelBody() { return dom().body()->innerHTML(); }
    std::string pageBody() { return view->evaluate("document.body.innerHTML", kStepMs); }
};

struct EditorOutcome {
    std::vector<Step> steps;     // the editor's page, as the engine's
    std::vector<std::string> models;  // the model at each step
    std::string saved;           // the body of the file saved after the keys
    std::string savedNamed;      // a named row's file saved with the Save button
    std::string reopened;        // that file opened again, as the saving code writes it
    bool handled = true;
    std::string startNormal;
};

// The body of a whole document as the saving code writes it, without the line breaks that lay
// out its markup: those inside preformatted text are its lines, and stay (each as "\n"), but for
// one right after its start tag, which a reader drops.
std::string bodyOfFile(const std::string& file) {
    std::string text;
    int preformatted = 0;
    bool opened = false;  // right after a PRE start tag
    for (std::size_t i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c == '\r') continue;
        if (c == '<') {
            std::string tag;
            for (std::size_t k = i + 1; k < file.size() && tag.size() < 5 && file[k] != '>' && file[k] != ' '; ++k)
                tag += static_cast<char>(std::tolower(static_cast<unsigned char>(file[k])));
            if (tag == "pre") ++preformatted;
            else if (tag == "/pre" && preformatted > 0) --preformatted;
        }
        const bool lineEnd = c == '\n';
        if (!(lineEnd && (!preformatted || opened))) text += c;
        if (c == '>' && preformatted && text.size() >= 4) {
            const std::size_t open = text.rfind('<');
            std::string tag = text.substr(open + 1, 3);
            std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            opened = tag == "pre";
        } else {
            opened = false;
        }
    }
    const std::size_t open = text.find("<body"), close = text.rfind("</body>");
    if (open == std::string::npos || close == std::string::npos) return text;
    const std::size_t from = text.find('>', open) + 1;
    return text.substr(from, close - from);
}

std::string wholePage(const std::string& body) {
    return "<html><head><title>Page</title></head><body>" + body + "</body></html>";
}

EditorOutcome runEditor(EditorWindow& w, const Case& c, const StartReport& start, bool save) {
    EditorOutcome o;
    setClipboard(c.paste);
    w.form->Editor().setDocument(wholePage(start.html));
    dom::Document& d = w.dom();
    if (start.selection && d.body()) d.selection().setRange(dom::fromViewPoint(*d.body(), start.s), dom::fromViewPoint(*d.body(), start.e));
    w.window->WaitEditingInSync(kStepMs);
    o.startNormal = normal(w.modelBody());
    bool first = true;
    auto read = [&] {
        o.models.push_back(w.modelBody());
        PageState s = pageState(w.view->evaluate(std::string(kStateScript) + "(document)", kStepMs));
        // The editor's history is the model's: its page does no editing of its own.
        s.undoable = w.component().canUndo();
        s.redoable = w.component().canRedo();
        if (first) {
            first = false;
            // What the saving code writes of the document after the keys.
            o.saved = bodyOfFile(w.form->Editor().getDocument());
            if (save) {
                // A named row's window as the writer sees it, for a reviewer to look at.
                std::string file;
                for (char ch : c.name) file += std::isalnum(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch)) : '-';
                const std::string png = std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/differential-" + file.substr(0, 60) + ".png";
                EXPECT_TRUE(w.window->RenderToPng(png)) << png;
                // Read as the saved file is compared, line ends in preformatted text kept.
                w.save();
                o.savedNamed = bodyOfFile(scrivane::container::testing::Read(w.page));
            }
        }
        return s;
    };
    o.steps = runSteps(c.keys, [&](const std::string& k) { return w.press(k); }, read, o.handled);
    if (save) {
        // The saved file opened again shows what was saved (a line's end written twice would
        // show a line more).
        w.form->Editor().setDocument(scrivane::container::testing::Read(w.page));
        w.window->WaitEditingInSync(kStepMs);
        o.reopened = bodyOfFile(w.form->Editor().getDocument());
    }
    return o;
}

// A saved file with the engine's B and I spelt as the editor writes them, STRONG and EM: the
// one difference of the files the two pages show alike.
std::string savedSpelling(std::string text) {
    static const std::pair<const char*, const char*> spellings[] = {
        {"<b>", "<strong>"}, {"</b>", "</strong>"}, {"<i>", "<em>"}, {"</i>", "</em>"},
        {"<B>", "<strong>"}, {"</B>", "</strong>"}, {"<I>", "<em>"}, {"</I>", "</em>"}};
    for (const auto& [from, to] : spellings)
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += std::strlen(to))
            text.replace(at, std::strlen(from), to);
    return text;
}

// The engine's document after the keys read into the editor and written by the same saving code.
std::string savedByTheSameCode(EditorWindow& w, const std::string& body) {
    w.form->Editor().setDocument(wholePage(body));
    w.window->WaitEditingInSync(kStepMs);
    return bodyOfFile(w.form->Editor().getDocument());
}

// One way a case differs: the state and the field (as a listing names them, Field) and the lines
// that show it.
struct Differing {
    std::string state, field, text;
};

std::string linesOf(const std::vector<Differing>& found) {
    std::string out;
    for (const Differing& d : found) out += d.text;
    return out;
}

// After every step the page shows the model; answers the model's documents, normalised.
std::vector<std::string> pageShowsModel(const EditorOutcome& ours, const std::string& name, std::vector<std::string>& failures) {
    std::vector<std::string> models;
    for (std::size_t k = 0; k < ours.steps.size(); ++k) {
        models.push_back(normal(ours.models[k]));
        const std::string page = normal(ours.steps[k].state.html);
        if (page != models.back())
            failures.push_back(name + ": the page does not show the model " + ours.steps[k].when + ":\n  model " + models.back() +
                               "\n  page  " + page);
    }
    return models;
}

// How the editor's steps differ from the engine's (none when they do not). After the keys and
// after the letter the two states are compared; of the undos and of the redos each, the last
// states (where the history leads) are, and every state the engine passes through on the way
// must show, in order, among the editor's, which may take finer steps.
std::vector<Differing> stepDifferences(EditorWindow& w, const EditorOutcome& ours, const std::vector<Step>& theirs,
                                       const std::string& name, std::vector<std::string>& failures) {
    // Each document through the normalisation once.
    std::vector<std::string> models = pageShowsModel(ours, name, failures), engine;
    for (const Step& b : theirs) engine.push_back(normal(b.state.html));
    // The fields of the editor's step k that differ from the engine's step e, as the listing's
    // `state` and shown as of `when`.
    auto fields = [&](const std::string& state, const std::string& when, std::size_t k, std::size_t e) {
        std::vector<Differing> found;
        const PageState& a = ours.steps[k].state;
        const Step& b = theirs[e];
        auto differ = [&](const char* field, const std::string& x, const std::string& y) {
            if (x != y)
                found.push_back({state, field, "\n  " + when + ", " + field + ": editor " + x + "\n" +
                                                   std::string(when.size() + 4 + std::strlen(field), ' ') + "engine " + y});
        };
        differ("the document", models[k], engine[e]);
        differ("the text", dom::qt::jsonString(a.text), dom::qt::jsonString(b.state.text));
        differ("the heights", a.heights, b.state.heights);
        differ("the caret", a.caret, b.state.caret);
        return found;
    };
    // The steps of a phase, by their place; `last` the phase's last state (the one before it
    // where the phase took no step).
    struct Run {
        std::vector<std::size_t> steps;
        std::size_t last = 0;
    };
    auto runOf = [](const std::vector<Step>& steps, Phase phase) {
        Run r;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            if (steps[k].phase == phase) r.steps.push_back(k);
            if (steps[k].phase <= phase) r.last = k;
        }
        return r;
    };
    if (ours.steps.empty() || theirs.empty()) return {{"after the keys", "no state", "\n  no state read"}};
    std::vector<Differing> what = fields("after the keys", "after the keys", 0, 0);
    auto add = [&](std::vector<Differing> more) { what.insert(what.end(), more.begin(), more.end()); };
    {
        // The engine's saved file through the editor's saving code: where the engine's page holds
        // the body the editor's page does, byte for byte (and that shows the model, as checked
        // for every step), that is the editor's own.
        const std::string& body = theirs[0].state.html;
        const std::string engineSaved = body == ours.steps[0].state.html ? ours.saved : savedByTheSameCode(w, body);
        if (savedSpelling(ours.saved) != savedSpelling(engineSaved))
            what.push_back({"after the keys", "the saved file",
                            "\n  after the keys, the saved file: editor " + savedSpelling(ours.saved) +
                                "\n                                engine " + savedSpelling(engineSaved)});
    }
    for (Phase phase : {Phase::undo, Phase::redo}) {
        const char* kind = phase == Phase::undo ? "undo" : "redo";
        const Run a = runOf(ours.steps, phase), b = runOf(theirs, phase);
        // The engine's states before its last, in order among the editor's before its last.
        std::size_t from = 0;
        for (std::size_t i = 0; i + 1 < b.steps.size(); ++i) {
            const Step& engineStep = theirs[b.steps[i]];
            std::size_t j = from;
            while (j + 1 < a.steps.size() && !fields("", "", a.steps[j], b.steps[i]).empty()) ++j;
            if (j + 1 < a.steps.size()) {
                from = j + 1;
                continue;
            }
            // None shows it: the editor's step of the same number, or its last, beside it.
            const std::size_t k = i < a.steps.size() ? a.steps[i] : a.last;
            std::vector<Differing> missed = fields(phase == Phase::undo ? "on undoing" : "on redoing", engineStep.when, k, b.steps[i]);
            if (!missed.empty())
                missed.front().text = "\n  " + engineStep.when + " of the engine's " + std::to_string(b.steps.size()) +
                                      ", a state none of the editor's " + std::to_string(a.steps.size()) + " " + kind +
                                      "s shows; beside the editor's " + ours.steps[k].when + ":" + missed.front().text;
            add(missed);
            break;
        }
        const std::string after = phase == Phase::undo ? "after undoing" : "after redoing";
        add(fields(after, after, a.last, b.last));
    }
    add(fields("after the letter", theirs.back().when, ours.steps.size() - 1, theirs.size() - 1));
    return what;
}

// How the editor's document after the keys differs from the one its case expects, and whether
// undoing leads back to the start: where the engine gives no reference.
std::vector<Differing> expectedDifferences(const EditorOutcome& ours, const Case& c) {
    std::vector<Differing> what;
    if (ours.steps.empty()) return {{"after the keys", "no state", "\n  no state read"}};
    const std::string after = normal(ours.models.front()), expected = normal(c.expect);
    if (after != expected)
        what.push_back({"after the keys", "the document", "\n  after the keys, the document: editor " + after + "\n  expected " + expected});
    std::size_t undone = 0;
    for (std::size_t k = 0; k < ours.steps.size(); ++k)
        if (ours.steps[k].phase <= Phase::undo) undone = k;
    if (const std::string back = normal(ours.models[undone]); back != ours.startNormal)
        what.push_back({"after undoing", "the document", "\n  after undoing, the document: editor " + back + "\n  the start " + ours.startNormal});
    return what;
}

// The built-in data: every file of the folder, in the order of their names.
std::string dataFolder() { return std::string(VORPIX_CONTAINER_DIR) + "/tests/data/editing-differential"; }

Data readBuiltInData() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder()))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    Data data;
    for (const auto& f : files) data = readData(f.string(), std::move(data));
    return data;
}

}  // namespace

// Every case through both, then the differences against the table.
TEST(EditingDifferential, TheEditingViewDoesWhatTheEngineDoes) {
    Data data = readBuiltInData();
    ASSERT_FALSE(data.rows.empty()) << dataFolder();
    // EDITING_DIFFERENTIAL_DATA=<file>: that file's rows and differences too.
    if (const char* more = std::getenv("EDITING_DIFFERENTIAL_DATA")) {
        const std::size_t before = data.rows.size() + data.differences.size();
        data = readData(more, std::move(data));
        ASSERT_GT(data.rows.size() + data.differences.size(), before) << "nothing read from " << more;
    }
    std::vector<Case> cases = data.rows;
    std::vector<Case> generated = scrivane::container::testing::GeneratedCases();
    // A run of some cases only, while mending: EDITING_DIFFERENTIAL_ONLY=<pattern>, or "rows" for
    // the named rows.
    const char* onlyVariable = std::getenv("EDITING_DIFFERENTIAL_ONLY");
    const std::string only = onlyVariable ? onlyVariable : "";
    if (only == "rows") {
        generated.clear();
    } else if (!only.empty()) {
        generated.erase(std::remove_if(generated.begin(), generated.end(),
                                       [&](const Case& c) { return !matches(only, c.name); }),
                        generated.end());
        cases.erase(std::remove_if(cases.begin(), cases.end(), [&](const Case& c) { return !matches(only, c.name); }),
                    cases.end());
    }
    const std::size_t named = cases.size();
    cases.insert(cases.end(), generated.begin(), generated.end());
    const Part part = partOf(std::getenv("EDITING_DIFFERENTIAL_PART"));
    if (part.check) {
        for (const std::string& f : checkCounts(part.count, data.differences)) ADD_FAILURE() << f;
        return;
    }
    if (part.count > 0) {
        std::error_code gone;
        std::filesystem::remove(countsOf(part.index, part.count), gone);
        std::vector<Case> mine;
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (static_cast<int>(i % static_cast<std::size_t>(part.count)) == part.index - 1) mine.push_back(cases[i]);
        cases = std::move(mine);
    }

    auto began = std::chrono::steady_clock::now();
    // The engine's side first, in its own window, the case's start document read by it.
    std::vector<Outcome> engine(cases.size());
    {
        (void)scrivane::container::testing::Runtime();
        Engine e;
        e.activate();
        for (std::size_t i = 0; i < cases.size(); ++i) engine[i] = e.run(cases[i]);
    }
    auto engineDone = std::chrono::steady_clock::now();

    // Then the editor's, one window for each configuration the cases name.
    struct Difference {
        std::size_t index;
        std::vector<Differing> what;
    };
    std::vector<Difference> differences;
    std::vector<std::string> failures;
    std::map<std::string, std::vector<std::size_t>> byConfig;
    for (std::size_t i = 0; i < cases.size(); ++i) byConfig[cases[i].config].push_back(i);
    const std::string folder = (std::filesystem::temp_directory_path() / ("scrivane-differential-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    for (const auto& [config, indexes] : byConfig) {
        std::string configPath;
        if (!config.empty()) {
            // The program's configuration with the switch on.
            std::string xml = scrivane::container::testing::Read(std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml");
            const std::string attribute = config == "divonenter" ? "defaultdivonenter" : "shiftenter";
            const std::size_t standard = xml.find("<standard>");
            xml.replace(standard, 10, "<standard " + attribute + "=\"yes\">");
            configPath = folder + "/" + config + ".xml";
            std::ofstream(configPath) << xml;
        }
        EditorWindow w(configPath);
        ASSERT_NE(w.view, nullptr);
        w.activate();
        for (std::size_t i : indexes) {
            const Case& c = cases[i];
            StartReport start = parseReport(engine[i].start);
            if (!start.taken) {
                failures.push_back(c.name + ": the engine did not take the document");
                continue;
            }
            EditorOutcome ours = runEditor(w, c, start, !c.saved.empty());
            const std::string engineStart = normal(start.html);
            if (ours.startNormal != engineStart) {
                failures.push_back(c.name + ": the two start documents differ:\n  editor " + ours.startNormal +
                                   "\n  engine " + engineStart);
                continue;
            }
            if (!ours.handled) failures.push_back(c.name + ": the editor's page did not take every key");
            if (!c.saved.empty() && ours.savedNamed != c.saved)
                failures.push_back(c.name + ": saved\n  " + ours.savedNamed + "\n  expected\n  " + c.saved);
            if (!c.saved.empty() && ours.reopened != ours.saved)
                failures.push_back(c.name + ": saved, opened and saved again\n  " + ours.reopened + "\n  first saved\n  " +
                                   ours.saved);
            if (!c.expect.empty()) {
                // No reference but the case's own: whatever differs from it fails.
                if (const auto what = expectedDifferences(ours, c); !what.empty())
                    failures.push_back("differs from what it expects: " + c.name + "\n  start " + c.start + "\n  keys " + c.keys +
                                       linesOf(what));
                pageShowsModel(ours, c.name, failures);
                continue;
            }
            std::vector<Differing> what = stepDifferences(w, ours, engine[i].steps, c.name, failures);
            if (!engine[i].handled) what.push_back({"after the keys", "the focus", "\n  (the engine's page lost the focus on the way)"});
            if (!what.empty()) differences.push_back({i, what});
        }
    }
    auto editorDone = std::chrono::steady_clock::now();

    // Each difference of a case must be one its listing names (the state and the field): a case
    // listed for one reason hides no other.
    std::size_t listed = 0;
    for (const Difference& d : differences) {
        const Case& c = cases[d.index];
        Listed* why = nullptr;
        std::vector<Field>* allowed = nullptr;
        const std::string* pattern = nullptr;
        for (Listed& l : data.differences) {
            for (std::size_t p = 0; p < l.patterns.size() && !why; ++p)
                if (matches(l.patterns[p], c.name)) {
                    why = &l;
                    allowed = &l.fields[p];
                    pattern = &l.patterns[p];
                    ++l.met[p];
                }
            if (why) break;
        }
        const std::string shown = "\n  start " + c.start + "\n  keys " + c.keys + linesOf(d.what);
        if (!why) {
            failures.push_back("unlisted difference: " + c.name + shown);
            continue;
        }
        std::vector<Differing> beyond;
        for (const Differing& x : d.what) {
            auto f = std::find_if(allowed->begin(), allowed->end(),
                                  [&](const Field& f) { return f.state == x.state && f.field == x.field; });
            if (f == allowed->end()) beyond.push_back(x);
        }
        for (Field& f : *allowed)
            if (std::any_of(d.what.begin(), d.what.end(), [&](const Differing& x) { return f.state == x.state && f.field == x.field; }))
                ++f.met;
        if (!beyond.empty()) {
            std::string names;
            for (const Differing& x : beyond) names += "\n  not listed: " + x.state + ": " + x.field;
            failures.push_back("differs beyond its listing (" + *pattern + "): " + c.name + names + shown);
            continue;
        }
        ++listed;
        // EDITING_DIFFERENTIAL_SHOW=1 shows the listed ones too, to check a row's reason.
        if (std::getenv("EDITING_DIFFERENTIAL_SHOW")) std::printf("listed difference: %s%s\n", c.name.c_str(), shown.c_str());
    }
    auto seconds = [](auto a, auto b) { return std::chrono::duration_cast<std::chrono::seconds>(b - a).count(); };
    std::printf("editing differential: %zu cases ran (%zu named rows), %zu differ from the engine: %zu listed, %zu "
                "unlisted; engine %llds, editor %llds\n",
                cases.size(), named, differences.size(), listed, differences.size() - listed,
                static_cast<long long>(seconds(began, engineDone)), static_cast<long long>(seconds(engineDone, editorDone)));
    std::fflush(stdout);
    if (part.count > 0) {
        // The check part adds up the counts of every part.
        if (only.empty()) writeCounts(countsOf(part.index, part.count), data.differences);
    } else {
        // A row of the table, or a field of it, that no case differs by any more is mended: it goes.
        const std::vector<std::string> gone = unmet(data.differences);
        if (only.empty()) failures.insert(failures.end(), gone.begin(), gone.end());
    }
    // A listed name covers only cases that differ: a case it names that is as the engine's could
    // hide the next fault there. (Each part looks at its own cases.)
    std::vector<bool> differs(cases.size());
    for (const Difference& d : differences) differs[d.index] = true;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (differs[i]) continue;
        for (const Listed& l : data.differences)
            for (const std::string& pattern : l.patterns)
                if (matches(pattern, cases[i].name))
                    failures.push_back("listed as differing, but as the engine's: " + cases[i].name + " (by " + pattern + ")");
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}
