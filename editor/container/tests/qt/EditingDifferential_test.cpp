// EditingDifferential_test.cpp - the editing view against the engine's own editing, case by case,
// in the real window on a display with a window manager.
//
// Each case is a start document with the caret or the selection marked ("<p>ab|c</p>",
// "<li>[one</li><li>two]</li>") and real key events (or a bar's command, which the engine gets as
// its matching execCommand). It runs once in the program's window, through the editing view and
// the model, and once in a bare editable page of the same WebEngine, with no model and no script
// of ours (only a listener that says when a key has been handled): a fresh frame for each case,
// so that no undo history of one case reaches the next. The two documents are compared after
// the keys and again after undoing, through one normalisation (below); after every case the
// page of the window must show the model. The cases are generated: every kind of block, the
// caret at its start, inside, at its end and in an empty block, beside every kind of neighbour,
// and every everyday key followed by a letter (which shows where the caret went). The named rows
// of the data file are cases too, their saved file compared exactly.
//
// A case whose documents differ must be listed in the data file's table of differences, with the
// reason: a rule of the editor that makes it differ on purpose, or an engine behaviour no writer
// wants. Any other difference fails the test.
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
#include "editor/container/tests/qt/KeyPresses.h"
#include "platform/dom/Document.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/Selection.h"
#include "platform/dom/qt/EditingPageScript.h"
#include "platform/dom/qt/EditingView.h"

using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::PressKeys;
namespace dom = platform::dom;

