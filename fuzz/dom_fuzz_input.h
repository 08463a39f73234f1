// dom_fuzz_input.h - one input of the document-model fuzz target: read and write, then a sequence
// of selections, commands, typing and undo on the editing component, checking the tree after each.
// The fuzz target runs it on every input; the model's tests run it on the inputs the fuzzer found.
//
// Input: byte 0 chooses how many of the following bytes drive the command sequence (up to 64);
// the rest is the markup. Invariants: a written document reads back to the same text, every
// node's parent and position agree, the selection points into the document with its start not
// after its end, a copy of the body that replays a mutation log's operations after each step is
// the body again, nothing crashes.
// A broken invariant is handed to `broken` with its description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/ComError.h"
#include "platform/dom/Clipboard.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/MutationLog.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/tests/Replay.h"

namespace domfuzz {

using Broken = void (*)(const char* what);

inline void checkTree(platform::dom::Document& d, Broken broken) {
    using namespace platform::dom;
    for (Node* n = d.firstChild(); n; n = n->nextInTree(&d)) {
        Node* p = n->parentNode();
        if (!p || p->childNodes()[n->indexInParent()].get() != n) broken("parent and index agree");
    }
    Range& r = d.selection().range();
    if (!r.start.node || !d.contains(r.start.node.get())) broken("selection start in the document");
    if (!r.end.node || !d.contains(r.end.node.get())) broken("selection end in the document");
    if (r.start.offset > r.start.node->nodeLength() || r.end.offset > r.end.node->nodeLength())
        broken("selection offsets in range");
    if (comparePoints(r.start, r.end) > 0) broken("selection start not after its end");
}

inline void runInput(const std::uint8_t* data, std::size_t size, Broken broken) {
    using namespace platform::dom;
    static const std::int32_t kCommands[] = {
        decmd::Bold,      decmd::Italic,    decmd::Underline, decmd::JustifyCenter, decmd::OrderList,
        decmd::UnorderList, decmd::Indent,  decmd::Outdent,   decmd::SetBlockFmt,   decmd::SetFontName,
        decmd::SetForeColor, decmd::Hyperlink, decmd::Unlink, decmd::RemoveFormat,  decmd::Delete,
        decmd::Cut,       decmd::Copy,      decmd::Paste,     decmd::InsertRow,     decmd::InsertCol,
        decmd::DeleteRows, decmd::DeleteCols, decmd::MergeCells, decmd::SplitCell,  decmd::Undo,
        decmd::Redo,      decmd::SelectAll, decmd::Image,     decmd::MakeAbsolute};
    if (size < 1) return;
    std::size_t steps = data[0] % 65;
    if (steps + 1 > size) steps = size - 1;
    const std::uint8_t* script = data + 1;
    std::string html(reinterpret_cast<const char*>(data + 1 + steps), size - 1 - steps);

    // The clipboard is the process's: each input starts with an empty one, so that what inputs
    // copy does not pile up from one to the next and a found input runs the same alone.
    Clipboard::instance().clear();
    EditingComponent c;
    c.setDocumentHTML(html);
    std::string written = c.DocumentHTML();
    auto again = Document::create();
    again->setDocumentHTML(written);
    if (again->documentHTML() != written) broken("a written document reads back the same");
    checkTree(*c.DOM(), broken);

    Document& d = *c.DOM();
    // What a view holds: a copy of the body kept by the log's operations.
    auto log = d.createMutationLog();
    NodePtr copy;
    auto follow = [&] {
        MutationLog::Changes changes = log->take();
        if (changes.whole || !copy) {
            copy = d.body() ? d.body()->cloneNode(true) : nullptr;
        } else if (!platform::dom::testing::replay(d, *copy, changes) || !d.body() ||
                   (!platform::dom::testing::sameDescendants(*copy, *d.body()) &&
                    static_cast<Element&>(*copy).innerHTML() != d.body()->innerHTML())) {
            broken("a copy replaying the mutation log is the body");
        }
    };
    follow();
    for (std::size_t i = 0; i < steps; ++i) {
        std::uint8_t b = script[i];
        try {
            switch (b % 4) {
            case 0: {  // select a stretch of characters
                auto r = d.selection().createRange();
                if (!r) {
                    d.selection().empty();
                    r = d.selection().createRange();
                }
                r->expand("textedit");
                r->collapse(true);
                r->move("character", b / 4);
                r->moveEnd("character", b % 7);
                r->select();
                break;
            }
            case 1: {
                std::int32_t id = kCommands[(b / 4) % (sizeof kCommands / sizeof kCommands[0])];
                c.ExecCommand(id, 0, id == decmd::SetBlockFmt ? platform::com::Variant("Heading 1")
                                                               : platform::com::Variant("x"));
                break;
            }
            case 2:
                c.typeText(b & 4 ? "a b" : "\xC3\xA9");
                break;
            default: {
                KeyEvent k;
                k.keyCode = b & 4 ? 13 : (b & 8 ? 8 : 46);
                c.pressKey(k);
                break;
            }
            }
        } catch (const platform::com::ComError&) {
            // Refusals are answers, not failures.
        }
        checkTree(d, broken);
        follow();
    }
    // Edits can make trees the reader never makes (a FORM inside a P), so the edited document may
    // change once when read back; from then on it reads back the same.
    auto reread = Document::create();
    reread->setDocumentHTML(c.DocumentHTML());
    std::string normal = reread->documentHTML();
    auto third = Document::create();
    third->setDocumentHTML(normal);
    if (third->documentHTML() != normal) broken("the edited document, read once, reads back the same");
}

}  // namespace domfuzz
