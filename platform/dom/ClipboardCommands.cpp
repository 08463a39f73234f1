// ClipboardCommands.cpp - Cut, Copy and Paste through the clipboard.
#include "platform/dom/Clipboard.h"
#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"

namespace platform::dom {
namespace com = platform::com;

Clipboard& Clipboard::instance() {
    static Clipboard clipboard;
    return clipboard;
}

namespace {

bool hasSelection(Document& d, Range& r) {
    return !r.collapsed() || (&r == &d.selection().range() && d.selection().kind() == SelectionType::Control);
}

bool copy(Document& d, Range& r) {
    if (&r == &d.selection().range() && d.selection().kind() == SelectionType::Control) {
        std::string html;
        for (auto& e : d.selection().controls()) html += e->outerHTML();
        Clipboard::instance().set(html, {});
        return true;
    }
    if (r.collapsed()) return false;
    auto live = d.createLiveRange();
    *live = r;
    TextRange range(d.self(), live);
    Clipboard::instance().set(range.htmlText(), range.text());
    return true;
}

}  // namespace

void registerClipboardCommands(CommandTable& table) {
    table["copy"].enabled = hasSelection;
    table["copy"].run = [](Document& d, Range& r, const com::Variant&) { return copy(d, r); };
    table["cut"].enabled = hasSelection;
    table["cut"].run = [](Document& d, Range& r, const com::Variant&) {
        if (!copy(d, r)) return false;
        if (&r == &d.selection().range()) d.selection().clear();
        return true;
    };
    table["paste"].enabled = [](Document&, Range&) { return !Clipboard::instance().empty(); };
    table["paste"].run = [](Document& d, Range& r, const com::Variant&) {
        const Clipboard& c = Clipboard::instance();
        if (&r == &d.selection().range() && d.selection().kind() == SelectionType::Control) d.selection().clear();
        auto live = d.createLiveRange();
        *live = r;
        TextRange range(d.self(), live);
        if (!c.html().empty()) range.pasteHTML(c.html());
        else range.setText(c.text());
        r = *live;
        return true;
    };
}

}  // namespace platform::dom