namespace {

// ---------------------------------------------------------------------------------------------
// The cases.

struct Case {
    std::string name;
    std::string start;   // the body, with "|" at the caret or "[" and "]" around the selection
    std::string keys;    // as KeyPresses.h writes them; "{!bold}" runs a bar's command
    std::string config;  // "", "divonenter" or "shiftenter"
    std::string saved;   // a named row's saved body; empty for a generated case
    std::string paste;   // the desktop clipboard's text for the case ("html:" before markup)
};

// What stands in a kind of block: the block with `content` where it goes, as the unit that stands
// among its neighbours (a list item in its list, a cell in its table).
struct Kind {
    const char* name;
    const char* before;
    const char* after;
};
const Kind kKinds[] = {
    {"p", "<p>", "</p>"},
    {"h1", "<h1>", "</h1>"},
    {"h2", "<h2>", "</h2>"},
    {"h3", "<h3>", "</h3>"},
    {"h4", "<h4>", "</h4>"},
    {"h5", "<h5>", "</h5>"},
    {"h6", "<h6>", "</h6>"},
    {"pre", "<pre>", "</pre>"},
    {"div", "<div>", "</div>"},
    {"address", "<address>", "</address>"},
    {"blockquote", "<blockquote>", "</blockquote>"},
    {"li in ul", "<ul><li>", "</li></ul>"},
    {"li in ol between items", "<ol><li>one</li><li>", "</li><li>two</li></ol>"},
    {"li nested", "<ul><li>one<ul><li>", "</li></ul></li><li>two</li></ul>"},
    {"td", "<table border=\"1\"><tbody><tr><td>one</td><td>", "</td><td>two</td></tr></tbody></table>"},
    {"th", "<table border=\"1\"><tbody><tr><th>", "</th></tr><tr><td>one</td></tr></tbody></table>"},
};

struct Place {
    const char* name;
    const char* content;
};
const Place kPlaces[] = {
    {"at start", "|abc def"},
    {"inside", "abc d|ef"},
    {"at end", "abc def|"},
    {"empty", "|<br>"},
};

struct Neighbour {
    const char* name;
    const char* markup;
};
const Neighbour kNeighbours[] = {
    {"block", "<p>ghi jkl</p>"},
    {"table", "<table border=\"1\"><tbody><tr><td>cell</td></tr></tbody></table>"},
    {"rule", "<hr>"},
    {"picture", "<img src=\"pic.gif\" width=\"20\" height=\"20\">"},
    {"empty block", "<p><br></p>"},
    {"list", "<ul><li>item</li></ul>"},
    {"nothing", ""},
};

// Keys that cross a block's edges at its start and end, or make a block there: tried beside
// every neighbour.
const char* const kCrossingKeys[] = {"{Backspace}", "{Delete}", "{C-Backspace}", "{C-Delete}", "{Return}", "{S-Return}", ""};
// The rest: tried beside a paragraph.
const char* const kOtherKeys[] = {"{Tab}", "{S-Tab}", "{C-b}yz{C-b}", "{C-i}yz{C-i}", "{C-u}yz{C-u}"};

std::vector<Case> generatedCases() {
    std::vector<Case> cases;
    auto add = [&](const Kind& k, const Place& p, const Neighbour& n, const std::string& key) {
        Case c;
        // A letter after every key shows where the caret went.
        c.keys = key + "x";
        c.name = c.keys + " in " + k.name + " " + p.name + " beside " + n.name;
        c.start = std::string(n.markup) + k.before + p.content + k.after + n.markup;
        cases.push_back(std::move(c));
    };
    for (const Kind& k : kKinds)
        for (const Place& p : kPlaces) {
            const bool edge = std::string(p.name) != "inside";
            for (const char* key : kCrossingKeys)
                for (const Neighbour& n : kNeighbours)
                    if (edge || std::string(n.name) == "block") add(k, p, n, key);
            for (const char* key : kOtherKeys) add(k, p, kNeighbours[0], key);
        }
    // Enter under the two switches of the standard feature that change it.
    for (const char* config : {"divonenter", "shiftenter"})
        for (const Kind& k : kKinds)
            for (const Place& p : kPlaces) {
                Case c;
                c.keys = "{Return}x";
                c.config = config;
                c.name = c.keys + " in " + k.name + " " + p.name + " with " + config;
                c.start = std::string(kNeighbours[0].markup) + k.before + p.content + k.after;
                cases.push_back(std::move(c));
            }
    return cases;
}

// ---------------------------------------------------------------------------------------------
// The data file: the named rows and the table of differences.

struct Listed {
    std::string pattern;  // a case's name, "*" standing for any run of characters
    std::string why;
    int met = 0;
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

Data readData(const std::string& path) {
    Data data;
    std::ifstream in(path);
    std::string line;
    Case* row = nullptr;
    Listed* listed = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const bool indented = line[0] == ' ';
        line = trimmed(line);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
        if (!indented) {
            row = nullptr;
            listed = nullptr;
            if (key == "row") {
                data.rows.push_back({});
                row = &data.rows.back();
                row->name = value;
            } else if (key == "differs") {
                data.differences.push_back({value, {}});
                listed = &data.differences.back();
            }
            continue;
        }
        if (row) {
            if (key == "start") row->start = value;
            else if (key == "keys") row->keys = value;
            else if (key == "saved") row->saved = value;
            else if (key == "config") row->config = value;
            else if (key == "paste") row->paste = value;
        } else if (listed && key == "why") {
            listed->why += (listed->why.empty() ? "" : " ") + value;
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

// Each line: the count, a tab, the row's pattern.
void writeCounts(const std::filesystem::path& file, const std::vector<Listed>& rows) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file.string() + ".new");
    for (const Listed& l : rows) out << l.met << "\t" << l.pattern << "\n";
    out.close();
    std::filesystem::rename(file.string() + ".new", file);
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
        std::size_t at = 0;
        for (; std::getline(in, line) && at < rows.size(); ++at) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos || line.substr(tab + 1) != rows[at].pattern) break;
            rows[at].met += std::atoi(line.c_str());
        }
        if (at != rows.size()) failures.push_back(file.string() + " was left by a run over another table of differences");
        in.close();
        std::error_code ec;
        std::filesystem::remove(file, ec);  // the next check waits for counts of its own run
    }
    if (!failures.empty()) return failures;
    for (const Listed& l : rows) {
        std::printf("  listed %4d  %s\n", l.met, l.pattern.c_str());
        if (l.met == 0) failures.push_back("listed difference no case shows: " + l.pattern);
    }
    return failures;
}

// ---------------------------------------------------------------------------------------------
// The one normalisation both documents pass before they are compared: the page's marks and
// attribute order left out, the engine's spellings written as the editor writes them (B and I as
// STRONG and EM, a no-break space the engine writes to keep a plain space visible as that space,
// the TBODY its parser adds, a line's end in preformatted text as the line break the editor
// writes), and the one line break that ends a block: a page shows no line of its own for it, and
// the editor's page gives an empty block the height of a line without one.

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
            out += ' ';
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
        std::string text = paste;
        for (std::size_t i; (i = text.find("\\n")) != std::string::npos;) text.replace(i, 2, "\n");
        data->setText(QString::fromStdString(text));
    }
    QApplication::clipboard()->setMimeData(data);
    QTest::qWait(50);
}

// ---------------------------------------------------------------------------------------------
// The engine's side: a bare editable page in the same WebEngine.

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

struct Outcome {
    std::string start;      // the start document as the engine read it
    std::string afterKeys;  // the body after the keys
    std::string afterUndo;  // ... and after undoing them
    bool handled = true;    // every key reached the page
};

class Engine {
public:
    Engine() {
        page_ = new EnginePage(&view_);
        view_.setPage(page_);
        view_.resize(900, 600);
        bool loaded = false;
        QObject::connect(page_, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        page_->setHtml(QString::fromUtf8(kEngineShell));
        view_.show();
        dom::qt::processEventsUntil([&] { return loaded; }, 30000);
    }
    ~Engine() {
        view_.setPage(nullptr);
        delete page_;
    }
    void activate() {
        view_.activateWindow();
        view_.raise();
        view_.setFocus();
        QTest::qWait(300);
    }
    // The reference page's own script runs in its main world.
    std::string evaluate(const std::string& script) { return dom::qt::evaluateIn(*page_, script, 10000, 0); }
    // Starts the case: its document in a fresh frame, the selection where its marks are. Answers
    // the page's report {html, s, e}.
    std::string start(const Case& c) {
        const char* separator = c.config == "divonenter" ? "div" : "p";
        return evaluate("refStart(" + dom::qt::jsonString(c.start) + ",'" + separator + "')");
    }
    // F9; true once the page has handled it, and so every key before it.
    bool handledAll() {
        const long before = page_->handled;
        QTest::keyClick(view_.focusProxy(), Qt::Key_F9);
        return dom::qt::processEventsUntil([&] { return page_->handled > before; }, 3000);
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

    Outcome run(const Case& c) {
        Outcome o;
        setClipboard(c.paste);
        o.start = start(c);
        // Under shiftenter a plain Enter is a line break: the engine gets Shift+Enter.
        std::string keys = c.keys;
        if (c.config == "shiftenter")
            for (std::size_t i; (i = keys.find("{Return}")) != std::string::npos;) keys.replace(i, 8, "{S-Return}");
        o.handled = press(keys);
        o.afterKeys = body();
        o.handled = press("{C-z}{C-z}{C-z}{C-z}{C-z}") && o.handled;
        o.afterUndo = body();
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
};

StartReport parseReport(const std::string& report) {
    StartReport r;
    const std::size_t h = report.find("\"html\":");
    const std::size_t sAt = report.find(",\"s\":");
    if (h == std::string::npos || sAt == std::string::npos) return r;
    r.html = dom::qt::parseJsonString(report.substr(h + 7, sAt - h - 7));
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
    }
    ~EditorWindow() { component().onkeydown.disconnect(token); }
    dom::EditingComponent& component() { return *form->Editor().EditingHost()->Component(); }
    void activate() {
        QWidget* top = rt.Loop().ViewOf(*form).window();
        top->activateWindow();
        top->raise();
        view->webView()->setFocus();
        QTest::qWait(300);
    }
    // F9; true once the model has taken it in, and so every key before it, and the page shows
    // the model.
    bool handledAll() {
        const long before = handled;
        QTest::keyClick(input(), Qt::Key_F9);
        const bool taken = until([&] { return handled > before; }, 5000);
        return window->WaitEditingInSync(10000) && taken;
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
                QComboBox* list = listOf(command.band, command.tool);
                ASSERT_NE(list, nullptr) << command.tool;
                pickByMouse(*list, command.entry);
                settle();
            } else {
                click(command.band, command.tool);
            }
        });
        return handledAll() && all;
    }
    std::string modelBody() { return dom().body()->innerHTML(); }
    std::string pageBody() { return view->evaluate("document.body.innerHTML"); }
};

struct EditorOutcome {
    std::string afterKeys, pageAfterKeys, afterUndo, pageAfterUndo, saved;
    bool handled = true;
    std::string startNormal;
};

EditorOutcome runEditor(EditorWindow& w, const Case& c, const StartReport& start, bool save) {
    EditorOutcome o;
    setClipboard(c.paste);
    w.form->Editor().setDocument("<html><head><title>Page</title></head><body>" + start.html + "</body></html>");
    dom::Document& d = w.dom();
    if (start.selection && d.body()) d.selection().setRange(dom::fromViewPoint(*d.body(), start.s), dom::fromViewPoint(*d.body(), start.e));
    w.window->WaitEditingInSync(10000);
    o.startNormal = normal(w.modelBody());
    o.handled = w.press(c.keys);
    o.afterKeys = w.modelBody();
    o.pageAfterKeys = w.pageBody();
    if (save) {
        // A named row's window as the writer sees it, for a reviewer to look at.
        std::string file;
        for (char ch : c.name) file += std::isalnum(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch)) : '-';
        const std::string png = std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/differential-" + file.substr(0, 60) + ".png";
        EXPECT_TRUE(w.window->RenderToPng(png)) << png;
        o.saved = w.save();
    }
    o.handled = w.press("{C-z}{C-z}{C-z}{C-z}{C-z}") && o.handled;
    o.afterUndo = w.modelBody();
    o.pageAfterUndo = w.pageBody();
    return o;
}

std::string dataPath() { return std::string(VORPIX_CONTAINER_DIR) + "/tests/data/editing-differential.txt"; }

}  // namespace

// Every case through both, then the differences against the table.
TEST(EditingDifferential, TheEditingViewDoesWhatTheEngineDoes) {
    Data data = readData(dataPath());
    ASSERT_FALSE(data.rows.empty()) << dataPath();
    std::vector<Case> cases = data.rows;
    std::vector<Case> generated = generatedCases();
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
        std::string what;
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
            if (start.html.empty() && !c.start.empty()) {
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
            // The page shows the model.
            if (normal(ours.pageAfterKeys) != normal(ours.afterKeys))
                failures.push_back(c.name + ": the page does not show the model after the keys:\n  model " +
                                   normal(ours.afterKeys) + "\n  page  " + normal(ours.pageAfterKeys));
            if (normal(ours.pageAfterUndo) != normal(ours.afterUndo))
                failures.push_back(c.name + ": the page does not show the model after undoing:\n  model " +
                                   normal(ours.afterUndo) + "\n  page  " + normal(ours.pageAfterUndo));
            if (!c.saved.empty() && ours.saved != c.saved)
                failures.push_back(c.name + ": saved\n  " + ours.saved + "\n  expected\n  " + c.saved);
            std::string what;
            if (normal(ours.afterKeys) != normal(engine[i].afterKeys))
                what += "\n  after the keys: editor " + normal(ours.afterKeys) + "\n                  engine " +
                        normal(engine[i].afterKeys);
            if (normal(ours.afterUndo) != normal(engine[i].afterUndo))
                what += "\n  after undoing:  editor " + normal(ours.afterUndo) + "\n                  engine " +
                        normal(engine[i].afterUndo);
            if (!engine[i].handled) what += "\n  (the engine's page lost the focus on the way)";
            if (!what.empty()) differences.push_back({i, what});
        }
    }
    auto editorDone = std::chrono::steady_clock::now();

    std::size_t listed = 0;
    for (const Difference& d : differences) {
        const Case& c = cases[d.index];
        Listed* why = nullptr;
        for (Listed& l : data.differences)
            if (matches(l.pattern, c.name)) {
                why = &l;
                break;
            }
        if (why) {
            ++why->met;
            ++listed;
            // EDITING_DIFFERENTIAL_SHOW=1 shows the listed ones too, to check a row's reason.
            if (std::getenv("EDITING_DIFFERENTIAL_SHOW"))
                std::printf("listed difference: %s\n  start %s\n  keys %s%s\n", c.name.c_str(), c.start.c_str(),
                            c.keys.c_str(), d.what.c_str());
            continue;
        }
        failures.push_back("unlisted difference: " + c.name + "\n  start " + c.start + "\n  keys " + c.keys + d.what);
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
        for (const Listed& l : data.differences) {
            std::printf("  listed %4d  %s\n", l.met, l.pattern.c_str());
            // A row of the table that no case differs by any more is mended: it goes.
            if (l.met == 0 && only.empty()) failures.push_back("listed difference no case shows: " + l.pattern);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}
